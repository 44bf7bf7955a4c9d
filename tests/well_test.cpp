#include "play/well.h"

#include <gtest/gtest.h>

#include "board_fixture.h"

namespace zantil {
namespace {

class WellTest : public testing::BoardTest {
 protected:
  void Fill(int row, int column) { BoardTest::Fill(row, column, 3); }
};

// Piece 1 standing (frame 1) covers grid column 2, rows 1..4.
constexpr int kBar = 1;
constexpr int kStanding = 1;

TEST_F(WellTest, AboveTheWellOnlyCellsInsideAreTested) {
  Fill(1, 5);  // under the bar's lowest cell one row down
  // Rows -3..0: wholly above the Well.
  EXPECT_TRUE(PieceFits(ctx, kBar, kStanding, -4, 3));
  // Row 0 reaches Well row 1, which is taken.
  EXPECT_FALSE(PieceFits(ctx, kBar, kStanding, -3, 3));
  // Whatever lies in row 0 is never read.
  ctx.well.WellPiece[0].fill(5);
  EXPECT_TRUE(PieceFits(ctx, kBar, kStanding, -4, 5));
}

TEST_F(WellTest, BottomRowFailsOnBoundsNotFloor) {
  // Lowest cell at row 20 (grid row 4): one lower is refused by the bounds,
  // even with an empty floor row.
  EXPECT_TRUE(PieceFits(ctx, kBar, kStanding, 16, 1));
  ctx.well.WellPiece[WellHeight + 1].fill(-1);
  EXPECT_FALSE(PieceFits(ctx, kBar, kStanding, 17, 1));
}

TEST_F(WellTest, WallsUseTheOccupiedColumns) {
  // Occupied grid column 2: column -1 puts the bar in Well column 1.
  EXPECT_TRUE(PieceFits(ctx, kBar, kStanding, 5, -1));
  EXPECT_FALSE(PieceFits(ctx, kBar, kStanding, 5, -2));
  EXPECT_TRUE(PieceFits(ctx, kBar, kStanding, 5, 8));
  EXPECT_FALSE(PieceFits(ctx, kBar, kStanding, 5, 9));
  // The square (grid columns 2..3) at column -1 covers Well columns 1..2.
  EXPECT_TRUE(PieceFits(ctx, 0, 0, 5, -1));
  Fill(7, 2);
  EXPECT_FALSE(PieceFits(ctx, 0, 0, 5, -1));
}

TEST_F(WellTest, HaloCellsAreNotPieceCells) {
  // Flat bar at row 5 covers Well row 7 columns 1..4; the cells around it
  // (halo values in the grid) may be taken.
  Fill(6, 1);
  Fill(8, 2);
  Fill(7, 5);
  EXPECT_TRUE(PieceFits(ctx, kBar, 0, 5, 0));
  Fill(7, 4);
  EXPECT_FALSE(PieceFits(ctx, kBar, 0, 5, 0));
}

TEST_F(WellTest, SoloIgnoresTheRedRecord) {
  ctx.PlayerCount = 1;
  ctx.players[2] = {};
  ctx.players[2].Piece = 0;
  ctx.players[2].Row = 5;
  ctx.players[2].Column = 3;
  EXPECT_TRUE(ClearOfOtherPiece(ctx, 0, 0, 5, 3));
}

struct OtherCase {
  const char* what;
  int piece, frame, row, column;  // candidate for BLUE
  bool clear;
};

TEST_F(WellTest, TwoFallingPieces) {
  ctx.PlayerCount = 2;
  ctx.CurrentPlayer = 1;
  // RED holds the T (piece 2, frame 0): C L E in grid row 2, D below the L.
  auto& red = ctx.players[2];
  red.Piece = 2;
  red.Frame = 0;
  red.Row = 4;
  red.Column = 3;  // cells (6,4) (6,5) (6,6) and (7,5)
  const OtherCase cases[] = {
      // The L of piece 6 frame 0 (B / H G E): cells (r+1,c+1), (r+2,c+1..c+3).
      // At row 6 column 5: (7,6) (8,6..8): boxes overlap, cells interleave.
      {"L hooked under the T's arm", 6, 0, 6, 5, true},
      {"L one column left takes the stem's cell", 6, 0, 6, 4, false},
      {"the same T on top", 2, 0, 4, 3, false},
      {"far away", 2, 0, 14, 3, true},
  };
  for (const OtherCase& c : cases) {
    EXPECT_EQ(ClearOfOtherPiece(ctx, c.piece, c.frame, c.row, c.column), c.clear) << c.what;
  }
  // No Well bounds apply: the pieces may not overlap above the Well either.
  red.Row = -3;
  EXPECT_FALSE(ClearOfOtherPiece(ctx, 2, 0, -3, 3));
  // From RED's side the test looks at BLUE's record.
  ctx.CurrentPlayer = 2;
  ctx.players[1].Piece = 0;
  ctx.players[1].Frame = 0;
  ctx.players[1].Row = 10;
  ctx.players[1].Column = 1;
  EXPECT_FALSE(ClearOfOtherPiece(ctx, 0, 0, 11, 2));
  EXPECT_TRUE(ClearOfOtherPiece(ctx, 0, 0, 10, 3));
}

TEST_F(WellTest, MarkFullRows) {
  for (int c = 1; c <= WellWidth; ++c) {
    Fill(20, c);
    Fill(18, c);
    Fill(5, c);
  }
  ctx.well.WellPiece[5][1] = -1;  // one gap at the wall
  ctx.well.WellPiece[3][0] = 7;   // old flag content, must stay with mark FALSE
  EXPECT_EQ(MarkFullRows(ctx, false), 2);
  EXPECT_EQ(ctx.well.WellPiece[3][0], 7);
  EXPECT_EQ(MarkFullRows(ctx, true), 2);
  for (int r = 1; r <= WellHeight; ++r) {
    EXPECT_EQ(ctx.well.WellPiece[r][0], (r == 18 || r == 20) ? -1 : 0) << "row " << r;
  }
}

TEST_F(WellTest, StampPieceWritesOnlyCellsInsideTheWell) {
  ctx.well.WellLink[1][5] = 9;
  StampPiece(ctx, kBar, kStanding, -2, 3);  // grid rows 1..4 -> Well rows -1..2
  EXPECT_EQ(ctx.well.WellPiece[1][5], kBar);
  EXPECT_EQ(ctx.well.WellPiece[2][5], kBar);
  EXPECT_EQ(ctx.well.WellPiece[0][5], -1);
  EXPECT_EQ(ctx.well.WellPiece[3][5], -1);
  EXPECT_EQ(ctx.well.WellPiece[1][4], -1);
  EXPECT_EQ(ctx.well.WellLink[1][5], 9);
}

}  // namespace
}  // namespace zantil
