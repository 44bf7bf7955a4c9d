// The game layer's part of the world: the panels and their animations, the
// rounds and their completion. It serves as play's Scoreboard and adds the
// points figures and the lines-left badge to the steps of every frame.
#pragma once

#include <cstdint>

#include "game/completion.h"
#include "game/panel_types.h"
#include "game/rounds.h"
#include "play/play_context.h"

namespace zantil {

struct GameContext : virtual PlayContext, private play::Scoreboard {
  explicit GameContext(platform::Platform& p);

  game::PanelState panels;
  game::RoundState rounds;
  game::CompletionState completion;

 private:
  void Award(std::int32_t points, int row, int rightColumn, int style) override;
  void ShowLinesCleared(int wells) override;
  void ShowLinesLeft() override;
};

}  // namespace zantil
