// The three animations stepped once per frame by WaitFrames.
#pragma once

namespace zantil {
struct Context;

void StepScorePopup(Context& ctx, int player);
void StepLinesLeftIndicator(Context& ctx);
void StepLogoSweep(Context& ctx);

}  // namespace zantil
