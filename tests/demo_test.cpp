#include "play/demo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string_view>

#include "board_fixture.h"
#include "play/well.h"

namespace zantil {
namespace {

// The planner as first written, on the Well itself: every rating reads the
// Well's cells, and the look-ahead copies the Well, stamps the piece, clears
// rows and plans the next piece from scratch. The fast planner must choose
// exactly as this one does.
namespace reference {

bool Occupied(const PlayContext& ctx, int row, int column) {
  return row > WellHeight + 1 || ctx.well.WellPiece[row][column] >= 0;
}

int Rate(const PlayContext& ctx, int piece, int frame, int row, int column) {
  const play::PieceDef& def = ctx.catalogue.PieceCatalogue[piece];
  int rating = 0;
  for (int i = def.topRow[frame] - 1; i <= def.bottomRow[frame] + 1; ++i) {
    const int r = row + i;
    if (r < 1 || r > WellHeight + 1) continue;
    int cells = 0;
    for (int j = def.leftColumn[frame] - 1; j <= def.rightColumn[frame] + 1; ++j) {
      const int c = column + j;
      const int v = def.grid[frame][i][j];
      if (v > 0) ++cells;
      if (v >= 0 || c < 1 || c > WellWidth) continue;
      const int w = -v * ctx.RowWeight[r] / 8;
      if (Occupied(ctx, r, c)) {
        rating += w;
      } else if (-v & 4) {
        if (Occupied(ctx, r + 1, c)) {
          rating -= w;
        } else if (Occupied(ctx, r + 2, c)) {
          rating -= w / 2;
        }
      }
    }
    if (r <= WellHeight && ctx.well.RowFill[r] + cells == WellWidth) rating += 8 * ctx.RowWeight[r];
  }
  return rating;
}

play::Placement Plan(PlayContext& ctx, int piece, int next, int column) {
  MeasureWell(ctx);
  const play::PieceDef& def = ctx.catalogue.PieceCatalogue[piece];
  play::Placement best{0, column, column, -10000};
  for (int f = 0; f < def.rotations; ++f) {
    for (int col = ctx.LeftmostColumn[piece][f]; col <= ctx.RightmostColumn[piece][f]; ++col) {
      int rest = WellHeight + 1;
      for (int j = def.leftColumn[f]; j <= def.rightColumn[f]; ++j) {
        if (def.columnBottom[f][j] >= 0)
          rest = std::min(rest, ctx.well.ColumnTop[col + j] - def.columnBottom[f][j]);
      }
      int score = Rate(ctx, piece, f, rest, col);
      int slide = col;
      if (next >= 0) {
        for (const int step : {-1, +1}) {
          for (int s = col + step; step < 0 ? s >= -3 : s <= WellWidth + 3; s += step) {
            if (!PieceFits(ctx, piece, f, rest, s)) break;
            const int v = Rate(ctx, piece, f, rest, s) - std::abs(col - s);
            if (v <= score) break;
            score = v;
            slide = s;
          }
        }
        int total = score;
        if (ctx.platform.Clock() < ctx.demo.deadline) {
          const play::WellState saved = ctx.well;
          StampPiece(ctx, piece, f, rest, slide);
          if (MarkFullRows(ctx, true) > 0) {
            play::WellGrid& cells = ctx.well.WellPiece;
            for (int r = 1; r <= WellHeight; ++r) {
              if (cells[r][0] == 0) continue;
              cells[r][0] = 0;
              for (int rr = r; rr >= 2; --rr) {
                for (int c = 1; c <= WellWidth; ++c) cells[rr][c] = cells[rr - 1][c];
              }
              for (int c = 1; c <= WellWidth; ++c) cells[1][c] = -1;
            }
          }
          total = Plan(ctx, next, -1, column).score;
          ctx.well = saved;
        }
        score += total;
      }
      if (score > best.score) best = {f, col, slide, score};
    }
  }
  return best;
}

}  // namespace reference

void ExpectSamePlan(const play::Placement& plan, const play::Placement& expected) {
  EXPECT_EQ(plan.frame, expected.frame);
  EXPECT_EQ(plan.column, expected.column);
  EXPECT_EQ(plan.slideColumn, expected.slideColumn);
  EXPECT_EQ(plan.score, expected.score);
}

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

  // ColumnTop and RowFill as the Well's cells give them.
  void ExpectMeasured() {
    const auto tops = ctx.well.ColumnTop;
    const auto fills = ctx.well.RowFill;
    MeasureWell(ctx);
    EXPECT_EQ(ctx.well.ColumnTop, tops);
    EXPECT_EQ(ctx.well.RowFill, fills);
  }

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
  ExpectMeasured();
  // The same question gives the same answer.
  ExpectSamePlan(PlanPlacement(ctx, kBar, 2, 4), plan);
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

// Random stacks, ragged and full of holes, with rows one or two cells short
// of full (and now and then a full row) so that look-aheads clear rows:
// every pair of pieces chooses as the reference does.
TEST_F(DemoTest, ChoosesAsTheReferenceOnRandomWells) {
  std::mt19937 random(12);
  for (int well = 0; well < 16; ++well) {
    testing::EmptyWell(ctx);
    const int height = 2 + static_cast<int>(random() % 14);
    for (int r = WellHeight - height + 1; r <= WellHeight; ++r) {
      const int gaps = static_cast<int>(random() % 4);  // 0: the row is full
      for (int c = 1; c <= WellWidth; ++c) {
        if (random() % WellWidth >= static_cast<unsigned>(gaps)) Fill(r, c, 3);
      }
    }
    for (int pair = 0; pair < 12; ++pair) {
      const int piece = static_cast<int>(random() % play::PieceCount);
      const int next = pair == 0 ? -1 : static_cast<int>(random() % play::PieceCount);
      const int column = static_cast<int>(random() % 8) + 1;
      SCOPED_TRACE(::testing::Message()
                   << "well " << well << " piece " << piece << " next " << next);
      const play::WellGrid cells = ctx.well.WellPiece;
      const play::Placement expected = reference::Plan(ctx, piece, next, column);
      ExpectSamePlan(PlanPlacement(ctx, piece, next, column), expected);
      EXPECT_EQ(ctx.well.WellPiece, cells);
      ExpectMeasured();
    }
  }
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
