/*
 * Changes the picture a few cells at a time: a dissolve copies the drawing page onto the shown
 * page in shuffled order, and a cursor bar running across the logo uncovers it or covers it with
 * blocks. BuildDissolveOrder must run before Dissolve, as an order still all zeros would copy the
 * top left two cells over and over. The effects wait through WaitFrames, which also steps the logo
 * sweep, so the logo effects first make Tick negative to hold it.
 */
#include "display/transitions.h"

#include <string>
#include <utility>

#include "display/display_context.h"
#include "display/frame_clock.h"
#include "display/paint.h"
#include "platform/glyphs.h"

namespace zantil {
namespace {

constexpr int kUnits = 1000;  // units of two cells
constexpr int kUnitsPerFrame = 16;
constexpr int kWindow = 40;        // positions settled by one window
constexpr int kWindowReach = 120;  // positions a window draws from
constexpr char kCursor = static_cast<char>(glyph::LogoCursor);
constexpr char kBlock = static_cast<char>(glyph::FullBlock);

}  // namespace

void BuildDissolveOrder(DisplayContext& ctx) {
  auto& order = ctx.screen.DissolveOrder;
  for (int i = 0; i < kUnits; ++i) order[i] = (4000 / kUnits) * i;
  // Overlapping windows shuffle within bands that move down the screen.
  for (int w = 0; w <= kUnits - 81; w += kWindow) {
    for (int i = w; i < w + kWindow; ++i) {
      // With Random below 1, the last window, from 880, draws from positions up to 999; one from
      // 920 would reach 1039, past the end.
      const int j = w + static_cast<int>(ctx.platform.Random() * kWindowReach);
      std::swap(order[i], order[j]);
    }
  }
}

void Dissolve(DisplayContext& ctx) {
  const auto& order = ctx.screen.DissolveOrder;
  for (int k = 0; k < kUnits; ++k) {
    // Waiting before each group of 16 units makes 63 frames for the 1000 units, the last group
    // holding 8.
    if (k % kUnitsPerFrame == 0) WaitFrames(ctx, 1);
    const int from = ctx.screen.pages.drawing * platform::kPageBytes + order[k];
    const int to = ctx.screen.pages.shown * platform::kPageBytes + order[k];
    CopyCells(ctx, 2, from, to);
  }
}

void RevealLogo(DisplayContext& ctx) {
  auto& sweep = ctx.screen.logoSweep;
  sweep.Tick = -60;
  const std::string blanks(4, ' ');
  const std::string cursor(4, kCursor);
  for (int c = -1; c <= 19; ++c) {
    WaitFrames(ctx, 1);
    // With LeftColumn 32 the cursor enters at column 31 when c is -1, and the blanks at column 50
    // erase it when c is 19.
    const int column = sweep.LeftColumn + c - 1;
    if (c >= 1 && c <= 17)
      PaintTextDown(ctx, ctx.screen.LogoColumns[c], kWhite, kBlack, At{sweep.Row, column},
                    display::kBothPages);
    else if (c >= 0)
      PaintTextDown(ctx, blanks, kWhite, kBlack, At{sweep.Row, column}, display::kBothPages);
    // The cursor runs just right of what was drawn.
    if (c < 19)
      PaintTextDown(ctx, cursor, kWhite, kLightGrey, At{sweep.Row, column + 1},
                    display::kBothPages);
  }
  // The colour wave restarts from the left 60 frames after the cursor left.
  sweep.Tick = -60;
  sweep.Column = 1;
  sweep.ColourStep = 1;
}

void WipeLogo(DisplayContext& ctx) {
  auto& sweep = ctx.screen.logoSweep;
  sweep.Tick = -1000;
  const std::string cursor(4, kCursor);
  const std::string blocks(4, kBlock);
  for (int c = 19; c >= -1; --c) {
    WaitFrames(ctx, 1);
    if (c >= 0)
      PaintTextDown(ctx, cursor, kWhite, kLightGrey, At{sweep.Row, sweep.LeftColumn + c - 1},
                    display::kBothPages);
    // The blocks fill the column where the cursor stood one step before.
    if (c < 19)
      PaintTextDown(ctx, blocks, kWhite, kLightGrey, At{sweep.Row, sweep.LeftColumn + c},
                    display::kBothPages);
  }
}

}  // namespace zantil
