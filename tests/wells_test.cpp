/*
 * Checks how the two wells are cleared and how their pictures are kept alike on the two display
 * pages. Scribble first makes the pages differ in every cell; after a call, RowsEqual tells which
 * stretches were copied from one page to the other. Well row r lies on screen row r + 2, with BLUE
 * in columns 8 to 27 and RED in 54 to 73. The syncs alone take no frame in the rows test, while
 * the flips wait for one.
 */
#include "play/wells.h"

#include <algorithm>

#include "board_fixture.h"
#include "display/paint.h"

namespace zantil {
namespace {

class WellsTest : public testing::BoardTest {
 protected:
  // Paints every cell of both pages with a glyph telling page, row and column.
  void Scribble() {
    for (int page : {0, 1})
      for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
          Memory()[Offset(page, r, c)] = static_cast<std::uint8_t>(r * 3 + c);
          // The glyphs are alike on both pages; the colour, 1 on page 0 and 2 on page 1, is what
          // makes every cell differ until it is copied.
          Memory()[Offset(page, r, c) + 1] = static_cast<std::uint8_t>(page + 1);
        }
  }
  bool RowsEqual(int row, int column, int count) {
    for (int i = 0; i < count; ++i)
      for (int b : {0, 1})
        if (Memory()[Offset(0, row, column + i) + b] != Memory()[Offset(1, row, column + i) + b])
          return false;
    return true;
  }
};

TEST_F(WellsTest, ClearWellsEmptiesTheDataAndOnlyTheWellsOfTheMask) {
  FillRow(20, 4);
  Fill(3, 3, 2, 9);
  // Spoils the floor row, so the 1s found there afterwards must have been put back by ClearWells.
  ctx.well.WellPiece[WellHeight + 1].fill(-1);
  Scribble();
  const int shown = ctx.screen.pages.shown;
  const auto frame = machine->Frame();
  ClearWells(ctx, kBlueWell);
  // Two frames pass and the same page is shown again, yet both pages end up cleared.
  EXPECT_EQ(machine->Frame(), frame + 2);
  EXPECT_EQ(ctx.screen.pages.shown, shown);
  for (int r = 1; r <= WellHeight; ++r) {
    for (int c = 1; c <= WellWidth; ++c) {
      EXPECT_EQ(ctx.well.WellPiece[r][c], -1);
      EXPECT_EQ(ctx.well.WellLink[r][c], 0);
    }
  }
  for (int c = 1; c <= WellWidth; ++c) EXPECT_EQ(ctx.well.WellPiece[WellHeight + 1][c], 1);
  // BLUE: screen rows 1..22 of columns 8..27 hold empty cells on both pages.
  for (int page : {0, 1}) {
    for (int r = 1; r <= 22; ++r) {
      EXPECT_EQ(Colour(page, r, 8), 0) << r;
      EXPECT_EQ(Colour(page, r, 27), 0) << r;
      EXPECT_EQ(Glyph(page, r, 27), ' ') << r;
    }
    EXPECT_EQ(Colour(page, 23, 8), page + 1);  // below the well: untouched
    EXPECT_EQ(Colour(page, 5, 7), page + 1);   // the frame: untouched
    EXPECT_EQ(Colour(page, 5, 28), page + 1);
    EXPECT_EQ(Colour(page, 5, 54), page + 1);  // RED keeps its picture
  }
}

TEST_F(WellsTest, SyncCopiesTheRowsAboveAndTheWellExceptItsLastTwoRows) {
  Scribble();
  SyncWells(ctx, kBothWells);
  for (int r = 1; r <= 20; ++r) {
    EXPECT_TRUE(RowsEqual(r, 8, 20)) << r;
    EXPECT_TRUE(RowsEqual(r, 54, 20)) << r;
    EXPECT_FALSE(RowsEqual(r, 7, 1)) << r;  // frames and panels stay
    EXPECT_FALSE(RowsEqual(r, 28, 1)) << r;
    EXPECT_FALSE(RowsEqual(r, 74, 1)) << r;
  }
  // Screen rows 21 and 22 are well rows 19 and 20, which this sync leaves out.
  for (int r : {21, 22}) EXPECT_FALSE(RowsEqual(r, 8, 1)) << r;
}

TEST_F(WellsTest, SyncWellRowsCopiesTheRowsAsked) {
  struct Case {
    int mask, first, count;
    std::vector<int> rows;  // screen rows that end equal in the BLUE well
    bool red;
  };
  const Case cases[] = {
      {1, 5, 0, {}, false},
      {1, -1, 2, {1, 2}, false},
      {2, 19, 2, {}, true},
      {3, 20, 1, {22}, true},
  };
  for (const Case& c : cases) {
    // Painted anew for each case, or rows made equal by the case before would pass as copied.
    Scribble();
    const auto frame = machine->Frame();
    SyncWellRows(ctx, c.mask, c.first, c.count);
    EXPECT_EQ(machine->Frame(), frame);
    for (int r = 1; r <= 25; ++r) {
      const bool copied = std::find(c.rows.begin(), c.rows.end(), r) != c.rows.end();
      EXPECT_EQ(RowsEqual(r, 8, 20), copied) << "mask " << c.mask << " row " << r;
      // Well row first is screen row first + 2: from 19, two rows are screen rows 21 and 22. A
      // first of -1 reaches screen row 1, above the well.
      const bool redCopied = c.red && r >= c.first + 2 && r < c.first + 2 + c.count;
      EXPECT_EQ(RowsEqual(r, 54, 20), redCopied) << "mask " << c.mask << " row " << r;
    }
  }
}

TEST_F(WellsTest, FlipAndSyncBringTheNewDrawingPageInStep) {
  Scribble();
  const int before = ctx.screen.pages.shown;
  const auto frame = machine->Frame();
  // Well rows 3 and 4 are screen rows 5 and 6. If page 0 was shown, it is now the drawing page and
  // row 5 takes colour 2 from page 1, while row 7 keeps its 1.
  FlipAndSyncRows(ctx, kBlueWell, 3, 2);
  EXPECT_EQ(machine->Frame(), frame + 1);
  EXPECT_NE(ctx.screen.pages.shown, before);
  // The page shown now is the old drawing page; its rows 3..4 went across.
  EXPECT_EQ(Colour(before, 5, 8), 2 - before);
  EXPECT_EQ(Colour(before, 7, 8), before + 1);
  FlipAndSyncWells(ctx, kRedWell);
  EXPECT_EQ(machine->Frame(), frame + 2);
  EXPECT_TRUE(RowsEqual(1, 54, 20));
  EXPECT_TRUE(RowsEqual(20, 54, 20));
  // Neither call copied BLUE's top row: the first took only screen rows 5 and 6, the second only
  // RED.
  EXPECT_FALSE(RowsEqual(1, 8, 20));
}

}  // namespace
}  // namespace zantil
