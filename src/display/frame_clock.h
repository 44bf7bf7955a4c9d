// The frame clock and the page pair. Every wait of the game goes through
// WaitFrames, which also runs the frame steps that higher layers added, the
// logo sweep and the glow.
#pragma once

namespace zantil {
struct DisplayContext;

void WaitFrames(DisplayContext& ctx, int n);
void ShowPages(DisplayContext& ctx, int shown, int drawing);
void FlipPages(DisplayContext& ctx);
void FlipAndSyncAll(DisplayContext& ctx);
// Palette register write; takes effect from the next picture on.
void SetPalette(DisplayContext& ctx, int reg, int value);

}  // namespace zantil
