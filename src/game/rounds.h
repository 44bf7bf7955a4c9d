// The rounds: goals, pre-placed blocks, introductions and speeds.
#pragma once

#include <string>

namespace zantil {
struct Context;

namespace game {
struct RoundState {
  // The key that ended the latest round introduction ("" when it ran its
  // full time); "/" skips the round.
  std::string IntroKey;
};
}  // namespace game

void PlayRound(Context& ctx);

}  // namespace zantil
