/*
 * Plays whole rounds on the test machine and checks the goals, introductions, starting blocks and
 * endings they produce. A test first sets the round in the shared game context and arranges its
 * keys, because PlayRound returns only once the round has been skipped, quit or completed.
 * Afterwards it reads the results from three places: the context, the adapter's text memory and
 * the pictures recorded along the way. Most tests skip the round during its introduction, which
 * leaves the goal and the starting blocks untouched by play.
 */
#include "game/rounds.h"

#include <string>
#include <vector>

#include "display/big_text.h"
#include "game_fixture.h"
#include "play/demo.h"

namespace zantil {
namespace {

using testing::kQuitKey;
using testing::PictureGlyphs;

class RoundsTest : public testing::GameTest {
 protected:
  // The starting round matters apart from the round number, since it can change the introduction's
  // message, as the two cases for round 4 show.
  void SetRound(int round, int start = 1, bool demo = false) {
    ctx.RoundNumber = round;
    ctx.StartRound = start;
    ctx.DemoMode = demo;
  }
  // Plays the round with "/" pressed early in its introduction.
  void SkipRound() {
    KeyIn(5, "/");
    PlayRound(ctx);
  }
  // `key` at frame `at` from now, then the quit key on every frame from
  // `quitFrom` on, so that a played round ends at once.
  void Feed(std::uint64_t at, const std::string& key, std::uint64_t quitFrom) {
    // The frame count runs on through a test, so the offsets are tied to the present frame. With
    // the machine at frame 200, Feed(5, "x", 60) gives x at 205 and quit from 260 on.
    const std::uint64_t now = machine->Frame();
    // Captured by value because the function is called during PlayRound, after the arguments of
    // Feed are gone. A later Feed replaces it.
    feed = [=](std::uint64_t frame) {
      std::vector<platform::KeyString> out;
      if (frame == now + at && !key.empty()) out.push_back(key);
      if (frame >= now + quitFrom) out.push_back(kQuitKey);
      return out;
    };
  }
  // The bottom rows from `top` down as text: the filler index of each block
  // ('0'..'7'), '.' for an empty cell.
  std::vector<std::string> Blocks(int top) {
    std::vector<std::string> rows;
    // Rows count from 1 at the top and WellHeight is the floor, so the last string is the bottom
    // row.
    for (int r = top; r <= WellHeight; ++r) {
      std::string row;
      for (int c = 1; c <= WellWidth; ++c) {
        const int piece = ctx.well.WellPiece[r][c];
        // A filled cell whose piece isn't one of the eight fillers stays '?', so an unexpected
        // block fails the comparison instead of passing as empty.
        char mark = piece < 0 ? '.' : '?';
        for (int f = 0; f < 8; ++f)
          if (ctx.catalogue.FillerPieces[f] == piece) mark = static_cast<char>('0' + f);
        row.push_back(mark);
      }
      rows.push_back(row);
    }
    return rows;
  }
};

// From round 9 on the points per row are twice the round number, and from round 2 on the base is
// twice the points per row: round 20 gives 40 and 80. The goal stays at 18 after round 12 in a
// normal game, but a demonstration adds 3 a round, so round 20 needs 18 + 8 x 3 = 42.
struct GoalCase {
  int round;
  bool demo;
  int goal;
  int perRow;
  int base;
};

class GoalTest : public RoundsTest, public ::testing::WithParamInterface<GoalCase> {};

TEST_P(GoalTest, GoalAndLandingPointsFollowTheRound) {
  const GoalCase& c = GetParam();
  SetRound(c.round, 1, c.demo);
  SkipRound();
  EXPECT_EQ(ctx.LinesGoal, c.goal);
  EXPECT_EQ(ctx.LinesLeft, c.goal);
  EXPECT_EQ(ctx.LandingPointsPerRow, c.perRow);
  EXPECT_EQ(ctx.LandingPointsBase, c.base);
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, GoalTest,
    ::testing::Values(GoalCase{1, false, 5, 1, 1}, GoalCase{2, false, 8, 2, 4},
                      GoalCase{3, false, 12, 4, 8}, GoalCase{4, false, 15, 8, 16},
                      GoalCase{9, false, 18, 18, 36}, GoalCase{10, false, 12, 20, 40},
                      GoalCase{11, true, 15, 22, 44}, GoalCase{12, false, 18, 24, 48},
                      GoalCase{12, true, 18, 24, 48}, GoalCase{20, false, 18, 40, 80},
                      GoalCase{13, true, 21, 26, 52}, GoalCase{20, true, 42, 40, 80}),
    [](const auto& info) {
      // Test names must be unique within the suite, and rounds 12 and 20 appear both with and
      // without the demonstration.
      return "Round" + std::to_string(info.param.round) + (info.param.demo ? "Demo" : "");
    });

TEST_F(RoundsTest, SlashSkipsTheRoundUnplayed) {
  SetRound(3);
  SkipRound();
  EXPECT_EQ(ctx.rounds.IntroKey, "/");
  EXPECT_FALSE(ctx.GameEnded);
  // Still the full goal of round 3, as no line was played.
  EXPECT_EQ(ctx.LinesLeft, 12);
  EXPECT_EQ(ctx.Score[1], 0);
  EXPECT_EQ(ctx.panels.indicator.Phase, 3);
  // Title and message are gone from both pages.
  for (int page : {0, 1})
    for (int r = 10; r <= 15; ++r)
      for (int c = 8; c <= 27; ++c)
        ASSERT_EQ(Memory()[page * 4096 + (r - 1) * 160 + (c - 1) * 2], ' ') << r << " " << c;
}

TEST_F(RoundsTest, GlowPulsesOnlyInASoloGame) {
  SkipRound();
  EXPECT_TRUE(ctx.screen.GlowCycling);
  Team();
  SkipRound();
  EXPECT_FALSE(ctx.screen.GlowCycling);
  // 56 is 0x38, the plain dark grey, so the register rests at its normal colour when the glow is
  // off.
  EXPECT_EQ(machine->LastPicture().palette[8], 56);
}

// The number of pictures that showed the round's title.
int TitleFrames(const std::vector<platform::Picture>& pictures, const std::string& title) {
  // Looks only at row 10, column 11, where round 1 puts its title; rounds with another layout
  // would count as zero.
  int n = 0;
  for (const auto& picture : pictures)
    if (testing::PictureGlyphs(picture, 10, 11, static_cast<int>(title.size())) == title) ++n;
  return n;
}

TEST_F(RoundsTest, IntroRunsItsTimeOrEndsAtTheTenthFrameOnAKey) {
  const std::string title = BigGlyphs("ROUND 1");
  // The frame of the flip that shows the title, then the wait.
  Feed(0, "", 140);
  PlayRound(ctx);
  EXPECT_TRUE(ctx.GameEnded);
  EXPECT_EQ(TitleFrames(pictures, title), 1 + 120);

  // Both carry over from the first round and would spoil the second set of checks.
  pictures.clear();
  ctx.GameEnded = false;
  Feed(5, "x", 60);
  PlayRound(ctx);
  EXPECT_EQ(ctx.rounds.IntroKey, "x");
  EXPECT_TRUE(ctx.GameEnded);
  // The key comes at frame 5, but the wait still runs to its tenth frame before it ends.
  EXPECT_EQ(TitleFrames(pictures, title), 1 + 10);
}

struct Text {
  int row;
  int column;
  std::string glyphs;
};

struct IntroCase {
  int round;
  int start;
  Text title;
  // The colours run from 9 to 15 and then start again: round 7 has 15, round 8 has 9 and round 13
  // has 14.
  int titleColour;
  std::vector<Text> lines;
};

class IntroTest : public RoundsTest, public ::testing::WithParamInterface<IntroCase> {};

TEST_P(IntroTest, ShowsTitleAndMessage) {
  const IntroCase& c = GetParam();
  SetRound(c.round, c.start);
  SkipRound();
  // The first picture with the title must also hold the message, since every line is looked up in
  // that same picture.
  const platform::Picture* shown = FirstShowing(c.title.glyphs, c.title.row, c.title.column);
  // An assertion and not an expectation, because the pointer is dereferenced next.
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(PictureColour(*shown, c.title.row, c.title.column), c.titleColour);
  for (const Text& line : c.lines)
    EXPECT_EQ(PictureGlyphs(*shown, line.row, line.column, static_cast<int>(line.glyphs.size())),
              line.glyphs)
        << "row " << line.row;
}

std::string Big(const char* text) { return BigGlyphs(text); }
std::string Figure(int n) { return BigNumber(static_cast<float>(n)); }

INSTANTIATE_TEST_SUITE_P(
    Rounds, IntroTest,
    ::testing::Values(
        IntroCase{1,
                  1,
                  {10, 11, Big("ROUND 1")},
                  9,
                  {{12, 10, Big("COMPLETE")},
                   {13, 11, Figure(5)},
                   {13, 15, Big("LINES")},
                   {14, 10, Big("TO GO TO")},
                   {15, 8, Big("NEXT ROUND")}}},
        IntroCase{4,
                  1,
                  {7, 11, Big("ROUND 4")},
                  12,
                  {{9, 12, Big("TRY TO")}, {10, 9, Big("USE THESE")}, {11, 12, Big("BLOCKS")}}},
        IntroCase{4,
                  4,
                  {7, 11, Big("ROUND 4")},
                  12,
                  {{9, 10, Big("COMPLETE")},
                   {10, 10, Figure(15)},
                   {10, 16, Big("LINES")},
                   {12, 8, Big("NEXT ROUND")}}},
        IntroCase{
            5,
            2,
            {8, 11, Big("ROUND 5")},
            13,
            {{10, 9, Big("DIFFICULTY")}, {11, 9, Big("INCREASING")}, {13, 9, Big("GOOD LUCK")}}},
        IntroCase{6,
                  1,
                  {8, 11, Big("ROUND 6")},
                  14,
                  {{10, 11, Big("NOW TRY")}, {11, 8, Big("THIS ROUND")}}},
        IntroCase{7,
                  1,
                  {10, 11, Big("ROUND 7")},
                  15,
                  {{12, 9, Big("WATCH OUT")}, {13, 8, Big("FOR RANDOM")}, {14, 12, Big("BLOCKS")}}},
        IntroCase{8, 1, {10, 11, Big("ROUND 8")}, 9, {{12, 10, Big("COMPLETE")}}},
        IntroCase{10,
                  1,
                  {10, 10, Big("ROUND 10")},
                  11,
                  {{12, 9, Big("BEWARE OF")}, {13, 9, Big("ADVANCING")}, {14, 13, Big("LINES")}}},
        IntroCase{13,
                  1,
                  {10, 10, Big("ROUND 13")},
                  14,
                  {{12, 10, Big("COMPLETE")}, {13, 10, Figure(18)}, {13, 16, Big("LINES")}}}),
    [](const auto& info) {
      // Round 4 is listed twice, so a start other than 1 is added to keep the names apart, as in
      // Round4From4.
      const IntroCase& c = info.param;
      return "Round" + std::to_string(c.round) +
             (c.start == 1 ? std::string() : "From" + std::to_string(c.start));
    });

TEST_F(RoundsTest, SideColumnsOfRoundFour) {
  // Round 13 gets the same columns as round 4, nine rounds earlier. The empty row 12 shows that
  // they stop at row 13.
  for (int round : {4, 13}) {
    SetRound(round);
    SkipRound();
    EXPECT_EQ(Blocks(12), (std::vector<std::string>{"..........", "7........7", "6........6",
                                                    "5........5", "4........4", "3........3",
                                                    "2........2", "1........1", "0........0"}))
        << round;
  }
}

TEST_F(RoundsTest, SingleBlocksOfRoundFive) {
  SetRound(5);
  SkipRound();
  // An exact pattern can be expected because the blocks have fixed places and aren't drawn at
  // random.
  EXPECT_EQ(Blocks(15), (std::vector<std::string>{"..........", "0...4....2", "..2...70..",
                                                  ".....5....", "...3....1.", ".1....6..."}));
}

TEST_F(RoundsTest, MoundOfRoundSixShowsOnBothPages) {
  // Round 15 stands in for round 6, whose mound it repeats nine rounds later.
  SetRound(15);
  SkipRound();
  EXPECT_EQ(Blocks(15), (std::vector<std::string>{"..........", "....56....", "...4567...",
                                                  "..34..70..", ".23.56.01.", "12.4567.12"}));
  const std::string& glyphs = ctx.catalogue.LinkGlyphs[1];
  for (int page : {0, 1})
    for (int r = 16; r <= 20; ++r)
      for (int c = 1; c <= WellWidth; ++c) {
        // Well row r lies on screen row r + 1 counted from 0, and each well cell is two characters
        // wide, starting at column 5 + 2c. On page 0, row 16 and column 1 give 17 x 160 + 7 x 2 =
        // 2734.
        const int at = page * 4096 + (r + 1) * 160 + (5 + 2 * c) * 2;
        // Compared both ways: the glyph must be there for a filled cell and absent for an empty
        // one.
        EXPECT_EQ(Memory()[at] == static_cast<unsigned char>(glyphs[0]),
                  ctx.well.WellPiece[r][c] >= 0)
            << page << " " << r << " " << c;
        if (ctx.well.WellPiece[r][c] >= 0) {
          EXPECT_EQ(ctx.well.WellLink[r][c], 1);
        }
      }
}

// The demonstration plays round 1 through; the completion follows.
TEST_F(RoundsTest, ReachedGoalHandsOverToTheCompletion) {
  SetRound(1, 1, true);
  FillColumnLimits(ctx);
  PlayRound(ctx);
  EXPECT_FALSE(ctx.GameEnded);
  // Not exactly zero, so that a last landing which clears more lines than were left also passes.
  EXPECT_LE(ctx.LinesLeft, 0);
  EXPECT_NE(FirstShowing(BigGlyphs("I DID IT!"), 1, 10), nullptr);
}

TEST_F(RoundsTest, OtherRoundsStartEmpty) {
  SetRound(7);
  SkipRound();
  // Covers the whole well from row 1 down.
  EXPECT_EQ(Blocks(1), std::vector<std::string>(WellHeight, ".........."));
}

}  // namespace
}  // namespace zantil
