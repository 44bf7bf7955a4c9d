// The end of a completed round and its low-puzzle bonus.
#pragma once

#include <array>

namespace zantil {
struct GameContext;

namespace game {
struct CompletionState {
  std::array<int, 3> RoundBonus{};  // [1] BLUE, [2] RED
};
}  // namespace game

void RoundCompletion(GameContext& ctx);

}  // namespace zantil
