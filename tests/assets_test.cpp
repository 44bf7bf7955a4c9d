// The built font and title image read back byte-exact.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/glyphs.h"
#include "test_support.h"

namespace {

// A missing file gives an empty vector, not an error; the size checks at the start of the tests
// stop them before they index into it.
std::vector<std::uint8_t> ReadBuilt(const std::string& name) {
  std::ifstream in(std::string(ZANTIL_TEST_BINARY_DIR) + "/bin/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Low byte first: 3600 is stored as 0x10, 0x0E and read as 16 + 14 x 256. The caller sees to it
// that at + 1 lies inside the file.
int Word(const std::vector<std::uint8_t>& f, int at) { return f[at] | (f[at + 1] << 8); }

// The 14 scan lines of glyph g in the font image.
std::array<std::uint8_t, 14> Glyph(const std::vector<std::uint8_t>& fnt, int g) {
  // Past the 7-byte file header and the 16 bytes before the glyph table, glyph g starts at 14 x g.
  // The last line of glyph 255 is byte 7 + 16 + 3570 + 13 = 3606, the end of a 3607-byte file, so
  // g must stay within 0 to 255.
  std::array<std::uint8_t, 14> out{};
  for (int s = 0; s < 14; ++s) out[s] = fnt[7 + 16 + 14 * g + s];
  return out;
}

bool Unlit(const std::array<std::uint8_t, 14>& g) {
  for (auto b : g)
    if (b) return false;
  return true;
}

// The two files are read once for the suite and shared by its tests, which must leave the vectors
// unchanged.
class BuiltAssets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fnt_ = ReadBuilt("ZANTIL.FNT");
    scr_ = ReadBuilt("ZANTIL.SCR");
  }
  static std::vector<std::uint8_t> fnt_, scr_;
};
std::vector<std::uint8_t> BuiltAssets::fnt_, BuiltAssets::scr_;

TEST_F(BuiltAssets, HeadersAndSizes) {
  // 3600 is the 16 unused bytes and 256 glyphs of 14 lines. The word at 5 must give the length
  // without the 7-byte header, here and in the title image.
  ASSERT_EQ(fnt_.size(), 7u + 3600u);
  EXPECT_EQ(fnt_[0], 0xFD);
  EXPECT_EQ(Word(fnt_, 5), 3600);
  ASSERT_EQ(scr_.size(), 7u + 4096u);
  EXPECT_EQ(scr_[0], 0xFD);
  EXPECT_EQ(Word(scr_, 5), 4096);
  // 80 x 25 cells of 2 bytes fill 4000 bytes; the other 96 of the page must be zero.
  for (int i = 4000; i < 4096; ++i) EXPECT_EQ(scr_[7 + i], 0) << "undisplayed byte " << i;
}

TEST_F(BuiltAssets, BlankFullAndDrawnGlyphs) {
  ASSERT_EQ(fnt_.size(), 3607u);
  EXPECT_TRUE(Unlit(Glyph(fnt_, 0)));
  EXPECT_TRUE(Unlit(Glyph(fnt_, 32)));
  for (auto b : Glyph(fnt_, 219)) EXPECT_EQ(b, 0xFF);
  // Every glyph the game paints shows something (191 is the logo's spacer).
  std::vector<int> drawn = {47, 48, 49, 50, 51, 52, 56, 57, 216};
  for (int g = 1; g <= 27; ++g) drawn.push_back(g);
  for (int g = 64; g <= 78; ++g) drawn.push_back(g);
  for (int g = 96; g <= 118; ++g) drawn.push_back(g);
  for (int g = 128; g <= 213; ++g)
    if (g != 191) drawn.push_back(g);
  for (int g = 224; g <= 255; ++g) drawn.push_back(g);
  for (int g : drawn) EXPECT_FALSE(Unlit(Glyph(fnt_, g))) << "glyph " << g;
}

// A joined side runs on into the neighbour: where two cells meet across a
// join, the top and bottom lines (or left and right lines) carry on, and the
// facing edges are not drawn as a closed side.
TEST_F(BuiltAssets, JoinedBlocksMeetWithoutSeams) {
  ASSERT_EQ(fnt_.size(), 3607u);
  // x counts from the left, and the leftmost dot is the highest bit: x = 0 shifts by 7.
  auto dot = [&](int g, int x, int s) { return (Glyph(fnt_, g)[s] >> (7 - x)) & 1; };
  auto edgeColumn = [&](int g, int x) {  // lit from top to bottom
    for (int s = 0; s < 14; ++s)
      if (!dot(g, x, s)) return false;
    return true;
  };
  // Left cell | right cell pairs: the halves of every block, C | E, and the
  // halves strung into the bonus bar (E4, EC..., E9).
  std::vector<std::pair<int, int>> across = {{229, 232}, {228, 236}, {236, 236}, {236, 233}};
  // A block is two glyphs side by side: n = 1 adds 224 | 225 and n = 16 adds 254 | 255.
  for (int n = 1; n <= 16; ++n) across.push_back({222 + 2 * n, 223 + 2 * n});
  for (auto [l, r] : across) {
    // A column lit on all 14 lines would show as a seam, so neither facing column may be one. The
    // top and bottom dots must still agree, or an outline would break off at the join.
    EXPECT_FALSE(edgeColumn(l, 7)) << l << " | " << r;
    EXPECT_FALSE(edgeColumn(r, 0)) << l << " | " << r;
    EXPECT_EQ(dot(l, 7, 0), dot(r, 0, 0)) << l << " | " << r;
    EXPECT_EQ(dot(l, 7, 13), dot(r, 0, 13)) << l << " | " << r;
  }
  // B (joined below) over D (joined above), both halves: the side lines run on
  // and the meeting rows are not closed edges.
  for (int half = 0; half < 2; ++half) {
    // Half 0 is the left glyph of the pair, half 1 the right. Comparing the whole bytes makes the
    // side lines meet dot for dot.
    int top = 226 + half, bottom = 230 + half;
    EXPECT_NE(Glyph(fnt_, top)[13], 0xFF);
    EXPECT_NE(Glyph(fnt_, bottom)[0], 0xFF);
    EXPECT_EQ(Glyph(fnt_, top)[13], Glyph(fnt_, bottom)[0]);
  }
  // A closed side shows: the single block A has its outline all round.
  EXPECT_TRUE(edgeColumn(224, 0));
  EXPECT_TRUE(edgeColumn(225, 7));
  EXPECT_EQ(Glyph(fnt_, 224)[0], 0xFF);
  EXPECT_EQ(Glyph(fnt_, 225)[13], 0xFF);
}

// The names in platform/glyphs.h against the font source, which names every
// glyph it draws ("glyph 47 : key frame top-left corner"; a picture cut into
// cells names each code of it alike).
TEST(GlyphNames, NameTheGlyphsTheFontDrawsUnderThoseNames) {
  std::ifstream in(std::string(ZANTIL_SOURCE_DIR) + "/assets/zantil_font.txt");
  ASSERT_TRUE(in) << "no font source";
  std::map<int, std::string> named;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("glyph ")) continue;
    const auto colon = line.find(" : ");
    // For "glyph 47 : key" the separator is found at 8, so two characters from 6 give the code and
    // the name starts at 11. A line may list several codes, and each gets the same name.
    std::istringstream codes(line.substr(6, colon - 6));
    for (int code; codes >> code;) named[code] = line.substr(colon + 3);
  }
  using namespace zantil::glyph;
  // An added offset picks a later cell of a picture drawn over several codes, which tests that the
  // codes run on from the constant: LogoName + 7 must be the last of the eight cells 10-17.
  std::vector<std::pair<int, std::string>> cases = {
      {Blank, "blank"},
      {Space, "space"},
      {FullBlock, "full block"},
      {FrameLeftLine, "frame left edge"},
      {FrameRightLine, "frame right edge"},
      {FrameBottomLine, "frame bottom edge"},
      {FrameTopLine, "frame top edge"},
      {KeyFrameTopLeft, "key frame top-left corner"},
      {KeyFrameTop, "key frame top edge"},
      {KeyFrameTopRight, "key frame top-right corner"},
      {KeyFrameBottomLeft, "key frame bottom-left corner"},
      {KeyFrameBottom, "key frame bottom edge"},
      {KeyFrameBottomRight, "key frame bottom-right corner"},
      {KeyFrameLeft, "key frame left edge"},
      {KeyFrameRight, "key frame right edge"},
      {LogoWallTop, "logo row 1 cells 1-6 (1-3 again at 7-9)"},
      {LogoName + 7, "logo row 1 cells 10-17"},
      {LogoWall + 5, "logo row 2 cells 1-6 (1-3 again at 7-9)"},
      {LogoNameBar, "logo row 2 cells 10-17"},
      {LogoSmallLetters, "logo row 4 small P"},
      {LogoSmallLetters + 12, "logo row 4 small E"},
      {LogoSpacer, "logo letter spacer"},
      {LogoCursor, "logo cursor"},
      {SmallFullStop, "small ."},
      {SmallHyphen, "small -"},
      {SmallComma, "small ,"},
      {SmallColon, "small :"},
      {SmallExclamation, "small !"},
      {SmallApostrophe, "small '"},
      {SmallSlash, "small /"},
      {BigArrowRight + 1, "big arrow right"},
      {BigArrowLeft, "big arrow left"},
      {BigArrowUp, "big arrow up"},
      {BigArrowDown + 1, "big arrow down"},
      {BigFullStop, "big full stop"},
      {BigColon, "big colon"},
      {BigComma, "big comma"},
      {BigSemicolon, "big semicolon"},
      {BigExclamation, "big exclamation"},
      {BigQuestionMark + 1, "big question mark"},
      {BigOpenQuote, "big open quote"},
      {BigCloseQuote, "big close quote"},
      {BigHyphen, "big hyphen"},
      {BigSlash + 1, "big slash"},
      {BigOpenParenthesis, "big open parenthesis"},
      {BigCloseParenthesis, "big close parenthesis"},
      {BlockAlone, "block A joined none"},
      {BlockJoinedBottom, "block B joined bottom"},
      {BlockJoinedRight + 1, "block C joined right"},
      {BlockJoinedTop, "block D joined top"},
      {BlockJoinedLeft, "block E joined left"},
      {BlockJoinedTopBottom, "block F joined top, bottom"},
      {BlockJoinedLeftRight, "block G joined left, right"},
      {BlockJoinedTopRight, "block H joined top, right"},
      {BlockJoinedTopLeft, "block I joined top, left"},
      {BlockJoinedBottomLeft, "block J joined bottom, left"},
      {BlockJoinedBottomRight, "block K joined bottom, right"},
      {BlockJoinedLeftRightBottom, "block L joined left, right, bottom"},
      {BlockJoinedTopBottomRight, "block M joined top, bottom, right"},
      {BlockJoinedTopLeftRight, "block N joined top, left, right"},
      {BlockJoinedTopBottomLeft, "block O joined top, bottom, left"},
      {BlockJoinedAll + 1, "block P joined top, bottom, left, right"},
  };
  for (char c = 'A'; c <= 'Z'; ++c) {
    cases.push_back({SmallLetter(c), std::string("small ") + c});
    cases.push_back({BigLetter(c), std::string("big ") + c});
    // The big letters are two cells wide, but for I, whose next code is not checked here.
    if (c != 'I') cases.push_back({BigLetter(c) + 1, std::string("big ") + c});
  }
  for (int d = 0; d <= 9; ++d) {
    cases.push_back({SmallDigit(d), "small " + std::to_string(d)});
    cases.push_back({BigDigit(d) + 1, "big " + std::to_string(d)});
  }
  for (int left = 1; left <= 5; ++left) {
    cases.push_back({LinesLeftUpper(left), "lines-left " + std::to_string(left) + " upper"});
    // The badge is three cells wide: the upper row is tested at its first cell, the lower at its
    // last.
    cases.push_back({LinesLeftLower(left) + 2, "lines-left " + std::to_string(left) + " lower"});
  }
  // Link 1 is block A and link 16 block P. Just the first 7 characters are compared, as the joined
  // sides follow them in the name.
  for (int link = 1; link <= 16; ++link)
    EXPECT_EQ(named[JoinedBlock(link)].substr(0, 7), std::string("block ") + char('A' + link - 1))
        << "link " << link;
  // A code the font source does not name reads as an empty string here, and so fails by its
  // number.
  for (const auto& [code, name] : cases) EXPECT_EQ(named[code], name) << "glyph " << code;
}

// The dots of the frames and blocks lie where the names say.
TEST_F(BuiltAssets, FramesAndBlocksAreDrawnWhereTheirNamesSay) {
  ASSERT_EQ(fnt_.size(), 3607u);
  using namespace zantil::glyph;
  auto dot = [&](int g, int x, int s) { return ((Glyph(fnt_, g)[s] >> (7 - x)) & 1) != 0; };
  // Which of its edges (top, bottom, left, right) a glyph's dots reach, and
  // which it covers whole.
  struct Edges {
    bool top, bottom, left, right;
    bool operator==(const Edges&) const = default;
  };
  // With whole set, an edge counts when it is lit from end to end, 8 dots across or 14 down;
  // otherwise one dot is enough.
  auto reaches = [&](int g, bool whole) {
    auto row = [&](int s) {
      int n = 0;
      for (int x = 0; x < 8; ++x) n += dot(g, x, s);
      return whole ? n == 8 : n > 0;
    };
    auto column = [&](int x) {
      int n = 0;
      for (int s = 0; s < 14; ++s) n += dot(g, x, s);
      return whole ? n == 14 : n > 0;
    };
    return Edges{row(0), row(13), column(0), column(7)};
  };
  // These lines are checked by where they leave the cell: the top-left corner runs out at the
  // bottom and the right, where its neighbours take it up.
  const std::pair<int, Edges> keyFrame[] = {
      {KeyFrameTopLeft, {false, true, false, true}},
      {KeyFrameTop, {false, false, true, true}},
      {KeyFrameTopRight, {false, true, true, false}},
      {KeyFrameLeft, {true, true, false, false}},
      {KeyFrameRight, {true, true, false, false}},
      {KeyFrameBottomLeft, {true, false, false, true}},
      {KeyFrameBottom, {false, false, true, true}},
      {KeyFrameBottomRight, {true, false, true, false}},
  };
  for (const auto& [g, edges] : keyFrame) EXPECT_EQ(reaches(g, false), edges) << "glyph " << g;
  // The well's frame: a whole line along its side and nothing else.
  const std::pair<int, Edges> wellFrame[] = {
      {FrameLeftLine, {false, false, true, false}},
      {FrameRightLine, {false, false, false, true}},
      {FrameTopLine, {true, false, false, false}},
      {FrameBottomLine, {false, true, false, false}},
  };
  // Whole edges are needed here: the left line also puts dots on the top and bottom rows, which a
  // test for any dot would count as two more edges.
  for (const auto& [g, edges] : wellFrame) EXPECT_EQ(reaches(g, true), edges) << "glyph " << g;
  for (int g : {Blank, Space}) EXPECT_TRUE(Unlit(Glyph(fnt_, g))) << "glyph " << g;
  for (int s = 0; s < 14; ++s) EXPECT_EQ(Glyph(fnt_, FullBlock)[s], 0xFF);
  // A joined block has its outline on the sides it does not join: across
  // both halves at the top and bottom, the left half's left column and the
  // right half's right column.
  struct Joined {
    int first;
    Edges joins;
  };
  const Joined blocks[] = {
      {BlockAlone, {false, false, false, false}},
      {BlockJoinedBottom, {false, true, false, false}},
      {BlockJoinedRight, {false, false, false, true}},
      {BlockJoinedTop, {true, false, false, false}},
      {BlockJoinedLeft, {false, false, true, false}},
      {BlockJoinedTopBottom, {true, true, false, false}},
      {BlockJoinedLeftRight, {false, false, true, true}},
      {BlockJoinedTopRight, {true, false, false, true}},
      {BlockJoinedTopLeft, {true, false, true, false}},
      {BlockJoinedBottomLeft, {false, true, true, false}},
      {BlockJoinedBottomRight, {false, true, false, true}},
      {BlockJoinedLeftRightBottom, {false, true, true, true}},
      {BlockJoinedTopBottomRight, {true, true, false, true}},
      {BlockJoinedTopLeftRight, {true, false, true, true}},
      {BlockJoinedTopBottomLeft, {true, true, true, false}},
      {BlockJoinedAll, {true, true, true, true}},
  };
  for (const auto& [first, joins] : blocks) {
    // The top and bottom must be lit in both halves, while the outer sides belong to one half
    // each; the inner edges are left out. BlockJoinedRight joins on the right, so its outline must
    // show top, bottom and left but not right.
    const Edges left = reaches(first, true), right = reaches(first + 1, true);
    const Edges outlined{left.top && right.top, left.bottom && right.bottom, left.left,
                         right.right};
    EXPECT_EQ(outlined, (Edges{!joins.top, !joins.bottom, !joins.left, !joins.right}))
        << "glyph " << first;
  }
}

TEST_F(BuiltAssets, TitleHoldsTheLogo) {
  ASSERT_EQ(scr_.size(), 4103u);
  // Row 3, column 32 is where StartUp sets the colour sweep for the title, so a logo drawn
  // elsewhere would be recoloured in the wrong cells.
  const int logo[4][17] = {
      {1, 2, 3, 4, 5, 6, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14},
      {33, 34, 35, 36, 37, 38, 33, 34, 35, 39, 40, 41, 42, 43, 44, 45, 46},
      {166, 167, 191, 168, 169, 191, 181, 182, 191, 200, 201, 191, 206, 207, 191, 168, 169},
      {15, 16, 17, 18, 17, 32, 19, 20, 21, 21, 32, 22, 23, 24, 25, 26, 27},
  };
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 17; ++c) {
      // Rows and columns count from 1, a row is 160 bytes and a cell 2, glyph first: the first
      // logo cell is at 7 + 320 + 62 = 389, with its colour at 390.
      int at = 7 + (3 + r - 1) * 160 + (32 + c - 1) * 2;
      EXPECT_EQ(scr_[at], logo[r][c]) << "row " << 3 + r << " column " << 32 + c;
      EXPECT_EQ(scr_[at + 1] >> 4, 0) << "the logo stands on black";
    }
}

}  // namespace

namespace {

// A damaged source stops the build with the file, the line and the fault.
TEST(AssetCompiler, DamagedSourcesAreReportedByLine) {
  const zantil::testing::TempFolder dir{"zantil-assetc"};
  const std::string rows14 = [] {
    std::string s;
    for (int i = 0; i < 14; ++i) s += "........\n";
    return s;
  }();
  struct Case {
    std::string font, title, message;
  };
  // Lines count from 1. The second glyph 5 is on 16, after a heading and 14 rows; a block cut off
  // by the end of the file is reported one past its last line. The big A at column 80 is two cells
  // wide and so needs column 81, past the edge.
  const Case cases[] = {
      {"glyph 3 : x\n..#.\n", "", "font.txt:2: row must be 8 dots wide"},
      {"glyph 300 : x\n" + rows14, "", "font.txt:1: glyph code out of range"},
      {"glyph 5 : x\n" + rows14 + "glyph 5 : y\n" + rows14, "",
       "font.txt:16: glyph 5 defined twice"},
      {"glyph 7 : x\n........\n", "", "font.txt:3: glyph block ends early"},
      {"glyph 7 : x\n" + rows14, "colour 15 0\nbig 25 80 \"AB\"\n",
       "title.txt:2: cell (25, 81) is off"},
      {"glyph 7 : x\n" + rows14, "small 1 1 \"Q\"\n", "title.txt:1: the font has no small 'Q'"},
      {"glyph 7 : x\n" + rows14, "blocks 2 2\naa\n", "title.txt:1: \"blocks\" without \"end\""},
      {"glyph 7 : x\n" + rows14, "piece a 9 1\nblocks 2 2\naa\n.b\nend\n",
       "title.txt:4: no piece colours for 'b'"},
      {"glyph 7 : x\n" + rows14, "sparkle 1 1\n", "title.txt:1: unknown command \"sparkle\""},
  };
  for (const Case& c : cases) {
    // Each stream is a temporary that closes at the end of its statement, so the text is written
    // out before the compiler starts.
    std::ofstream(dir / "font.txt") << c.font;
    std::ofstream(dir / "title.txt") << c.title;
    // Running inside the folder keeps the paths bare, so that the messages begin with font.txt or
    // title.txt as expected. The quotes keep a folder name with spaces in one piece.
    std::string command = std::string("cd '") + dir.string() + "' && '" + ZANTIL_TEST_BINARY_DIR +
                          "/bin/zantil_assetc' --font font.txt --fnt out.fnt";
    if (!c.title.empty()) command += " --title title.txt --scr out.scr";
    command += " 2>err.txt";
    // A failed exit alone is not enough, since a command that could not start fails too; the
    // message shows that the compiler found the fault.
    EXPECT_NE(std::system(command.c_str()), 0) << c.message;
    std::ifstream err(dir / "err.txt");
    std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
}

}  // namespace
