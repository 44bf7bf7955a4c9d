#include "play/demo.h"

#include <algorithm>
#include <cstdlib>

#include "play/play_context.h"
#include "play/well.h"

namespace zantil {
namespace {

// Below every real rating: a candidate must beat it to replace the
// present column.
constexpr int kNoScore = -10000;
// How far a slide may carry the frame column past the walls.
constexpr int kSlideReach = 3;

// The floor row counts as occupied; anything further down (only reached by a
// placement that does not fit) is taken as solid too.
bool Occupied(const PlayContext& ctx, int row, int column) {
  return row > WellHeight + 1 || ctx.well.WellPiece[row][column] >= 0;
}

// The row at which the frame comes to rest when dropped straight down from
// above the Well at this column.
int RestingRow(const PlayContext& ctx, const play::PieceDef& def, int frame, int column) {
  int rest = WellHeight + 1;
  for (int j = def.leftColumn[frame]; j <= def.rightColumn[frame]; ++j) {
    const int bottom = def.columnBottom[frame][j];
    if (bottom < 0) continue;
    rest = std::min(rest, ctx.well.ColumnTop[column + j] - bottom);
  }
  return rest;
}

// Tries sliding the frame sideways at its resting row, one column at a time
// in the direction step, while each column fits and beats the score by more
// than the one point per column the slide costs.
void TrySlides(PlayContext& ctx, int piece, int frame, int row, int column, int step, int& score,
               int& slide) {
  const int limit = step < 0 ? -kSlideReach : WellWidth + kSlideReach;
  for (int s = column + step; step < 0 ? s >= limit : s <= limit; s += step) {
    if (!PieceFits(ctx, piece, frame, row, s)) return;
    const int v = RatePlacement(ctx, piece, frame, row, s) - std::abs(column - s);
    if (v <= score) return;
    score = v;
    slide = s;
  }
}

// Removes the rows MarkFullRows flagged, from the top down: the rows above
// each move down one and row 1 becomes empty. The flags end up cleared.
void RemoveMarkedRows(PlayContext& ctx) {
  play::WellGrid& cells = ctx.well.WellPiece;
  for (int r = 1; r <= WellHeight; ++r) {
    if (cells[r][0] == 0) continue;
    cells[r][0] = 0;
    for (int rr = r; rr >= 2; --rr) {
      for (int c = 1; c <= WellWidth; ++c) cells[rr][c] = cells[rr - 1][c];
    }
    for (int c = 1; c <= WellWidth; ++c) cells[1][c] = -1;
  }
}

// Puts the piece down for real, clears what it completes and returns the
// best straight-drop score the next piece reaches there; the Well and its
// measurements are put back exactly as they were.
int LookAhead(PlayContext& ctx, int piece, int frame, int row, int column, int next,
              int presentColumn) {
  play::WellState& well = ctx.well;
  well.WellSave = well.WellPiece;
  well.RowFillSave = well.RowFill;
  well.ColumnTopSave = well.ColumnTop;
  StampPiece(ctx, piece, frame, row, column);
  if (MarkFullRows(ctx, true) > 0) RemoveMarkedRows(ctx);
  const int total = PlanPlacement(ctx, next, -1, presentColumn).score;
  well.WellPiece = well.WellSave;
  well.RowFill = well.RowFillSave;
  well.ColumnTop = well.ColumnTopSave;
  return total;
}

}  // namespace

void MeasureWell(PlayContext& ctx) {
  play::WellState& well = ctx.well;
  for (int c = 1; c <= WellWidth; ++c) {
    int top = 0;
    while (top < WellHeight && well.WellPiece[top + 1][c] < 0) ++top;
    well.ColumnTop[c] = top;
  }
  for (int r = 1; r <= WellHeight; ++r) {
    int fill = 0;
    for (int c = 1; c <= WellWidth; ++c) fill += well.WellPiece[r][c] >= 0 ? 1 : 0;
    well.RowFill[r] = fill;
  }
}

void FillColumnLimits(PlayContext& ctx) {
  for (int p = 0; p < play::PieceCount; ++p) {
    const play::PieceDef& def = ctx.catalogue.PieceCatalogue[p];
    for (int f = 0; f < 4; ++f) {
      ctx.LeftmostColumn[p][f] = 1 - def.leftColumn[f];
      ctx.RightmostColumn[p][f] = WellWidth - def.rightColumn[f];
    }
  }
}

int RatePlacement(PlayContext& ctx, int piece, int frame, int row, int column) {
  const play::PieceDef& def = ctx.catalogue.PieceCatalogue[piece];
  const auto& grid = def.grid[frame];
  int rating = 0;
  for (int i = def.topRow[frame] - 1; i <= def.bottomRow[frame] + 1; ++i) {
    const int r = row + i;
    if (r < 1 || r > WellHeight + 1) continue;
    int cells = 0;
    for (int j = def.leftColumn[frame] - 1; j <= def.rightColumn[frame] + 1; ++j) {
      const int c = column + j;
      const int v = grid[i][j];
      if (v > 0) {
        ++cells;
        continue;
      }
      if (v == 0 || c < 1 || c > WellWidth) continue;
      const int halo = -v;
      const int weight = halo * ctx.RowWeight[r] / 8;
      if (Occupied(ctx, r, c)) {
        rating += weight;  // contact
      } else if (halo & 4) {
        // The piece covers this empty cell: a hole one or two cells deep.
        if (Occupied(ctx, r + 1, c)) {
          rating -= weight;
        } else if (Occupied(ctx, r + 2, c)) {
          rating -= weight / 2;
        }
      }
    }
    if (r <= WellHeight && ctx.well.RowFill[r] + cells == WellWidth) {
      rating += 8 * ctx.RowWeight[r];
    }
  }
  return rating;
}

play::Placement PlanPlacement(PlayContext& ctx, int piece, int next, int column) {
  MeasureWell(ctx);
  play::Placement best{0, column, column, kNoScore};
  const play::PieceDef& def = ctx.catalogue.PieceCatalogue[piece];
  for (int f = 0; f < def.rotations; ++f) {
    for (int col = ctx.LeftmostColumn[piece][f]; col <= ctx.RightmostColumn[piece][f]; ++col) {
      const int rest = RestingRow(ctx, def, f, col);
      int score = RatePlacement(ctx, piece, f, rest, col);
      int slide = col;
      if (next >= 0) {
        TrySlides(ctx, piece, f, rest, col, -1, score, slide);
        TrySlides(ctx, piece, f, rest, col, +1, score, slide);
        // Past the deadline the placement's own rating stands in for the
        // next piece's.
        const int total = ctx.platform.Clock() < ctx.demo.deadline
                              ? LookAhead(ctx, piece, f, rest, slide, next, column)
                              : score;
        score += total;
      }
      if (score > best.score) best = {f, col, slide, score};
    }
  }
  return best;
}

}  // namespace zantil
