// The panels between the wells (round, rows left, rows cleared, scores), the
// lines-left badge beside the wells and the points awards with their figure;
// the figures and the badge move on in a step of every frame.
#pragma once

#include <cstdint>

namespace zantil {
struct GameContext;

// mask: bit 0 BLUE, bit 1 RED (CurrentPlayer serves as such a mask).
void ShowScorePanel(GameContext& ctx, int mask);
void ShowLinesPanel(GameContext& ctx, int mask);
void ShowRoundPanel(GameContext& ctx);
// Paints the rows-left number and sets the badge up for LinesLeft.
void ShowLinesLeftPanel(GameContext& ctx);
// Lets a showing badge slide out; returns when it is gone.
void RetireIndicator(GameContext& ctx);
// The points figures and the badge, one frame on (a step of every frame).
void StepPanels(GameContext& ctx);
void StepScorePopup(GameContext& ctx, int player);
void StepLinesLeftIndicator(GameContext& ctx);

// Adds points to CurrentPlayer's score and starts the points figure that
// ends at (row, rightColumn), given in BLUE-well columns. style: -1 the
// fixed colours, else the catalogue piece whose colours the figure takes.
// Points are 32-bit: late round bonuses exceed 16 bits.
void AwardPoints(GameContext& ctx, std::int32_t points, int row, int rightColumn, int style);

}  // namespace zantil
