// The rounds: goals, pre-placed blocks, introductions and speeds.
#pragma once

#include <string>

namespace zantil {
struct GameContext;

namespace game {
struct RoundState {
  // The key that ended the latest round introduction ("" when it ran its
  // full time); "/" skips the round.
  std::string IntroKey;
};
}  // namespace game

void PlayRound(GameContext& ctx);

}  // namespace zantil
