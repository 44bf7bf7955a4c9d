// One whole game, from its set-up to the game-over box.
#pragma once

namespace zantil {
struct GameContext;

void PlayGame(GameContext& ctx);

}  // namespace zantil
