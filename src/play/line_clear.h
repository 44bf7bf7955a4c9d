// Removing full rows: award, caption, sound, flicker and collapse.
#pragma once

namespace zantil {
struct PlayContext;

// Removes the full rows of the Well for CurrentPlayer, whose piece has just
// locked, and returns how many there were (0..4).
int ClearFullRows(PlayContext& ctx);
// Closes the given sides (1 bottom, 2 right, 4 top, 8 left) of every block
// of a Well row and redraws it on both pages; rows outside the Well are
// left alone.
void RelinkRow(PlayContext& ctx, int row, int sides);

}  // namespace zantil
