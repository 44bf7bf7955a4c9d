/*
 * Plays whole games through PlayGame on the headless platform and checks the results left in the
 * context and the game-over box seen in the recorded pictures. PlayGame returns only when the game
 * is over, so the keys must be arranged beforehand: Play installs a feed that is asked on each
 * frame and chooses its keys from the game's current state. Settings such as skill, start round,
 * team or demonstration must therefore be made before Play is called.
 */
#include "game/game.h"

#include <string>
#include <vector>

#include "display/big_text.h"
#include "game_fixture.h"

namespace zantil {
namespace {

using testing::Codes;
using testing::kQuitKey;
using testing::PictureGlyphs;

class PlayGameTest : public testing::GameTest {
 protected:
  static int At(int page, int row, int column) {
    // Gives the offset of a cell's glyph; its colour is one byte further. At(1, 11, 11) is 4096 +
    // 1600 + 20 = 5716.
    return page * 4096 + (row - 1) * 160 + (column - 1) * 2;
  }
  // Looks for the box's top left glyph on the shown page, so a box painted only on the other page
  // does not count yet.
  bool BoxShown() { return Memory()[At(ctx.screen.pages.shown, 11, 11)] == 0xF4; }
  // Skips rounds below `lastRound` with "/" and ends the game in that round
  // with the quit key; after the game's end, `late` keys on every frame
  // until the box shows, then `boxKey` (if any) `boxKeyAfter` frames later.
  void Play(int lastRound, const std::string& late = "", const std::string& boxKey = "",
            int boxKeyAfter = 0) {
    std::uint64_t boxFrame = 0;
    // The feed outlives this call, so the arguments are captured by value; mutable lets its own
    // copy of boxFrame keep its value from one frame to the next.
    feed = [=, this](std::uint64_t frame) mutable {
      std::vector<platform::KeyString> out;
      if (!ctx.GameEnded) {
        out.push_back(ctx.RoundNumber < lastRound ? "/" : kQuitKey);
      } else if (!BoxShown()) {
        if (!late.empty()) out.push_back(late);
      } else {
        if (boxFrame == 0) boxFrame = frame;
        // Matches a single frame, so the key comes once; 0 sends it on the frame where the feed
        // first sees the box.
        if (!boxKey.empty() && frame == boxFrame + boxKeyAfter) out.push_back(boxKey);
      }
      return out;
    };
    PlayGame(ctx);
  }
  int BoxFrames() {
    int n = 0;
    for (const auto& picture : pictures)
      if (PictureGlyphs(picture, 12, 14, 8) == BigGlyphs("GAME")) ++n;
    return n;
  }
};

TEST_F(PlayGameTest, QuitLeavesTheResultsAndClearedWells) {
  ctx.SkillLevel = 3;
  ctx.Score[1] = 500;
  // 99 is a marker: finding it gone after the game shows that the column tables were filled anew.
  for (auto* table : {&ctx.LeftmostColumn, &ctx.RightmostColumn})
    for (auto& frames : *table) frames.fill(99);
  Play(1);
  EXPECT_EQ(ctx.ReachedRound, 1);
  EXPECT_EQ(ctx.LastSkill, 3);
  EXPECT_EQ(ctx.RoundNumber, 1);
  EXPECT_EQ(ctx.Score[1], 0);
  for (int p = 0; p < play::PieceCount; ++p)
    for (int f = 0; f < 4; ++f) {
      EXPECT_NE(ctx.LeftmostColumn[p][f], 99);
      EXPECT_LE(ctx.LeftmostColumn[p][f], ctx.RightmostColumn[p][f]);
    }
  // The box, then empty wells on both pages.
  const platform::Picture* box = FirstShowing(BigGlyphs("GAME"), 12, 14);
  ASSERT_NE(box, nullptr);
  const std::string edge = Codes({0xEC, 0xED, 0xEC, 0xED, 0xEC, 0xED, 0xEC, 0xED, 0xEC, 0xED});
  // Each box line is 14 glyphs: 2 + 10 + 2 here, 2 + 1 + 8 + 1 + 2 in the text lines, which puts
  // the words at column 14.
  EXPECT_EQ(PictureGlyphs(*box, 11, 11, 14), Codes({0xF4, 0xF5}) + edge + Codes({0xF2, 0xF3}));
  const std::string side = Codes({0xEA, 0xEB});
  EXPECT_EQ(PictureGlyphs(*box, 12, 11, 14), side + " " + BigGlyphs("GAME") + " " + side);
  EXPECT_EQ(PictureGlyphs(*box, 13, 11, 14), side + " " + BigGlyphs("OVER") + " " + side);
  EXPECT_EQ(PictureGlyphs(*box, 14, 11, 14), Codes({0xEE, 0xEF}) + edge + Codes({0xF0, 0xF1}));
  EXPECT_EQ(PictureColour(*box, 13, 11), 15 + 16 * 12);
  for (int page : {0, 1})
    for (int r = 1; r <= 22; ++r)
      for (int c = 8; c <= 27; ++c) ASSERT_EQ(Memory()[At(page, r, c)], ' ') << r << " " << c;
  for (int r = 1; r <= WellHeight; ++r)
    for (int c = 1; c <= WellWidth; ++c) ASSERT_EQ(ctx.well.WellPiece[r][c], -1);
}

TEST_F(PlayGameTest, OverflowEndsTheGame) {
  // No feed is set, so no key ever arrives and the game has to end by itself.
  recording = false;
  ctx.SkillLevel = 2;
  PlayGame(ctx);
  EXPECT_TRUE(ctx.GameEnded);
  EXPECT_EQ(ctx.ReachedRound, 1);
  EXPECT_EQ(ctx.LastSkill, 2);
  EXPECT_EQ(ctx.RoundNumber, 1);
}

TEST_F(PlayGameTest, BoxStaysItsTimeWhateverCameBefore) {
  Play(1, "x");
  // The keys sent before the box appears do not shorten it: all 211 pictures show it.
  EXPECT_EQ(BoxFrames(), 1 + 30 + 180);
}

TEST_F(PlayGameTest, KeyDuringThePauseEndsTheWaitAfterIt) {
  Play(1, "", "x", 5);
  // The key comes 5 frames into the 30-frame pause, which still runs out; only the 180 frames
  // after it are dropped.
  EXPECT_EQ(BoxFrames(), 1 + 30);
}

TEST_F(PlayGameTest, SkippedRoundsCountAsPassed) {
  recording = false;
  Play(4);
  EXPECT_EQ(ctx.ReachedRound, 4);
  EXPECT_EQ(ctx.Score[1], 0);
  EXPECT_FALSE(ctx.DemoMode);
}

TEST_F(PlayGameTest, ContinueStartsAtTheReachedRoundWithLabels) {
  ctx.ReachedRound = 6;
  ctx.StartRound = 6;
  Play(6);
  EXPECT_EQ(ctx.ReachedRound, 6);
  EXPECT_EQ(ctx.RoundNumber, 1);
  // The general message, and the panel labels painted afresh.
  EXPECT_NE(FirstShowing(BigGlyphs("COMPLETE"), 9, 10), nullptr);
  EXPECT_EQ(FirstShowing(BigGlyphs("NOW TRY"), 10, 11), nullptr);
  EXPECT_NE(FirstShowing(BigGlyphs("ROUND"), 15, 36), nullptr);
}

TEST_F(PlayGameTest, DemonstrationShowsNoBox) {
  ctx.DemoMode = true;
  Play(1);
  EXPECT_EQ(BoxFrames(), 0);
  EXPECT_EQ(ctx.ReachedRound, 1);
}

TEST_F(PlayGameTest, TeamGameBoxesBothWells) {
  Team();
  Play(2);
  EXPECT_EQ(ctx.ReachedRound, 2);
  const platform::Picture* box = FirstShowing(BigGlyphs("GAME"), 12, 14);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(PictureGlyphs(*box, 12, 14 + WellDistance, 8), BigGlyphs("GAME"));
}

}  // namespace
}  // namespace zantil
