// Fit tests and the few direct changes of the Well grid.
#pragma once

namespace zantil {
struct PlayContext;

// TRUE when the placement lies within the walls and above the floor and
// covers only empty cells; rows above the Well are not tested.
bool PieceFits(const PlayContext& ctx, int piece, int frame, int row, int column);
// TRUE when the placement, taken as the current player's piece, shares no
// cell with the other player's falling piece; always TRUE with one player.
bool ClearOfOtherPiece(const PlayContext& ctx, int piece, int frame, int row, int column);
// Counts the full rows; with mark set also writes every row's flag (-1 or 0)
// into column 0 of WellPiece.
int MarkFullRows(PlayContext& ctx, bool mark);
// Writes the piece index into the Well cells the placement covers (the demo
// player's look-ahead; links stay as they are).
void StampPiece(PlayContext& ctx, int piece, int frame, int row, int column);

}  // namespace zantil
