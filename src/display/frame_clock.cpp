#include "display/frame_clock.h"

#include <array>
#include <utility>

#include "display/animations.h"
#include "display/display_context.h"
#include "display/paint.h"
#include "display/screen_state.h"

namespace zantil {
namespace {

// Palette register 8 through one pulse: black, dim red, red, bright red,
// pink, pink, bright red, red, dim red.
constexpr std::array<int, 9> kGlowTable = {0x00, 0x20, 0x04, 0x24, 0x3C, 0x3C, 0x24, 0x04, 0x20};
constexpr int kFramesPerGlowStep = 3;

}  // namespace

void WaitFrames(DisplayContext& ctx, int n) {
  for (int frame = 0; frame < n; ++frame) {
    // The animations paint before the wait, so their cells are ready when
    // the frame is shown.
    for (const auto& step : ctx.frameSteps) step();
    StepLogoSweep(ctx);

    auto& screen = ctx.screen;
    int glow = -1;
    if (screen.GlowCycling) {
      if (screen.glowCounter >= kFramesPerGlowStep) {
        glow = kGlowTable[screen.glowStep];
        screen.glowStep = (screen.glowStep + 1) % static_cast<int>(kGlowTable.size());
        screen.glowCounter = 0;
      }
      screen.glowCounter += 1;
    }

    ctx.platform.WaitRetrace();
    // Inside the retrace the palette write lands at once.
    if (glow >= 0) SetPalette(ctx, display::kGlowRegister, glow);
  }
}

void ShowPages(DisplayContext& ctx, int shown, int drawing) {
  ctx.screen.pages.shown = shown;
  ctx.screen.pages.drawing = drawing;
  ctx.platform.Adapter().ShowPage(shown);
}

void FlipPages(DisplayContext& ctx) {
  auto& pages = ctx.screen.pages;
  std::swap(pages.shown, pages.drawing);
  ctx.platform.Adapter().ShowPage(pages.shown);
  // The old shown page leaves the screen at the next frame start; only then
  // may it be drawn into.
  WaitFrames(ctx, 1);
}

void FlipAndSyncAll(DisplayContext& ctx) {
  FlipPages(ctx);
  CopyCellSpan(ctx, 2000, At{1, 1}, display::kShownPage, At{1, 1}, display::kDrawingPage);
}

void SetPalette(DisplayContext& ctx, int reg, int value) {
  auto& adapter = ctx.platform.Adapter();
  adapter.SetPalette(reg, value);
  // The write ends with mode control 0 (no blinking) and the display back on.
  adapter.SetModeControl(0);
}

}  // namespace zantil
