#include "display/animations.h"

#include <array>

#include "display/display_context.h"
#include "display/paint.h"

namespace zantil {
void StepLogoSweep(DisplayContext& ctx) {
  auto& sweep = ctx.screen.logoSweep;
  if (sweep.Tick == 0) {
    const int step = ((sweep.ColourStep - 1) % 7 + 7) % 7;
    // The title logo stands on the shown page only; the menu logo on both.
    const int mask = sweep.Row == 3 ? 1 : 3;
    PaintColourRunDown(ctx, 4, kLogoSweepColours[step], kBlack,
                       At{sweep.Row, sweep.LeftColumn + sweep.Column - 1}, mask);
    sweep.Column += 1;
    if (sweep.Column > 17) {
      sweep.Column = 1;
      sweep.ColourStep = sweep.ColourStep >= 7 ? 1 : sweep.ColourStep + 1;
    }
  }
  sweep.Tick += 1;
  if (sweep.Tick == 5) sweep.Tick = 0;
}

}  // namespace zantil
