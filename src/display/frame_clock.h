// The frame clock and the page pair. Every wait of the game goes through
// WaitFrames, which also steps the per-frame animations and the glow.
#pragma once

namespace zantil {
struct Context;

void WaitFrames(Context& ctx, int n);
void ShowPages(Context& ctx, int shown, int drawing);
void FlipPages(Context& ctx);
void FlipAndSyncAll(Context& ctx);
// Palette register write; takes effect from the next picture on.
void SetPalette(Context& ctx, int reg, int value);

}  // namespace zantil
