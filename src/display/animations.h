// The logo sweep, which WaitFrames steps once per frame after the steps
// that higher layers added.
#pragma once

#include <array>

#include "display/paint.h"

namespace zantil {
struct DisplayContext;

// The colours the logo sweep runs through, one column after the other.
inline constexpr std::array<int, 7> kLogoSweepColours = {
    kLightRed, kBrown, kYellow, kLightGreen, kLightCyan, kLightBlue, kLightMagenta};

void StepLogoSweep(DisplayContext& ctx);

}  // namespace zantil
