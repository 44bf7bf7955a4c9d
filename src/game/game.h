// One whole game, from its set-up to the game-over box.
#pragma once

namespace zantil {
struct Context;

void PlayGame(Context& ctx);

}  // namespace zantil
