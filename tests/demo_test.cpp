#include "play/demo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "board_fixture.h"
#include "play/well.h"

namespace zantil {
namespace {

constexpr int kSquare = 0;
constexpr int kBar = 1;  // frame 0 lying flat, frame 1 standing
constexpr int kSingle = 21;

class DemoTest : public testing::BoardTest {
 protected:
  DemoTest() {
    const int rows = WellHeight + 1;
    for (int i = 1; i <= rows; ++i) ctx.RowWeight[i] = rows * rows - (rows - i) * (rows - i);
    FillColumnLimits(ctx);
    ThinkAhead();
  }

  // Well rows from firstRow down, '#' a block and anything else empty.
  void Rows(int firstRow, std::initializer_list<std::string_view> rows) {
    int r = firstRow;
    for (std::string_view text : rows) {
      for (int c = 1; c <= WellWidth; ++c) {
        if (text[c - 1] == '#') Fill(r, c, 3);
      }
      ++r;
    }
  }
  void ThinkAhead() { ctx.demo.deadline = ctx.platform.Clock() + 1.0; }
  void OutOfTime() { ctx.demo.deadline = ctx.platform.Clock(); }

  // Where the frame stops when dropped straight down at this column.
  int DropRow(int piece, int frame, int column) {
    int row = -4;
    while (PieceFits(ctx, piece, frame, row + 1, column)) ++row;
    return row;
  }
};

TEST_F(DemoTest, EmptyWellMeasuresFullDepthAndFloorContacts) {
  MeasureWell(ctx);
  for (int c = 1; c <= WellWidth; ++c) EXPECT_EQ(ctx.well.ColumnTop[c], WellHeight);
  for (int r = 1; r <= WellHeight; ++r) EXPECT_EQ(ctx.well.RowFill[r], 0);
  // The flat bar on row 20: halo -1, -5, -5, -5, -5, -1 on the floor row.
  EXPECT_EQ(RatePlacement(ctx, kBar, 0, 18, 1), 4 * (5 * 441 / 8) + 2 * (441 / 8));
  // Against the wall one halo cell lies outside the Well and counts nothing.
  EXPECT_EQ(RatePlacement(ctx, kBar, 0, 18, 0), 4 * (5 * 441 / 8) + 441 / 8);
}

struct RateCase {
  const char* name;
  int firstRow;
  std::initializer_list<std::string_view> rows;
  int piece, frame, row, column;
  int rating;
};

TEST_F(DemoTest, RatingsCountContactsHolesAndCompletedRows) {
  const RateCase cases[] = {
      // The standing bar in the only gap of rows 17..20: side contacts
      // (halo 2, then 3), the floor (1, 4, 1) and four completed rows.
      {"bar completes four rows",
       17,
       {"####.#####", "####.#####", "####.#####", "####.#####"},
       kBar,
       1,
       16,
       3,
       2 * (2 * 425 / 8) + 2 * (3 * 432 / 8) + 2 * (3 * 437 / 8) + 2 * (3 * 440 / 8) +
           (441 / 8 + 4 * 441 / 8 + 441 / 8) + 8 * (425 + 432 + 437 + 440)},
      // The flat bar on row 19 over a one-cell hole at column 2.
      {"one-cell hole", 20, {"#.##......"}, kBar, 0, 17, 0, 3 * (5 * 440 / 8) - 5 * 440 / 8},
      // Over a two-cell hole the cost is halved.
      {"two-cell hole",
       19,
       {"#.##......", "#.##......"},
       kBar,
       0,
       16,
       0,
       3 * (5 * 437 / 8) - (5 * 437 / 8) / 2},
  };
  for (const RateCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    for (int r = 1; r <= WellHeight; ++r) ctx.well.WellPiece[r].fill(-1);
    Rows(rc.firstRow, rc.rows);
    MeasureWell(ctx);
    ASSERT_TRUE(PieceFits(ctx, rc.piece, rc.frame, rc.row, rc.column));
    EXPECT_EQ(RatePlacement(ctx, rc.piece, rc.frame, rc.row, rc.column), rc.rating);
  }
}

TEST_F(DemoTest, PlacementThatCompletesRowsWins) {
  Rows(17, {"####.#####", "####.#####", "####.#####", "####.#####"});
  for (int next : {-1, kSquare}) {
    SCOPED_TRACE(next);
    const play::Placement plan = PlanPlacement(ctx, kBar, next, 4);
    EXPECT_EQ(plan.frame, 1);
    EXPECT_EQ(plan.column, 3);
    EXPECT_EQ(plan.slideColumn, 3);
  }
}

TEST_F(DemoTest, LookAheadAddsTheNextPiecesBestOnTheClearedWell) {
  // The square fills the gap at columns 1..2 and clears rows 19 and 20.
  Rows(19, {"..########", "..########"});
  const int own = 109 + 8 * 437 + 165 + 8 * 440 + 2 * 275 + 55;
  const int flatBarOnEmptyWell = 4 * (5 * 441 / 8) + 2 * (441 / 8);
  const play::Placement ahead = PlanPlacement(ctx, kSquare, kBar, 4);
  EXPECT_EQ(ahead.frame, 0);
  EXPECT_EQ(ahead.column, -1);
  EXPECT_EQ(ahead.slideColumn, -1);
  EXPECT_EQ(ahead.score, own + flatBarOnEmptyWell);
  // Out of time, each candidate's own rating counts twice.
  OutOfTime();
  const play::Placement alone = PlanPlacement(ctx, kSquare, kBar, 4);
  EXPECT_EQ(alone.column, -1);
  EXPECT_EQ(alone.score, 2 * own);
}

TEST_F(DemoTest, LookAheadRestoresTheWellExactly) {
  // A well with rows the pieces can complete, so the look-ahead removes rows.
  Rows(14, {"#.........", "##.....#..", "###..#.##.", "####.#####", "####.#####", "###.######",
            "#.########"});
  ctx.well.WellPiece[3][0] = 0;  // the row flags are FALSE outside line clearing
  const play::WellGrid before = ctx.well.WellPiece;
  const play::Placement plan = PlanPlacement(ctx, kBar, 2, 4);
  // The standing bar in column 5 completes rows 17 and 18.
  EXPECT_EQ(plan.frame, 1);
  EXPECT_EQ(plan.column, 3);
  EXPECT_EQ(ctx.well.WellPiece, before);
  const auto tops = ctx.well.ColumnTop;
  const auto fills = ctx.well.RowFill;
  MeasureWell(ctx);
  EXPECT_EQ(ctx.well.ColumnTop, tops);
  EXPECT_EQ(ctx.well.RowFill, fills);
  // The same question gives the same answer.
  const play::Placement again = PlanPlacement(ctx, kBar, 2, 4);
  EXPECT_EQ(again.frame, plan.frame);
  EXPECT_EQ(again.column, plan.column);
  EXPECT_EQ(again.slideColumn, plan.slideColumn);
  EXPECT_EQ(again.score, plan.score);
}

TEST_F(DemoTest, SlidesUnderAnOverhangOnlyWithANextPiece) {
  // A roof over columns 1..2 with a tunnel below it on row 19.
  Rows(18, {"##........", "..........", "#######..."});
  // The single cell sits in grid cell (2, 2): frame column = Well column - 2.
  const play::Placement slid = PlanPlacement(ctx, kSingle, kSingle, 4);
  EXPECT_EQ(slid.column, 1);       // dropped into Well column 3 ...
  EXPECT_EQ(slid.slideColumn, 0);  // ... then slid under the roof into column 2
  EXPECT_EQ(DropRow(kSingle, 0, 1), 17);
  EXPECT_TRUE(PieceFits(ctx, kSingle, 0, 17, 0));

  // Without a next piece no slide is tried: the best straight drop is taken.
  const play::Placement straight = PlanPlacement(ctx, kSingle, -1, 4);
  EXPECT_EQ(straight.column, straight.slideColumn);
  EXPECT_EQ(straight.column, 6);  // beside the blocks of row 20
}

TEST_F(DemoTest, SlideMustBeatItsCost) {
  // Out of time, the score is twice the rating after slides: a slide one
  // column under the roof is worth 432 + 330 - 1 against 330 where it drops.
  Rows(18, {"##........", "..........", "#######..."});
  OutOfTime();
  const play::Placement plan = PlanPlacement(ctx, kSingle, kSingle, 4);
  const int row = DropRow(kSingle, 0, plan.column);
  EXPECT_EQ(plan.score, 2 * (RatePlacement(ctx, kSingle, 0, row, plan.slideColumn) -
                             std::abs(plan.column - plan.slideColumn)));
  EXPECT_EQ(plan.score, 2 * (432 + 220 + 2 * 55 - 1));
}

TEST_F(DemoTest, EqualScoresKeepTheFirstCandidate) {
  // On an empty well the flat bar scores the same at columns 1..5 (at 0 and
  // 6 a halo cell lies beyond the wall): frame 0, the leftmost of them.
  const play::Placement plan = PlanPlacement(ctx, kBar, -1, 4);
  EXPECT_EQ(plan.frame, 0);
  EXPECT_EQ(plan.column, 1);
  EXPECT_EQ(plan.score, 4 * (5 * 441 / 8) + 2 * (441 / 8));
}

TEST_F(DemoTest, ColumnLimitsAreTheWallsOfAnEmptyWell) {
  for (int p = 0; p < play::PieceCount; ++p) {
    for (int f = 0; f < 4; ++f) {
      const int left = ctx.LeftmostColumn[p][f];
      const int right = ctx.RightmostColumn[p][f];
      EXPECT_TRUE(PieceFits(ctx, p, f, 1, left)) << p << "/" << f;
      EXPECT_FALSE(PieceFits(ctx, p, f, 1, left - 1)) << p << "/" << f;
      EXPECT_TRUE(PieceFits(ctx, p, f, 1, right)) << p << "/" << f;
      EXPECT_FALSE(PieceFits(ctx, p, f, 1, right + 1)) << p << "/" << f;
    }
  }
}

}  // namespace
}  // namespace zantil
