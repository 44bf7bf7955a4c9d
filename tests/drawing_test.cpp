#include "play/drawing.h"

#include <array>

#include "board_fixture.h"
#include "display/frame_clock.h"

namespace zantil {
namespace {

class DrawingTest : public testing::BoardTest {
 protected:
  // Everything of the RED well's side (columns 41..80) of both pages.
  std::vector<std::uint8_t> RedSide() {
    std::vector<std::uint8_t> out;
    for (int page : {0, 1})
      for (int row = 1; row <= 25; ++row)
        for (int col = 41; col <= 80; ++col)
          for (int b : {0, 1}) out.push_back(Memory()[Offset(page, row, col) + b]);
    return out;
  }
  static constexpr WellCell kWiped{0, 0, 0, 0};
};

constexpr int kT = 2;       // frame 0: C L E in grid row 2, D under the L
constexpr int kSquare = 0;  // K J / H I in grid rows 2..3, columns 2..3
constexpr int kDark = 8;

TEST_F(DrawingTest, TeamPiecesAreColouredInTheirOwnWellOnly) {
  Team();
  Place(1, kT, 0, 4, 1);       // BLUE: Well cells (6,2..4), (7,3)
  Place(2, kSquare, 0, 8, 5);  // RED: Well cells (10..11, 7..8)
  RefreshFallingPieces(ctx);
  const int shown = ctx.screen.pages.shown;
  const int blue = PieceColour(kT), red = PieceColour(kSquare);
  EXPECT_EQ(At(shown, 1, 6, 2), Block(3, blue));   // C
  EXPECT_EQ(At(shown, 1, 6, 3), Block(12, blue));  // L
  EXPECT_EQ(At(shown, 1, 7, 3), Block(4, blue));   // D
  EXPECT_EQ(At(shown, 2, 6, 3), Block(12, kDark));
  EXPECT_EQ(At(shown, 2, 10, 7), Block(11, red));  // K
  EXPECT_EQ(At(shown, 2, 11, 8), Block(9, red));   // I
  EXPECT_EQ(At(shown, 1, 10, 7), Block(11, kDark));
  EXPECT_EQ(At(shown, 1, 11, 8), Block(9, kDark));
  // A locked piece is coloured in both wells, on both pages.
  ctx.CurrentPlayer = 2;
  LockPiece(ctx);
  for (int page : {0, 1}) {
    EXPECT_EQ(At(page, 1, 10, 7), Block(11, red));
    EXPECT_EQ(At(page, 2, 11, 8), Block(9, red));
  }
  EXPECT_EQ(ctx.well.WellPiece[10][7], kSquare);
  EXPECT_EQ(ctx.well.WellLink[11][8], 9);
}

TEST_F(DrawingTest, PreviewsStayOutOfTheOtherWell) {
  Team();
  const auto& t = ctx.catalogue.PieceCatalogue[kT];
  // The previews' places: BLUE's from Well column 12, RED's up to column -1.
  const int blueColumn = WellWidth - t.leftColumn[0] + 2;
  const int redColumn = -1 - t.rightColumn[0];
  const int row = 2 - t.topRow[0];
  const auto before = Snapshot();
  ctx.CurrentPlayer = 1;
  DrawPiece(ctx, kT, 0, row, blueColumn, display::kBothPages);
  ctx.CurrentPlayer = 2;
  DrawPiece(ctx, kT, 0, row, redColumn, display::kBothPages);
  const int colour = PieceColour(kT);
  for (int page : {0, 1}) {
    EXPECT_EQ(At(page, 1, 2, 12), Block(3, colour));
    EXPECT_EQ(At(page, 2, 2, -1), Block(5, colour));
  }
  // Nothing else changed: BLUE's preview in screen columns 30..35 beside the
  // BLUE well, RED's in 46..51 beside the RED well.
  const auto after = Snapshot();
  int changed = 0;
  for (int page : {0, 1}) {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        const int at = Offset(page, r, c);
        if (before[at] == after[at] && before[at + 1] == after[at + 1]) continue;
        ++changed;
        EXPECT_TRUE((c >= 30 && c <= 35) || (c >= 46 && c <= 51)) << r << "," << c;
      }
    }
  }
  EXPECT_EQ(changed, 2 * 2 * 4 * 2);  // pages, previews, cells, halves
  // Erasing a preview leaves light grey blocks; erasing inside the Well black.
  const int shown = ctx.screen.pages.shown;
  ErasePiece(ctx, kT, 0, row, redColumn, display::kShownPage);
  EXPECT_EQ(At(shown, 2, 2, -1), (WellCell{219, 219, 127, 127}));
  EXPECT_EQ(At(shown, 2, 3, -2), (WellCell{219, 219, 127, 127}));
  ErasePiece(ctx, kT, 0, 5, 3, display::kShownPage);
  EXPECT_EQ(At(shown, 1, 7, 5), (WellCell{219, 219, 0, 0}));
  EXPECT_EQ(At(shown, 2, 8, 5), (WellCell{219, 219, 0, 0}));
}

TEST_F(DrawingTest, SoloNeverTouchesTheRedWell) {
  Place(1, kT, 0, 4, 3);
  FillRow(20, 5);
  const auto red = RedSide();
  DrawWellRow(ctx, 20, display::kBothPages);
  DrawPiece(ctx, kT, 0, 3, WellWidth + 1, display::kBothPages);  // a preview right of the Well
  ErasePiece(ctx, kT, 0, 3, WellWidth + 1, display::kBothPages);
  RefreshFallingPieces(ctx);
  ctx.players[1].Row = 8;
  RefreshFallingPieces(ctx);
  LockPiece(ctx);
  EXPECT_EQ(RedSide(), red);
  EXPECT_EQ(At(0, 1, 10, 5), Block(12, PieceColour(kT)));
}

TEST_F(DrawingTest, OnlyRowsFromMinusOneAreDrawn) {
  // The standing bar four rows up: grid rows 1..4 on Well rows -3..0.
  const auto before = Snapshot();
  DrawPiece(ctx, 1, 1, -4, 3, display::kDrawingPage);
  const int drawing = ctx.screen.pages.drawing;
  const int colour = PieceColour(1);
  EXPECT_EQ(At(drawing, 1, -1, 5), Block(6, colour));  // F
  EXPECT_EQ(At(drawing, 1, 0, 5), Block(4, colour));   // D
  auto after = Snapshot();
  for (int row : {1, 2}) {
    for (int b = 0; b < 4; ++b)
      after[Offset(drawing, row, BlueWellLeft + 10) + b] =
          before[Offset(drawing, row, BlueWellLeft + 10) + b];
  }
  EXPECT_EQ(after, before);
  // Locking there stores nothing above the Well.
  LockPiece(ctx);
  EXPECT_EQ(ctx.well.WellPiece[0][5], -1);
}

TEST_F(DrawingTest, EmptyCellsAreBlackWhateverTheirLink) {
  Fill(12, 4, 6, 11);
  ctx.well.WellPiece[12][5] = -1;
  ctx.well.WellLink[12][5] = 7;
  DrawWellRow(ctx, 12, display::kBothPages);
  for (int page : {0, 1}) {
    EXPECT_EQ(At(page, 1, 12, 4), Block(11, PieceColour(6)));
    EXPECT_EQ(At(page, 1, 12, 5), Block(7, 0));
    EXPECT_EQ(At(page, 1, 12, 6), (WellCell{' ', ' ', 0, 0}));  // link 0: blanks
  }
}

TEST_F(DrawingTest, RefreshShowsTheMoveInOneFrameAndWipesTheOldPicture) {
  Team();
  Place(1, kSquare, 0, 2, 1);
  Place(2, kT, 0, 6, 5);
  RefreshFallingPieces(ctx);  // both pages now carry one picture each
  ctx.players[1].Row = 3;
  ctx.players[2].Column = 4;
  const auto frame = machine->Frame();
  RefreshFallingPieces(ctx);
  EXPECT_EQ(machine->Frame(), frame + 1);
  const int shown = ctx.screen.pages.shown, drawing = ctx.screen.pages.drawing;
  EXPECT_EQ(At(shown, 1, 6, 3), Block(8, PieceColour(kSquare)));  // H one row lower
  EXPECT_EQ(At(shown, 2, 8, 5), Block(3, PieceColour(kT)));       // RED's C, one left
  EXPECT_EQ(At(shown, 1, 9, 6), Block(4, kDark));
  // The page that went hidden held the previous pictures; they are wiped.
  EXPECT_EQ(At(drawing, 1, 4, 3), kWiped);
  EXPECT_EQ(At(drawing, 2, 8, 8), kWiped);
  EXPECT_EQ(At(drawing, 1, 8, 8), kWiped);
  EXPECT_EQ(ctx.players[1].ShownRow, 3);
  EXPECT_EQ(ctx.players[2].ShownColumn, 4);
}

TEST_F(DrawingTest, APieceSpawnedOverBlocksLeavesThemOnBothPagesWhenItMoves) {
  // Near the end of a game a new piece appears over the stack: the square
  // covers Well cells (4..5, 3..4), and row 5 holds two blocks.
  Team();
  Fill(5, 3, kT, 7);
  Fill(5, 4, kT, 10);
  DrawWellRow(ctx, 5, display::kBothPages);
  ctx.CurrentPlayer = 1;
  DrawPiece(ctx, kSquare, 0, 2, 1, display::kShownPage);  // a new piece, shown page only
  ctx.players[1].Piece = kSquare;
  ctx.players[1].Frame = 0;
  ctx.players[1].Row = 2;
  ctx.players[1].Column = 6;  // moved away at once
  RefreshFallingPieces(ctx);
  for (int page : {0, 1}) {
    for (int well : {1, 2}) {
      EXPECT_EQ(At(page, well, 5, 3), Block(7, PieceColour(kT))) << page << well;
      EXPECT_EQ(At(page, well, 5, 4), Block(10, PieceColour(kT))) << page << well;
    }
  }
  // The empty cells it covered keep the plain wipe.
  EXPECT_EQ(At(ctx.screen.pages.drawing, 1, 4, 3), kWiped);
  EXPECT_EQ(At(ctx.screen.pages.drawing, 2, 4, 4), kWiped);
}

TEST_F(DrawingTest, FallingPieceBecomesTheShownPlacement) {
  Place(1, 4, 0, 0, 0);
  DrawPiece(ctx, 5, 0, 1, WellWidth + 1, display::kBothPages);  // the preview first
  DrawPiece(ctx, kT, 1, -1, 4, display::kShownPage);
  const auto& me = ctx.players[1];
  EXPECT_EQ((std::array{me.ShownPiece, me.ShownFrame, me.ShownRow, me.ShownColumn}),
            (std::array{kT, 1, -1, 4}));
}

TEST_F(DrawingTest, OtherPieceIsDrawnAsTheOtherPlayers) {
  Team();
  Place(2, kSquare, 0, 10, 2);
  ctx.players[2].ShownRow = 0;
  ctx.CurrentPlayer = 1;
  DrawOtherPiece(ctx, display::kShownPage);
  const int shown = ctx.screen.pages.shown;
  EXPECT_EQ(ctx.CurrentPlayer, 1);
  EXPECT_EQ(At(shown, 2, 12, 4), Block(11, PieceColour(kSquare)));
  EXPECT_EQ(At(shown, 1, 12, 4), Block(11, kDark));
  EXPECT_EQ(ctx.players[2].ShownRow, 10);
  EraseOtherPiece(ctx, display::kShownPage);
  EXPECT_EQ(At(shown, 2, 13, 5), (WellCell{219, 219, 0, 0}));
  EXPECT_EQ(ctx.CurrentPlayer, 1);
}

}  // namespace
}  // namespace zantil
