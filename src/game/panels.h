// The panels between the wells (round, rows left, rows cleared, scores), the
// lines-left badge beside the wells and the points awards with their figure.
#pragma once

#include <cstdint>

namespace zantil {
struct Context;

// mask: bit 0 BLUE, bit 1 RED (CurrentPlayer serves as such a mask).
void ShowScorePanel(Context& ctx, int mask);
void ShowLinesPanel(Context& ctx, int mask);
void ShowRoundPanel(Context& ctx);
// Paints the rows-left number and sets the badge up for LinesLeft.
void ShowLinesLeftPanel(Context& ctx);
// Lets a showing badge slide out; returns when it is gone.
void RetireIndicator(Context& ctx);
// Adds points to CurrentPlayer's score and starts the points figure that
// ends at (row, rightColumn), given in BLUE-well columns. style: -1 the
// fixed colours, else the catalogue piece whose colours the figure takes.
// Points are 32-bit: late round bonuses exceed 16 bits.
void AwardPoints(Context& ctx, std::int32_t points, int row, int rightColumn, int style);

}  // namespace zantil
