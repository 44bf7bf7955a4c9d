// The logo sweep, which WaitFrames steps once per frame after the steps
// that higher layers added.
#pragma once

namespace zantil {
struct DisplayContext;

void StepLogoSweep(DisplayContext& ctx);

}  // namespace zantil
