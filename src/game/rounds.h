// The rounds: goals, pre-placed blocks, introductions and speeds.
#pragma once

namespace zantil {
struct Context;

namespace game {
struct RoundState {
  // Fields of the round logic go here.
  int placeholder = 0;
};
}  // namespace game

void PlayRound(Context& ctx);

}  // namespace zantil
