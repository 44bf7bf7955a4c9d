/*
 * Runs the animations through WaitFrames and reads the result back from the two display pages. A
 * test sets an animation's state in the context by hand, often marks cells with a colour the
 * animation does not paint, waits some frames, and takes a changed mark as proof of a paint. The
 * score popup, the lines-left badge and the logo sweep are tested in this way, along with the
 * counters that decide on which frame they paint.
 */
#include "display/animations.h"

#include <map>

#include "display/frame_clock.h"
#include "display/paint.h"
#include "display_fixture.h"

namespace zantil {
namespace {

using testing::Codes;

class AnimationsTest : public testing::DisplayTest {
 protected:
  static constexpr int kUnpainted = 0xEE;
  void MarkCell(int row, int column) {
    // The colour byte follows the glyph byte of a cell, hence the + 1; the glyph stays as it was.
    for (int page : {0, 1}) Memory()[Offset(page, row, column) + 1] = kUnpainted;
  }
};

TEST_F(AnimationsTest, ScorePopupColoursByCountdown) {
  ctx.catalogue.PieceCatalogue[3].foreground = 10;
  ctx.catalogue.PieceCatalogue[3].background = 4;
  ctx.catalogue.PieceCatalogue[9].foreground = 11;
  ctx.catalogue.PieceCatalogue[9].background = 14;
  struct Case {
    int style;
    std::map<int, int> paints;  // countdown -> foreground painted
  };
  // Styles 3 and 9 take the piece's colours, less 8 where they are bright: 10 is painted as 2 and
  // 14 as 6, while 4 stays 4. Style -1 has its own run of colours.
  const Case cases[] = {
      {3, {{60, 2}, {56, 4}, {52, 0}, {8, 4}, {4, 2}, {0, 7}}},
      {9, {{60, 3}, {56, 6}, {52, 0}, {8, 6}, {4, 3}, {0, 7}}},
      {-1, {{60, 12}, {58, 6}, {56, 14}, {54, 15}, {6, 14}, {4, 6}, {2, 12}, {0, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    auto& popup = ctx.panels.popups[1];
    popup = {60, c.style, "", 20, 12, 4};
    std::map<int, int> paints;
    int frames = 0;
    while (popup.Countdown >= 0) {
      // Read before the wait, since the frame lowers it: the paint belongs to the value the frame
      // began with. Counting from 60 down to 0 and on to -1 takes the 61 frames checked below.
      const int countdown = popup.Countdown;
      MarkCell(20, 15);
      MarkCell(20, 16);
      WaitFrames(ctx, 1);
      ++frames;
      const int colour = Colour(0, 20, 15);
      if (colour != kUnpainted) {
        EXPECT_EQ(colour / 16, 7);
        EXPECT_EQ(Colour(1, 20, 15), colour);
        paints[countdown] = colour % 16;
      }
    }
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(paints, c.paints);
    EXPECT_EQ(Colour(0, 20, 16), kUnpainted);  // the figure is four cells long
  }
}

TEST_F(AnimationsTest, PopupStartedAtZeroPaintsGreyOnce) {
  ctx.PlayerCount = 2;
  ctx.panels.popups[2] = {0, -1, "", 6, 8, 2};
  MarkCell(6, 54);
  WaitFrames(ctx, 1);
  EXPECT_EQ(Colour(0, 6, 54), 7 + 7 * 16);
  EXPECT_EQ(ctx.CurrentPlayer, 1);  // restored after painting RED's well
  MarkCell(6, 54);
  WaitFrames(ctx, 1);
  EXPECT_EQ(Colour(0, 6, 54), kUnpainted);
  EXPECT_EQ(ctx.panels.popups[2].Countdown, -1);
}

class LinesLeftTest : public AnimationsTest {
 protected:
  LinesLeftTest() {
    ctx.LinesLeft = 3;
    ctx.panels.indicator = {Codes({64, 65, 66}), Codes({96, 97, 98}), 10, 3, 76, 0, 0, 4, 0};
  }
  game::LinesLeftIndicator& badge = ctx.panels.indicator;
};

TEST_F(LinesLeftTest, RevealThenPulseAtTheLinesLeftPace) {
  const char b = static_cast<char>(219);
  const std::string top[] = {Codes({64}) + b + b, Codes({64, 65}) + b, Codes({64, 65, 66})};
  // Frame n uncovers cell n of both rows; block 219 hides the cells still to come.
  for (int n = 1; n <= 3; ++n) {
    WaitFrames(ctx, 1);
    EXPECT_EQ(Glyphs(0, 10, 3, 3), top[n - 1]);
    EXPECT_EQ(Glyphs(1, 11, 3, n), Codes({96, 97, 98}).substr(0, n));
    EXPECT_EQ(Colour(1, 10, 3 + n - 1), 15);
    if (n < 3) {
      EXPECT_EQ(Colour(1, 11, 5), 15 + 7 * 16);
    }
  }
  EXPECT_EQ(Glyph(0, 10, 76), 0);  // SOLO: only BLUE's badge

  WaitFrames(ctx, 1);
  EXPECT_EQ(badge.Phase, 1);
  EXPECT_EQ(badge.Divider, 5);
  // Pulse steps come every 2 x LinesLeft frames.
  std::vector<int> stepFrames;
  // Frame 4 began the pulse, and with LinesLeft 3 a step takes 6 frames, so the paints fall on 10,
  // 16 and 22.
  for (int frame = 5; frame <= 22; ++frame) {
    MarkCell(10, 3);
    WaitFrames(ctx, 1);
    if (Colour(0, 10, 3) != kUnpainted) stepFrames.push_back(frame);
  }
  EXPECT_EQ(stepFrames, (std::vector<int>{10, 16, 22}));
}

TEST_F(LinesLeftTest, PulseColoursAndBothWells) {
  ctx.PlayerMask = 3;
  badge.Phase = 1;
  badge.Cycle = 0;
  const int colours[] = {4, 12, 6, 14, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 14, 6, 12, 4, 0};
  for (int expected : colours) {
    WaitFrames(ctx, 1);
    EXPECT_EQ(Colour(0, 10, 5), expected);
    EXPECT_EQ(Colour(1, 11, 78), expected);
  }
}

TEST_F(LinesLeftTest, HideEndsIdleAndZeroLinesFreezes) {
  badge.Phase = 2;
  const char b = static_cast<char>(219);
  const std::string shown[] = {Codes({64, 65}) + b, Codes({64}) + b + b, std::string(3, b)};
  for (const auto& expected : shown) {
    WaitFrames(ctx, 1);
    EXPECT_EQ(Glyphs(0, 10, 3, 3), expected);
  }
  WaitFrames(ctx, 1);
  EXPECT_EQ(badge.Phase, 3);

  badge.Phase = 1;
  badge.FrameCount = 2;
  badge.Cycle = 7;
  ctx.LinesLeft = 0;
  // Holds the logo sweep still, as its paints would otherwise change the snapshot.
  ctx.screen.logoSweep.Tick = -1000;
  const auto before = Snapshot();
  WaitFrames(ctx, 10);
  EXPECT_EQ(badge.Phase, 1);
  EXPECT_EQ(badge.Cycle, 7);
  EXPECT_EQ(badge.FrameCount, 2);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(AnimationsTest, LogoSweepRecoloursOneColumnEveryFiveFrames) {
  auto& sweep = ctx.screen.logoSweep;
  sweep = {0, 1, 1, 8, 32};
  std::vector<int> paintedColumns;
  for (int frame = 1; frame <= 11; ++frame) {
    for (int column = 32; column <= 48; ++column) MarkCell(11, column);
    WaitFrames(ctx, 1);
    for (int column = 32; column <= 48; ++column)
      if (Colour(1, 11, column) != kUnpainted) paintedColumns.push_back(column);
  }
  // The paints come on frames 1, 6 and 11, one column each.
  EXPECT_EQ(paintedColumns, (std::vector<int>{32, 33, 34}));
  EXPECT_EQ(Colour(0, 8, 32), 12);

  // The title logo (row 3) is recoloured on the shown page only; past column
  // 17 the sweep starts again with the next colour.
  sweep = {0, 17, 7, 3, 32};
  MarkCell(4, 48);
  WaitFrames(ctx, 1);
  EXPECT_EQ(Colour(0, 4, 48), 13);
  EXPECT_EQ(Colour(1, 4, 48), kUnpainted);
  EXPECT_EQ(sweep.Column, 1);
  EXPECT_EQ(sweep.ColourStep, 1);
}

TEST_F(AnimationsTest, HeldSweepResumesWhereItStood) {
  auto& sweep = ctx.screen.logoSweep;
  sweep = {-60, 5, 3, 8, 32};
  MarkCell(8, 36);
  // Tick -60 needs 60 frames to reach 0; the next frame paints column 5 of the logo, which is 32 +
  // 4 on the screen.
  WaitFrames(ctx, 60);
  EXPECT_EQ(Colour(0, 8, 36), kUnpainted);
  WaitFrames(ctx, 1);
  EXPECT_EQ(Colour(0, 8, 36), 14);
  EXPECT_EQ(sweep.Column, 6);
}

}  // namespace
}  // namespace zantil
