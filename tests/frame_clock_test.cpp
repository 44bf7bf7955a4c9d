/*
 * Lets a headless machine run a known number of frames and checks what each frame does to timers,
 * the palette pulse, popups and the two display pages. A test sets fields of the shared context,
 * passes frames through WaitFrames or a page flip, then compares the frame count, video memory,
 * adapter state or recorded pictures. Every test gets a fresh fixture, so frame numbers count from
 * 0 in each.
 */
#include "display/frame_clock.h"

#include "display/paint.h"
#include "display_fixture.h"

namespace zantil {
namespace {

class FrameClockTest : public testing::DisplayTest {
 protected:
  int PictureColour(const platform::Picture& picture, int row, int column) {
    // A row is 160 bytes, two per cell with the colour second, and both coordinates start at 1:
    // (5, 56) is byte 4 * 160 + 55 * 2 + 1 = 751.
    return picture.cells[(row - 1) * 160 + (column - 1) * 2 + 1];
  }
};

TEST_F(FrameClockTest, WaitFramesCountsFrameStarts) {
  ctx.screen.logoSweep.Tick = -1000;
  WaitFrames(ctx, 0);
  WaitFrames(ctx, -3);
  EXPECT_EQ(machine->Frame(), 0u);
  EXPECT_EQ(ctx.screen.logoSweep.Tick, -1000);  // nothing ran
  WaitFrames(ctx, 7);
  EXPECT_EQ(machine->Frame(), 7u);
  EXPECT_EQ(ctx.screen.logoSweep.Tick, -993);
}

TEST_F(FrameClockTest, GlowStepsEveryThreeFramesFromTheFourth) {
  const int table[] = {0x00, 0x20, 0x04, 0x24, 0x3C, 0x3C, 0x24, 0x04, 0x20, 0x00};
  SetPalette(ctx, 8, 0x38);
  ctx.screen.GlowCycling = true;
  for (int frame = 1; frame <= 33; ++frame) {
    WaitFrames(ctx, 1);
    // Frames 4 to 6 give entry 0, 7 to 9 entry 1 and 31 to 33 entry 9, so a loop beyond 33 would
    // read past the table.
    const int expected = frame < 4 ? 0x38 : table[(frame - 4) / 3];
    ASSERT_EQ(machine->Adapter().Palette(8), expected) << "frame " << frame;
  }
  // Written inside the retrace of frame 4, the first value is seen from the
  // picture of frame 5 on.
  EXPECT_EQ(pictures[4].palette[8], 0x38);
  EXPECT_EQ(pictures[5].palette[8], 0x00);
  EXPECT_EQ(pictures[8].palette[8], 0x20);

  // Switched off the pulse stands; switched on again it resumes where it was.
  ctx.screen.GlowCycling = false;
  SetPalette(ctx, 8, 0x38);
  WaitFrames(ctx, 10);
  EXPECT_EQ(machine->Adapter().Palette(8), 0x38);
  // The counter had reached 3 at frame 33: the next step is due at once.
  ctx.screen.GlowCycling = true;
  WaitFrames(ctx, 1);
  EXPECT_EQ(machine->Adapter().Palette(8), 0x20);
  WaitFrames(ctx, 2);
  EXPECT_EQ(machine->Adapter().Palette(8), 0x20);
  WaitFrames(ctx, 1);
  EXPECT_EQ(machine->Adapter().Palette(8), 0x04);
}

TEST_F(FrameClockTest, TwoFlipsRestoreThePageSetTwoFramesLater) {
  ShowPages(ctx, 0, 1);
  FlipPages(ctx);
  EXPECT_EQ(ctx.screen.pages.shown, 1);
  EXPECT_EQ(ctx.screen.pages.drawing, 0);
  EXPECT_EQ(machine->Adapter().LatchedPage(), 1);
  FlipPages(ctx);
  EXPECT_EQ(machine->Frame(), 2u);
  EXPECT_EQ(ctx.screen.pages.shown, 0);
  EXPECT_EQ(ctx.screen.pages.drawing, 1);
  EXPECT_EQ(machine->Adapter().LatchedPage(), 0);
}

TEST_F(FrameClockTest, ShowPagesDoesNotWait) {
  ShowPages(ctx, 2, 3);
  EXPECT_EQ(machine->Frame(), 0u);
  EXPECT_EQ(machine->Adapter().StartPage(), 2);
  EXPECT_EQ(ctx.screen.pages.drawing, 3);
}

TEST_F(FrameClockTest, FlipAndSyncAllLeavesBothPagesEqual) {
  PaintText(ctx, "OLD", kWhite, kBlack, At{1, 1}, display::kShownPage);
  PaintText(ctx, "NEW PICTURE", kLightRed, kCyan, At{12, 30}, display::kDrawingPage);
  FlipAndSyncAll(ctx);
  EXPECT_EQ(Glyphs(1, 12, 30, 3), "NEW");
  // Compares 25 rows of 160 bytes; pages start 4096 bytes apart, so the last 96 bytes of a page
  // are left out.
  EXPECT_TRUE(std::equal(Memory(), Memory() + 4000, Memory() + 4096));
}

TEST_F(FrameClockTest, AnimationsPaintBeforeTheRetrace) {
  ctx.PlayerCount = 2;
  ctx.panels.popups[1].Countdown = -1;
  auto& popup = ctx.panels.popups[2];
  popup = {60, -1, "", 5, 10, 3};
  WaitFrames(ctx, 1);
  EXPECT_EQ(popup.Countdown, 59);
  EXPECT_EQ(Colour(0, 5, 56), 12 + 7 * 16);
  // The picture of this very frame has the colour, while a palette change shows one picture later.
  EXPECT_EQ(PictureColour(pictures.back(), 5, 56), 12 + 7 * 16);
  EXPECT_EQ(Colour(0, 5, 10), 0);  // BLUE's idle popup painted nothing

  // The player count is read every frame.
  ctx.PlayerCount = 1;
  // With one player the second popup is no longer counted down, so it stands at 59.
  WaitFrames(ctx, 3);
  EXPECT_EQ(popup.Countdown, 59);
}

}  // namespace
}  // namespace zantil
