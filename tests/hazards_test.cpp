/*
 * Drives the hazards that upset a round, single random blocks and lines that push up from below,
 * against a well set up cell by cell. The fixture parks both players' pieces above the well, so
 * that they block nothing until a test moves one down. HazardStep is tested as the counter that
 * decides when a hazard comes, DropRandomBlock and AdvanceLine as the hazards themselves. Both
 * return false and leave the well as it was when they cannot act. As places and delays are random,
 * tests repeat a call and check a range, or leave so few gaps that the outcome is known.
 */
#include "play/hazards.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "play/drawing.h"

namespace zantil {
namespace {

constexpr int kSingle = 21;  // one cell at grid (2, 2)
constexpr int kGrey = 7 + 16 * 8;

class HazardsTest : public testing::BoardTest {
 protected:
  // A piece's cell lies two rows down and two columns right of the position given to Place, so row
  // -3 puts this one at row -1.
  HazardsTest() {
    ctx.RoundNumber = 7;
    Place(1, kSingle, 0, -3, 4);  // above the Well
    Place(2, kSingle, 0, -3, 4);
  }
  // Every row full but for one gap, at a different column in each row.
  void SingleGaps() {
    // Row 1 has its gap in column 1, row 10 in column 10, row 11 in column 1 again, and row 20 in
    // column 10. No row can take a block without being completed.
    for (int r = 1; r <= WellHeight; ++r) {
      FillRow(r);
      Fill(r, (r - 1) % WellWidth + 1, -1, 0);
    }
  }
  void ShowWell() {
    for (int r = 1; r <= WellHeight; ++r) DrawWellRow(ctx, r, display::kBothPages);
  }
  // An empty cell holds -1 and piece numbers start at 0, so the comparison adds one for each
  // filled cell.
  int Blocks() {
    int n = 0;
    for (int r = 1; r <= WellHeight; ++r)
      for (int c = 1; c <= WellWidth; ++c) n += ctx.well.WellPiece[r][c] >= 0;
    return n;
  }
};

TEST_F(HazardsTest, TheFirstHazardOfARoundIsDueAfter100To149Steps) {
  for (int i = 0; i < 20; ++i) {
    // A count left over from before, to show that the reset clears it.
    ctx.hazards.HazardSteps = 5;
    ResetHazards(ctx);
    EXPECT_EQ(ctx.hazards.HazardSteps, 0);
    EXPECT_GE(ctx.hazards.HazardDue, 100);
    EXPECT_LE(ctx.hazards.HazardDue, 149);
  }
}

TEST_F(HazardsTest, LaterHazardsComeSoonerInLaterRounds) {
  struct Case {
    int round, low, high;
  };
  // The range drops by 25 a round and starts afresh at 150 in round 10. It never goes below 75:
  // round 14 would give 50 to 99 and keeps 75 to 99, and from round 15 the delay is exactly 75.
  for (const Case c : {Case{7, 125, 174}, Case{8, 100, 149}, Case{9, 75, 124}, Case{10, 150, 199},
                       Case{13, 75, 124}, Case{14, 75, 99}, Case{15, 75, 75}, Case{30, 75, 75}}) {
    ctx.RoundNumber = c.round;
    for (int i = 0; i < 8; ++i) {
      // With the well emptied each time, the hazard has room to happen and the bottom row holds
      // nothing but what it put there.
      for (int r = 0; r <= WellHeight; ++r) ctx.well.WellPiece[r].fill(-1);
      // One step short of due, so a single call sets off the hazard and draws the next delay.
      ctx.hazards.HazardSteps = 41;
      ctx.hazards.HazardDue = 42;
      HazardStep(ctx);
      EXPECT_EQ(ctx.hazards.HazardSteps, 0) << "round " << c.round;
      EXPECT_GE(ctx.hazards.HazardDue, c.low) << "round " << c.round;
      EXPECT_LE(ctx.hazards.HazardDue, c.high) << "round " << c.round;
      // A random block up to round 9, an advancing line after.
      int filled = 0;
      for (int col = 1; col <= WellWidth; ++col) filled += ctx.well.WellPiece[WellHeight][col] >= 0;
      if (c.round <= 9) {
        EXPECT_EQ(filled, 1);
      } else {
        // Ten columns less three or two gaps.
        EXPECT_TRUE(filled == 7 || filled == 8) << filled;
      }
    }
  }
}

TEST_F(HazardsTest, AHazardThatCannotHappenIsTriedAgainAtTheNextStep) {
  SingleGaps();
  const auto before = ctx.well.WellPiece;
  ctx.hazards.HazardSteps = 0;
  ctx.hazards.HazardDue = 2;
  HazardStep(ctx);
  EXPECT_EQ(ctx.hazards.HazardSteps, 1);
  HazardStep(ctx);  // due, but no row has room for a block
  // The count stays at 1 instead of reaching 2, so the very next step is due again.
  EXPECT_EQ(ctx.hazards.HazardSteps, 1);
  EXPECT_EQ(ctx.well.WellPiece, before);
  Fill(WellHeight, 1, -1, 0);  // now the bottom row has two gaps, 1 and 10
  HazardStep(ctx);
  EXPECT_EQ(ctx.hazards.HazardSteps, 0);
  // Either gap may be chosen. One then holds RandomBlock and the other still -1, which gives the
  // same sum both ways.
  EXPECT_EQ(ctx.well.WellPiece[WellHeight][1] + ctx.well.WellPiece[WellHeight][WellWidth],
            play::RandomBlock - 1);
}

TEST_F(HazardsTest, ARandomBlockFillsAGapButNeverCompletesARow) {
  SingleGaps();
  Fill(WellHeight, WellWidth, 4);  // the bottom row's gaps: 3 and 8
  Fill(WellHeight, 3, -1, 0);
  Fill(WellHeight, 8, -1, 0);
  ShowWell();
  ASSERT_TRUE(DropRandomBlock(ctx));
  const int first = ctx.well.WellPiece[WellHeight][3] == play::RandomBlock ? 3 : 8;
  EXPECT_EQ(ctx.well.WellPiece[WellHeight][first], play::RandomBlock);
  EXPECT_EQ(ctx.well.WellLink[WellHeight][first], 1);
  for (int page : {0, 1}) EXPECT_EQ(At(page, 1, WellHeight, first), Block(1, kGrey));
  // After the settings come seven pairs, each a note and the one 12 above it, and each pair starts
  // 5 lower than the last: 52 and 64, 47 and 59, down to 22 and 34.
  const std::vector<std::string> notes = {"MBMLT255L64", "N52", "N64", "N47", "N59",
                                          "N42",         "N54", "N37", "N49", "N32",
                                          "N44",         "N27", "N39", "N22", "N34"};
  EXPECT_EQ(music, notes);
  // The last gap of the row stays open.
  const auto before = ctx.well.WellPiece;
  EXPECT_FALSE(DropRandomBlock(ctx));
  EXPECT_EQ(ctx.well.WellPiece, before);
}

TEST_F(HazardsTest, ARandomBlockKeepsClearOfTheFallingPiecesThatPlay) {
  struct Case {
    bool team;
    bool dropped;
  };
  // The case without a team must come first, for nothing in the loop takes Team() back. There
  // player 2's piece does not count, which leaves column 5 as the one possible place.
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SingleGaps();
    Fill(WellHeight, WellWidth, 3);  // the only two places: (20, 5) and (20, 6)
    Fill(WellHeight, 5, -1, 0);
    Fill(WellHeight, 6, -1, 0);
    Place(1, kSingle, 0, WellHeight - 2, 4);  // on (20, 6)
    Place(2, kSingle, 0, WellHeight - 2, 3);  // on (20, 5)
    if (c.team) Team();
    const auto before = ctx.well.WellPiece;
    EXPECT_EQ(DropRandomBlock(ctx), c.dropped) << "team " << c.team;
    if (c.dropped) {
      EXPECT_EQ(ctx.well.WellPiece[WellHeight][5], play::RandomBlock);
      EXPECT_EQ(ctx.well.WellPiece[WellHeight][6], -1);
    } else {
      EXPECT_EQ(ctx.well.WellPiece, before);
    }
  }
}

TEST_F(HazardsTest, AnAdvancingLinePushesTheStackUpWithANewRowOfTwoOrThreeGaps) {
  ctx.SoundOn = false;
  std::set<int> gapCounts;
  for (int i = 0; i < 12; ++i) {
    for (int r = 1; r <= WellHeight; ++r) ctx.well.WellPiece[r].fill(-1);
    Fill(1, 1, 5, 2);  // lost off the top
    Fill(2, 4, 6, 3);
    Fill(WellHeight, 7, 2, 9);
    ShowWell();
    ASSERT_TRUE(AdvanceLine(ctx));
    EXPECT_EQ(ctx.well.WellPiece[1][1], -1);
    EXPECT_EQ(ctx.well.WellPiece[1][4], 6);
    EXPECT_EQ(ctx.well.WellLink[1][4], 3);
    EXPECT_EQ(ctx.well.WellPiece[WellHeight - 1][7], 2);
    int gaps = 0;
    for (int c = 1; c <= WellWidth; ++c) {
      const int p = ctx.well.WellPiece[WellHeight][c];
      if (p < 0) {
        ++gaps;
        continue;
      }
      const auto& filler = ctx.catalogue.FillerPieces;
      EXPECT_NE(std::find(filler.begin(), filler.end(), p), filler.end());
      EXPECT_EQ(ctx.well.WellLink[WellHeight][c], 1);
    }
    gapCounts.insert(gaps);
    // The blocks from (2, 4) and (20, 7) survive and the one from row 1 is gone; the rest is the
    // new row. With three gaps that makes 2 + 10 - 3 = 9.
    EXPECT_EQ(Blocks(), 2 + WellWidth - gaps);
    // Both pages show the moved stack.
    for (int page : {0, 1}) {
      EXPECT_EQ(At(page, 1, 1, 4), Block(3, PieceColour(6)));
      EXPECT_EQ(At(page, 1, WellHeight - 1, 7), Block(9, PieceColour(2)));
      for (int c = 1; c <= WellWidth; ++c) {
        const int p = ctx.well.WellPiece[WellHeight][c];
        EXPECT_EQ(At(page, 1, WellHeight, c).leftColour, p < 0 ? 0 : PieceColour(p));
      }
    }
  }
  // Twelve lines are expected to show both counts at least once.
  EXPECT_EQ(gapCounts, (std::set<int>{2, 3}));
}

TEST_F(HazardsTest, AnAdvancingLineWaitsWhileAFallingPieceWouldMeetTheStack) {
  struct Case {
    bool team;
    int blocked;  // the player whose piece sits on the stack
    bool advanced;
  };
  for (const Case c : {Case{false, 1, false}, Case{true, 2, false}, Case{false, 2, true}}) {
    for (int r = 1; r <= WellHeight; ++r) ctx.well.WellPiece[r].fill(-1);
    FillRow(WellHeight);
    // Column 4 stays filled, so the row moving up to 19 would run into the piece at (19, 4).
    Fill(WellHeight, 1, -1, 0);
    ctx.PlayerMask = c.team ? 3 : 1;
    ctx.PlayerCount = c.team ? 2 : 1;
    // Both pieces go back above the well first, or the one placed in the case before would still
    // be in the way.
    Place(1, kSingle, 0, -3, 4);
    Place(2, kSingle, 0, -3, 4);
    Place(c.blocked, kSingle, 0, WellHeight - 3, 2);  // on (19, 4), resting on the row
    const auto before = ctx.well.WellPiece;
    EXPECT_EQ(AdvanceLine(ctx), c.advanced) << "team " << c.team << " player " << c.blocked;
    if (!c.advanced) {
      EXPECT_EQ(ctx.well.WellPiece, before);
    }
  }
}

}  // namespace
}  // namespace zantil
