#include "play/catalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace zantil {
namespace {

using play::Catalogue;
using play::PieceDef;

const Catalogue& Built() {
  static const Catalogue catalogue = [] {
    Catalogue c;
    ReadPlayTables(c);
    LoadCatalogue(c);
    return c;
  }();
  return catalogue;
}

using Row = std::array<int, 6>;

TEST(Catalogue, FlatBarHaloAndExtents) {
  const PieceDef& bar = Built().PieceCatalogue[1];
  const auto& g = bar.grid[0];
  EXPECT_EQ(g[1], (Row{0, -8, -8, -8, -8, 0}));
  EXPECT_EQ(g[2], (Row{-2, 3, 7, 7, 5, -2}));
  EXPECT_EQ(g[3], (Row{-1, -5, -5, -5, -5, -1}));
  EXPECT_EQ(bar.topRow[0], 2);
  EXPECT_EQ(bar.bottomRow[0], 2);
  EXPECT_EQ(bar.leftColumn[0], 1);
  EXPECT_EQ(bar.rightColumn[0], 4);
  EXPECT_EQ(bar.columnBottom[0], (Row{-1, 2, 2, 2, 2, -1}));
}

TEST(Catalogue, StandingBarHaloAndExtents) {
  const PieceDef& bar = Built().PieceCatalogue[1];
  EXPECT_EQ(bar.topRow[1], 1);
  EXPECT_EQ(bar.bottomRow[1], 4);
  EXPECT_EQ(bar.leftColumn[1], 2);
  EXPECT_EQ(bar.rightColumn[1], 2);
  EXPECT_EQ(bar.columnBottom[1], (Row{-1, -1, 4, -1, -1, -1}));
  EXPECT_EQ(bar.grid[1][0][2], -8);
  EXPECT_EQ(bar.grid[1][5], (Row{0, -1, -4, -1, 0, 0}));
}

TEST(Catalogue, SquareAndCross) {
  const PieceDef& square = Built().PieceCatalogue[0];
  for (int f = 1; f < 4; ++f) EXPECT_EQ(square.grid[f], square.grid[0]) << "frame " << f;
  EXPECT_EQ(square.grid[0][4], (Row{0, -1, -5, -5, -1, 0}));
  const PieceDef& cross = Built().PieceCatalogue[27];
  EXPECT_EQ(cross.grid[0][2][2], 16);
  EXPECT_EQ(cross.grid[0][1][1], -10);
}

TEST(Catalogue, HeadersAndTables) {
  const Catalogue& c = Built();
  EXPECT_EQ(c.PieceCatalogue[28].foreground, 7);
  EXPECT_EQ(c.PieceCatalogue[28].background, 8);
  EXPECT_EQ(c.PieceCatalogue[4].foreground, 6);
  EXPECT_EQ(c.PieceCatalogue[4].background, 12);
  EXPECT_EQ(c.PieceCatalogue[14].rotations, 2);
  EXPECT_EQ(c.FillerPieces, (std::array<int, 8>{1, 4, 6, 13, 2, 18, 0, 5}));
  EXPECT_EQ(c.GoalTable[1], 5);
  EXPECT_EQ(c.GoalTable[12], 18);
  EXPECT_EQ(c.FallDelay[1], 29);
  EXPECT_EQ(c.FallDelay[20], 3);
  EXPECT_EQ(c.LinkGlyphs[0], "  ");
  EXPECT_EQ(c.LinkGlyphs[11], (std::string{char(244), char(245)}));
  EXPECT_EQ(c.LinkGlyphs[16], (std::string{char(254), char(255)}));
}

TEST(Catalogue, ClosingSides) {
  const Catalogue& c = Built();
  auto close = [&](int code, int sides) { return c.LinkFromSides[c.ClosedSides[code] | sides]; };
  EXPECT_EQ(close(7, 1), 7);    // G is already closed at the bottom
  EXPECT_EQ(close(6, 4), 2);    // F closed on top becomes B
  EXPECT_EQ(close(16, 15), 1);  // any block closed all round is A
  // The two tables are inverse to each other.
  for (int n = 1; n <= 16; ++n) EXPECT_EQ(c.LinkFromSides[c.ClosedSides[n]], n);
}

// Side bits as ClosedSides gives them, with the step to the neighbour there.
struct Side {
  int bit, di, dj, opposite;
};
constexpr std::array<Side, 4> kSides{{{1, 1, 0, 4}, {2, 0, 1, 8}, {4, -1, 0, 1}, {8, 0, -1, 2}}};

// Every problem with the links of a piece: a side joined towards an empty
// cell or towards a cell that is not joined back, a filled border cell,
// frames of differing cell counts.
std::vector<std::string> LinkFaults(const Catalogue& c, int p) {
  std::vector<std::string> faults;
  const PieceDef& def = c.PieceCatalogue[p];
  int cells0 = -1;
  for (int f = 0; f < 4; ++f) {
    const auto& g = def.grid[f];
    int cells = 0;
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 6; ++j) {
        if (g[i][j] <= 0) continue;
        ++cells;
        const std::string at = "piece " + std::to_string(p) + " frame " + std::to_string(f) +
                               " cell " + std::to_string(i) + "," + std::to_string(j);
        if (i == 0 || i == 5 || j == 0 || j == 5) faults.push_back(at + " on the border");
        const int closed = c.ClosedSides[g[i][j]];
        for (const Side& s : kSides) {
          if (closed & s.bit) continue;
          const int ni = i + s.di, nj = j + s.dj;
          const bool inside = ni >= 0 && ni < 6 && nj >= 0 && nj < 6;
          if (!inside || g[ni][nj] <= 0) {
            faults.push_back(at + " joined towards an empty cell");
          } else if (c.ClosedSides[g[ni][nj]] & s.opposite) {
            faults.push_back(at + " joined to a cell that is not joined back");
          }
        }
      }
    }
    if (cells0 < 0) cells0 = cells;
    if (cells != cells0) faults.push_back("piece " + std::to_string(p) + " frame sizes differ");
  }
  return faults;
}

TEST(Catalogue, EveryFrameLinksAgree) {
  for (int p = 0; p < play::PieceCount; ++p) {
    EXPECT_EQ(LinkFaults(Built(), p), std::vector<std::string>{}) << "piece " << p;
  }
}

TEST(Catalogue, BrokenLinkIsCaught) {
  Catalogue broken = Built();
  // The square's top-left K (bottom, right) turned into C (right only): its
  // lower neighbour H still joins upwards.
  broken.PieceCatalogue[0].grid[2][2][2] = 3;
  EXPECT_FALSE(LinkFaults(broken, 0).empty());
  broken = Built();
  // A lone cell joined to nothing.
  broken.PieceCatalogue[21].grid[0][2][2] = 2;
  EXPECT_FALSE(LinkFaults(broken, 21).empty());
}

TEST(Catalogue, FramesRepeatWithTheirPeriod) {
  const Catalogue& c = Built();
  for (int p = 0; p < play::PieceCount; ++p) {
    const PieceDef& def = c.PieceCatalogue[p];
    const int period = (p == 22 || p == 23) ? 2 : def.rotations;
    for (int f = period; f < 4; ++f) {
      EXPECT_EQ(def.grid[f], def.grid[f - period]) << "piece " << p << " frame " << f;
    }
  }
}

}  // namespace
}  // namespace zantil
