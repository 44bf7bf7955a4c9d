// The piece catalogue: the built-in shapes, their halos and extents, and
// the small tables that go with the block links.
#include "play/catalogue.h"

#include <array>
#include <string_view>

#include "platform/glyphs.h"
#include "play/play_context.h"

namespace zantil {
namespace {

// Turns text drawings of the pieces into the grids, halos and extents that the planner reads, and
// copies the smaller constant tables beside them. LoadCatalogue runs BuildPiece on each drawing:
// letters become link codes, empty cells near them get halo values, and the extents are measured
// on the result. ReadPlayTables fills other fields, so the two can run in either order.
// FillColumnLimits needs LoadCatalogue first, as it works out column ranges from the extents.
struct PieceText {
  int foreground;
  int background;
  int rotations;
  // Grid rows 1..4; each gives grid columns 1..4 of frames 0, 1, 2 and 3,
  // separated by one blank. A letter A..P is a LinkCode, a point an empty cell.
  std::array<std::string_view, 4> rows;
};

// clang-format off
constexpr std::array<PieceText, play::PieceCount> kPieces{{
    { 9,  1, 1, {".... .... .... ....", ".KJ. .KJ. .KJ. .KJ.", ".HI. .HI. .HI. .HI.", ".... .... .... ...."}},  // 0
    {12,  4, 2, {".... .B.. .... .B..", "CGGE .F.. CGGE .F..", ".... .F.. .... .F..", ".... .D.. .... .D.."}},  // 1
    {10,  2, 4, {".... .B.. .B.. .B..", "CLE. .ME. CNE. CO..", ".D.. .D.. .... .D..", ".... .... .... ...."}},  // 2
    {11,  3, 2, {"CJ.. .B.. CJ.. .B..", ".HE. KI.. .HE. KI..", ".... D... .... D...", ".... .... .... ...."}},  // 3
    { 6, 12, 2, {".KE. B... .KE. B...", "CI.. HJ.. CI.. HJ..", ".... .D.. .... .D..", ".... .... .... ...."}},  // 4
    {13,  5, 4, {"..B. CJ.. KGE. B...", "CGI. .F.. D... F...", ".... .D.. .... HE..", ".... .... .... ...."}},  // 5
    {14,  6, 4, {"B... .B.. CGJ. KE..", "HGE. .F.. ..D. F...", ".... CI.. .... D...", ".... .... .... ...."}},  // 6
    {15,  4, 2, {".... .B.. .... .B..", "CGE. .F.. CGE. .F..", ".... .D.. .... .D..", ".... .... .... ...."}},  // 7
    { 3,  1, 4, {".... .... .... ....", ".B.. ..B. .CJ. .KE.", ".HE. .CI. ..D. .D..", ".... .... .... ...."}},  // 8
    {14,  1, 4, {".... ..B. .... ....", ".KJ. .KO. CLJ. .KJ.", ".HNE .HI. .HI. .MI.", ".... .... .... .D.."}},  // 9
    {13,  1, 4, {".... .B.. .... ....", ".KLE .MJ. .KJ. .KJ.", ".HI. .HI. CNI. .HO.", ".... .... .... ..D."}},  // 10
    {13, 12, 4, {"B... ..B. CGJ. KGE.", "F... ..F. ..F. F...", "HGE. CGI. ..D. D...", ".... .... .... ...."}},  // 11
    {14,  7, 4, {".... .CJ. KGJ. KE..", "B.B. ..F. D.D. F...", "HGI. .CI. .... HE..", ".... .... .... ...."}},  // 12
    {14,  2, 4, {".B.. ..B. CLE. B...", ".F.. CGO. .F.. MGE.", "CNE. ..D. .D.. D...", ".... .... .... ...."}},  // 13
    {15, 12, 2, {".... .... .... ....", ".CE. .B.. .CE. .B..", ".... .D.. .... .D..", ".... .... .... ...."}},  // 14
    {14,  4, 4, {".... ..B. .... .KE.", "B... ..F. CGGJ .F..", "HGGE ..F. ...D .F..", ".... .CI. .... .D.."}},  // 15
    {13,  4, 4, {".... .CJ. .... .B..", "...B ..F. KGGE .F..", "CGGI ..F. D... .F..", ".... ..D. .... .HE."}},  // 16
    {15,  2, 4, {".... ..B. .... .B..", ".B.. ..F. CGLE .ME.", "CNGE .CO. ..D. .F..", ".... ..D. .... .D.."}},  // 17
    {11,  2, 4, {".... ..B. .... .B..", "..B. .CO. CLGE .F..", "CGNE ..F. .D.. .ME.", ".... ..D. .... .D.."}},  // 18
    {11,  1, 4, {".... ..B. .... ..B.", "CJ.. ..F. CGJ. .KI.", ".HGE .KI. ..HE .F..", ".... .D.. .... .D.."}},  // 19
    {15,  1, 4, {".... .B.. .... .B..", "..KE .HJ. .KGE .F..", "CGI. ..F. CI.. .HJ.", ".... ..D. .... ..D."}},  // 20
    {15,  7, 1, {".... .... .... ....", ".A.. .A.. .A.. .A..", ".... .... .... ....", ".... .... .... ...."}},  // 21
    {15,  6, 4, {"B... .KE. B... .KE.", "HGJ. .F.. HGJ. .F..", "..D. CI.. ..D. CI..", ".... .... .... ...."}},  // 22
    {15, 13, 4, {"..B. CJ.. ..B. CJ..", "KGI. .F.. KGI. .F..", "D... .HE. D... .HE.", ".... .... .... ...."}},  // 23
    {15,  3, 4, {"B... ..B. CJ.. .KE.", "HJ.. .KI. .HJ. KI..", ".HE. CI.. ..D. D...", ".... .... .... ...."}},  // 24
    { 6,  4, 4, {"B... .B.. .B.. .KE.", "HLE. .ME. CNJ. CO..", ".D.. CI.. ..D. .D..", ".... .... .... ...."}},  // 25
    {15,  5, 4, {"..B. CJ.. .B.. .B..", "CLI. .ME. KNE. CO..", ".D.. .D.. D... .HE.", ".... .... .... ...."}},  // 26
    {10,  3, 1, {".B.. .B.. .B.. .B..", "CPE. CPE. CPE. CPE.", ".D.. .D.. .D.. .D..", ".... .... .... ...."}},  // 27
    { 7,  8, 1, {".... .... .... ....", ".A.. .A.. .A.. .A..", ".... .... .... ....", ".... .... .... ...."}},  // 28
}};
// clang-format on

constexpr std::array<int, 17> kClosedSides{0, 15, 14, 13, 11, 7, 10, 5, 9, 3, 6, 12, 4, 8, 1, 2, 0};
// Undoes kClosedSides for codes 1 to 16: code 2 has 14 there, and entry 14 here is 2 again. A
// change to one table needs the matching change in the other.
constexpr std::array<int, 16> kLinkFromSides{16, 14, 15, 9, 12, 7, 10, 5, 13, 8, 6, 4, 11, 3, 2, 1};
constexpr std::array<int, 8> kFillerPieces{1, 4, 6, 13, 2, 18, 0, 5};
constexpr std::array<int, 13> kGoalTable{0, 5, 8, 12, 15, 15, 15, 15, 15, 18, 12, 15, 18};
constexpr std::array<int, 21> kFallDelay{0, 29, 19, 16, 12, 10, 8, 7, 6, 5, 5,
                                         4, 4,  4,  4,  3,  3,  3, 3, 3, 3};

using Grid = std::array<std::array<int, 6>, 6>;

// Cells off the grid count as empty, so Halo can ask about the neighbours of border cells without
// a check of its own.
bool Filled(const Grid& g, int row, int column) {
  return row >= 0 && row <= 5 && column >= 0 && column <= 5 && g[row][column] > 0;
}

// Negated HaloBits of an empty cell: 1 a filled cell diagonally above, 2 one
// beside it, 4 one directly above, 8 one directly below.
int Halo(const Grid& g, int i, int j) {
  // The bits double as a weight: the planner multiplies the whole value by the row's weight, so
  // renumbering them changes its ratings. Around a lone block the cell above gets -8, the one
  // below -4, those beside it -2 and the lower diagonals -1; the upper diagonals stay 0.
  int bits = 0;
  if (Filled(g, i - 1, j - 1) || Filled(g, i - 1, j + 1)) bits |= 1;
  if (Filled(g, i, j - 1) || Filled(g, i, j + 1)) bits |= 2;
  if (Filled(g, i - 1, j)) bits |= 4;
  if (Filled(g, i + 1, j)) bits |= 8;
  return -bits;
}

void BuildPiece(const PieceText& text, play::PieceDef& def) {
  def.foreground = text.foreground;
  def.background = text.background;
  def.rotations = text.rotations;
  // All four frames are built even when rotations is smaller; the drawings then repeat, and
  // FillColumnLimits reads all four.
  for (int f = 0; f < 4; ++f) {
    Grid& g = def.grid[f];
    g = Grid{};
    // The drawing covers rows and columns 1..4 only. The empty ring around it leaves room for the
    // halo of a piece that touches the edge of its drawing.
    for (int i = 1; i <= 4; ++i) {
      for (int j = 1; j <= 4; ++j) {
        // A frame takes five characters, its blank included. In row 2 of piece 2, frame 2 and
        // column 3 give index 2 * 5 + 2 = 12, an E, stored as 5.
        const char ch = text.rows[i - 1][f * 5 + (j - 1)];
        g[i][j] = (ch >= 'A' && ch <= 'P') ? ch - 'A' + 1 : 0;
      }
    }
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 6; ++j) {
        // Halo values are never positive, so writing them into the grid being scanned does not
        // disturb the cells still to come.
        if (g[i][j] <= 0) g[i][j] = Halo(g, i, j);
      }
    }
    auto rowHas = [&](int i) {
      for (int j = 0; j < 6; ++j)
        if (g[i][j] > 0) return true;
      return false;
    };
    auto columnHas = [&](int j) {
      for (int i = 0; i < 6; ++i)
        if (g[i][j] > 0) return true;
      return false;
    };
    // The extents are grid positions, not sizes: the flat frame 0 of piece 1 gives top and bottom
    // 2, left 1 and right 4.
    int t = 0;
    while (t < 5 && !rowHas(t)) ++t;
    int b = 5;
    while (b > 0 && !rowHas(b)) --b;
    int l = 0;
    while (l < 5 && !columnHas(l)) ++l;
    int r = 5;
    while (r > 0 && !columnHas(r)) --r;
    def.topRow[f] = t;
    def.bottomRow[f] = b;
    def.leftColumn[f] = l;
    def.rightColumn[f] = r;
    for (int c = 0; c < 6; ++c) {
      // RestingRow subtracts this from the column's top to find where a drop stops. Frame 0 of
      // piece 3 gives 1, 2 and 2 for columns 1 to 3.
      int bottom = 5;
      while (bottom >= 0 && g[bottom][c] <= 0) --bottom;
      def.columnBottom[f][c] = bottom;  // -1 when the column is empty
    }
  }
}

}  // namespace

void ReadPlayTables(play::Catalogue& catalogue) {
  catalogue.ClosedSides = kClosedSides;
  catalogue.LinkFromSides = kLinkFromSides;
  catalogue.GoalTable = kGoalTable;
  catalogue.FallDelay = kFallDelay;
}

void LoadCatalogue(play::Catalogue& catalogue) {
  for (int p = 0; p < play::PieceCount; ++p) BuildPiece(kPieces[p], catalogue.PieceCatalogue[p]);
  catalogue.LinkGlyphs[0] = "  ";
  for (int n = 1; n <= 16; ++n) {
    // Braces make a string of these two characters; parentheses would take the first as a repeat
    // count.
    catalogue.LinkGlyphs[n] = {static_cast<char>(glyph::JoinedBlock(n)),
                               static_cast<char>(glyph::JoinedBlock(n) + 1)};
  }
  catalogue.FillerPieces = kFillerPieces;
}

void ReadPlayTables(PlayContext& ctx) { ReadPlayTables(ctx.catalogue); }
void LoadCatalogue(PlayContext& ctx) { LoadCatalogue(ctx.catalogue); }

}  // namespace zantil
