// Drawing the Well and the pieces into the text pages. `pages` is a page
// mask (bit 0 shown, bit 1 drawing; shown first); within a page the BLUE
// well is drawn before the RED one, each only when PlayerMask holds it.
#pragma once

namespace zantil {
struct PlayContext;

void DrawWellCell(PlayContext& ctx, int row, int column, int pages);
void DrawWellRow(PlayContext& ctx, int row, int pages);
// Draws a placement for CurrentPlayer (own colours in the own well, dark
// grey in the other) and records it as that player's shown placement.
void DrawPiece(PlayContext& ctx, int piece, int frame, int row, int column, int pages);
// Paints over a placement: black inside the Well's columns, light grey
// blocks beside it (previews).
void ErasePiece(PlayContext& ctx, int piece, int frame, int row, int column, int pages);
// Turns CurrentPlayer's shown placement into Well blocks, on screen and in
// WellPiece and WellLink.
void LockPiece(PlayContext& ctx);
// Shows every player's falling piece at its placement with one page flip.
void RefreshFallingPieces(PlayContext& ctx);
void DrawOtherPiece(PlayContext& ctx, int pages);
void EraseOtherPiece(PlayContext& ctx, int pages);

}  // namespace zantil
