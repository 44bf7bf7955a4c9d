/*
 * Links play to the panels by registering this object as scoreboard and StepPanels as a frame
 * step.
 */
#include "game/game_context.h"

#include "game/panels.h"

namespace zantil {

GameContext::GameContext(platform::Platform& p) : PlayContext(p) {
  scoreboard = this;
  // The step captures this, so the context must outlive it.
  frameSteps.push_back([this] { StepPanels(*this); });
}

void GameContext::Award(std::int32_t points, int row, int rightColumn, int style) {
  AwardPoints(*this, points, row, rightColumn, style);
}

void GameContext::ShowLinesCleared(int wells) { ShowLinesPanel(*this, wells); }

void GameContext::ShowLinesLeft() { ShowLinesLeftPanel(*this); }

}  // namespace zantil
