/*
 * Runs the end-of-round sequence on a nearly empty Well and checks its score, messages, sound and
 * length in frames. Each test sets the stack height and the last award, calls Run, then reads the
 * final state from the context and page memory. Whatever is erased before the sequence returns is
 * looked up in the recorded pictures instead, and the notes in the recorded music.
 */
#include "game/completion.h"

#include <string>
#include <vector>

#include "board_fixture.h"
#include "display/big_text.h"
#include "play/drawing.h"
#include "play/wells.h"

namespace zantil {
namespace {

class CompletionTest : public testing::BoardTest {
 protected:
  // Leaves `empty` free rows on top of a one-block stack in column 5.
  void Stack(int empty) {
    // With all 20 rows empty there is no block to place, since row 21 is already the floor.
    if (empty < WellHeight) Fill(empty + 1, 5, 3);
  }
  // True if at least one recorded picture held these glyphs at this place; it says nothing of when
  // or for how long.
  bool EverShown(const std::string& glyphs, int row, int column) {
    for (const auto& picture : pictures)
      if (testing::PictureGlyphs(picture, row, column, static_cast<int>(glyphs.size())) == glyphs)
        return true;
    return false;
  }
  // Plays the whole sequence and returns how many frames it took.
  int Run() {
    const auto start = machine->Frame();
    RoundCompletion(ctx);
    return static_cast<int>(machine->Frame() - start);
  }
};

TEST_F(CompletionTest, StackReachingTheTopGivesNoBonus) {
  Stack(0);
  // An award is set so that the zero score below shows it isn't added when no bonus is counted.
  ctx.panels.LastAward[1] = 40;
  EXPECT_EQ(Run(), 100);
  EXPECT_EQ(ctx.Score[1], 0);
  EXPECT_TRUE(EverShown(BigGlyphs("YOU DID IT!"), 1, 8));
  EXPECT_EQ(Glyph(0, 1, 8), ' ');
  EXPECT_EQ(Glyph(1, 1, 8), ' ');
  EXPECT_TRUE(music.empty());
}

TEST_F(CompletionTest, DemonstrationSaysIDidIt) {
  Stack(0);
  ctx.DemoMode = true;
  Run();
  EXPECT_TRUE(EverShown(BigGlyphs("I DID IT!"), 1, 10));
}

struct BonusCase {
  int round;
  int empty;
  int completing;  // CurrentPlayer
  bool team;
  float blue;
  float red;
};

class BonusTest : public CompletionTest, public ::testing::WithParamInterface<BonusCase> {};

// The completing player's count starts from the last award; every row r
// adds round x r x 10 for each player in the game.
TEST_P(BonusTest, ScoresTheEmptyRows) {
  // The rows add up to round x 10 x n(n + 1) / 2 for n empty rows: round 3 with 5 gives 3 x 10 x
  // 15 = 450. Only the completing player's award is added on top.
  const BonusCase& c = GetParam();
  if (c.team) Team();
  ctx.RoundNumber = c.round;
  ctx.CurrentPlayer = c.completing;
  ctx.panels.LastAward = {0, 40, 25};
  Stack(c.empty);
  EXPECT_EQ(Run(), 254 + 9 * c.empty);
  EXPECT_EQ(ctx.Score[1], c.blue);
  EXPECT_EQ(ctx.Score[2], c.red);
  // Scoring both players must leave the completing one current.
  EXPECT_EQ(ctx.CurrentPlayer, c.completing);
}

INSTANTIATE_TEST_SUITE_P(Rounds, BonusTest,
                         ::testing::Values(BonusCase{3, 5, 1, false, 40 + 450, 0},
                                           BonusCase{1, 20, 1, false, 40 + 2100, 0},
                                           // Beyond 16 bits: 16 x 10 x 210 = 33600.
                                           BonusCase{16, 20, 1, false, 40 + 33600, 0},
                                           BonusCase{2, 3, 2, true, 120, 25 + 120},
                                           BonusCase{2, 3, 1, true, 40 + 120, 120}),
                         [](const auto& info) {
                           const BonusCase& c = info.param;
                           // Test names must be unique, and the two team cases share round and row
                           // count, so the colour tells them apart.
                           return "Round" + std::to_string(c.round) + "Empty" +
                                  std::to_string(c.empty) +
                                  (c.team ? (c.completing == 1 ? "TeamBlue" : "TeamRed") : "");
                         });

TEST_F(CompletionTest, FigureCountsUpRowByRow) {
  ctx.RoundNumber = 3;
  ctx.panels.LastAward[1] = 40;
  Stack(5);
  Run();
  // From the award of 40, round 3 adds 30, 60, 90, 120 and 150. Each figure ends at column 27, the
  // well's last, so its start moves left as it grows: 70 has four glyphs and starts at 24.
  for (int figure : {70, 130, 220, 340, 490}) {
    const std::string text = BigNumber(static_cast<float>(figure));
    EXPECT_TRUE(EverShown(text, 24, 28 - static_cast<int>(text.size()))) << figure;
  }
  EXPECT_TRUE(EverShown(BigGlyphs("BONUS FOR"), 1, 9));
  EXPECT_TRUE(EverShown(BigGlyphs("LOW PUZZLE"), 2, 8));
}

TEST_F(CompletionTest, BarIsWipedAndGlowRestored) {
  Team();
  ClearWells(ctx, kBothWells);
  ctx.screen.GlowCycling = true;
  Stack(4);
  // Stack changes only the Well's cells; the row must be drawn before the snapshot for the
  // comparison to cover a block on screen.
  DrawWellRow(ctx, 5, display::kBothPages);
  const auto before = Snapshot();
  Run();
  EXPECT_FALSE(ctx.screen.GlowCycling);
  // Both wells of both pages are as before (rows 1 and 2 blank, in white on
  // black); the bar glowed in the picture meanwhile.
  const auto after = Snapshot();
  // Each well row is 20 cells of two bytes, glyph then colour. Stepping by 2 in rows 1 and 2
  // compares the glyphs alone, as the colours there may differ.
  for (int page : {0, 1})
    for (int r = 1; r <= 22; ++r)
      for (int c : {8, 54})
        for (int i = 0; i < 40; i += r <= 2 ? 2 : 1) {
          const int at = Offset(page, r, c) + i;
          ASSERT_EQ(after[at], before[at]) << page << " " << r << " " << c;
        }
  // Two ends and 18 middle glyphs span the well's 20 columns.
  const std::string bar = testing::Codes({0xE4}) + std::string(18, '\xEC') + testing::Codes({0xE9});
  EXPECT_TRUE(EverShown(bar, 6, 54));
}

TEST_F(CompletionTest, RisingNotesPerRowThenTheFinalRun) {
  Stack(2);
  Run();
  std::vector<std::string> expected;
  for (int r = 1; r <= 2; ++r) {
    expected.push_back("MBMLT255L64");
    // Row r plays seven pairs, each with the note 30 higher first: row 1 starts N31, N1 and ends
    // N61, N31.
    for (int a = r; a <= r + 30; a += 5) {
      expected.push_back("N" + std::to_string(a + 30));
      expected.push_back("N" + std::to_string(a));
    }
  }
  // The closing run has 16 pairs and no setup string of its own.
  for (int a = 0; a <= 30; a += 2) {
    expected.push_back("N" + std::to_string(a + 30));
    expected.push_back("N" + std::to_string(a));
  }
  EXPECT_EQ(music, expected);
}

TEST_F(CompletionTest, SilentWithSoundOffButSameTiming) {
  ctx.SoundOn = false;
  Stack(2);
  EXPECT_EQ(Run(), 254 + 18);
  EXPECT_TRUE(music.empty());
}

}  // namespace
}  // namespace zantil
