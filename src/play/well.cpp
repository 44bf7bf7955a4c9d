/*
 * Answers where a piece may lie and which rows are full, from the settled blocks in WellPiece and
 * the other player's falling piece. PieceFits and ClearOfOtherPiece are separate tests because a
 * falling piece is not in the grid; a placement must pass both to be free. Any value of 0 or more
 * counts as a block.
 */
#include "play/well.h"

#include <algorithm>

#include "play/play_context.h"

namespace zantil {

bool PieceFits(const PlayContext& ctx, int piece, int frame, int row, int column) {
  const play::PieceDef& def = ctx.catalogue.PieceCatalogue[piece];
  const int t = def.topRow[frame];
  const int b = def.bottomRow[frame];
  const int l = def.leftColumn[frame];
  const int r = def.rightColumn[frame];
  // This comes before the grid is read: it keeps the indexes in range and keeps column 0, which
  // holds row flags, from being taken for a block.
  if (column + r > WellWidth || column + l < 1 || row + b > WellHeight) return false;
  for (int i = t; i <= b; ++i) {
    if (row + i < 1) continue;
    for (int j = l; j <= r; ++j) {
      if (def.grid[frame][i][j] > 0 && ctx.well.WellPiece[row + i][column + j] >= 0) {
        return false;
      }
    }
  }
  return true;
}

bool ClearOfOtherPiece(const PlayContext& ctx, int piece, int frame, int row, int column) {
  if (ctx.PlayerCount == 1) return true;
  const play::PlayerPiece& other = ctx.players[3 - ctx.CurrentPlayer];
  const play::PieceDef& a = ctx.catalogue.PieceCatalogue[piece];
  const play::PieceDef& b = ctx.catalogue.PieceCatalogue[other.Piece];
  const int f2 = other.Frame;
  const int dr = other.Row - row;
  const int dc = other.Column - column;
  // The two bounding boxes are intersected in this piece's own grid coordinates. With row 5 and
  // the other piece at row 7, dr is 2, so row i here meets row i - 2 there. Boxes that do not meet
  // leave an empty range and the result is true.
  const int top = std::max(a.topRow[frame], b.topRow[f2] + dr);
  const int bottom = std::min(a.bottomRow[frame], b.bottomRow[f2] + dr);
  const int left = std::max(a.leftColumn[frame], b.leftColumn[f2] + dc);
  const int right = std::min(a.rightColumn[frame], b.rightColumn[f2] + dc);
  for (int i = top; i <= bottom; ++i) {
    for (int j = left; j <= right; ++j) {
      if (a.grid[frame][i][j] > 0 && b.grid[f2][i - dr][j - dc] > 0) return false;
    }
  }
  return true;
}

int MarkFullRows(PlayContext& ctx, bool mark) {
  int count = 0;
  for (int r = 1; r <= WellHeight; ++r) {
    // Scans leftwards for an empty cell; c reaches 0 only when the row has none.
    int c = WellWidth;
    while (c >= 1 && ctx.well.WellPiece[r][c] >= 0) --c;
    const bool full = c < 1;
    if (mark) ctx.well.WellPiece[r][0] = full ? -1 : 0;
    if (full) ++count;
  }
  return count;
}

void StampPiece(PlayContext& ctx, int piece, int frame, int row, int column) {
  const play::PieceDef& def = ctx.catalogue.PieceCatalogue[piece];
  for (int i = def.topRow[frame]; i <= def.bottomRow[frame]; ++i) {
    // Blocks above the Well are dropped. Walls and floor are not checked here, so the placement
    // has to have passed PieceFits.
    if (row + i < 1) continue;
    for (int j = def.leftColumn[frame]; j <= def.rightColumn[frame]; ++j) {
      if (def.grid[frame][i][j] > 0) ctx.well.WellPiece[row + i][column + j] = piece;
    }
  }
}

}  // namespace zantil
