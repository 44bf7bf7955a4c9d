/*
 * Resets the shared grid and repairs the wells on the two display pages by copying spans of cells.
 * Drawing goes to the hidden page, a flip shows it, and a sync copies the result back so that the
 * next drawing starts from the same picture.
 */
#include "play/wells.h"

#include "display/frame_clock.h"
#include "display/paint.h"
#include "play/drawing.h"
#include "play/play_context.h"

namespace zantil {
namespace {

constexpr int kInterior = 2 * WellWidth;  // cells across a well
constexpr int kInteriorLeft[3] = {0, BlueWellLeft + 2, RedWellLeft + 2};

int ScreenRow(int wellRow) { return wellRow + WellTop - 1; }

}  // namespace

void ClearWells(PlayContext& ctx, int mask) {
  // The grid is emptied whole whatever the mask, which limits only the wiping on screen.
  for (int r = 1; r <= WellHeight; ++r) {
    for (int c = 1; c <= WellWidth; ++c) {
      ctx.well.WellPiece[r][c] = -1;
      ctx.well.WellLink[r][c] = 0;
    }
  }
  for (int c = 1; c <= WellWidth; ++c) {
    ctx.well.WellPiece[WellHeight + 1][c] = 1;
    ctx.well.WellLink[WellHeight + 1][c] = 0;
  }
  // One pass for each page; the second flip brings back the page that was showing at the start.
  for (int pass = 0; pass < 2; ++pass) {
    const int savedMask = ctx.PlayerMask;
    // DrawWellRow has no mask parameter, so PlayerMask is lent to it and put back at once. The
    // empty row it draws is then copied over the others.
    ctx.PlayerMask = mask;
    DrawWellRow(ctx, 1, display::kDrawingPage);
    ctx.PlayerMask = savedMask;
    for (int r = -1; r <= WellHeight; ++r) {
      for (int well = 1; well <= 2; ++well) {
        if (!(mask & well)) continue;
        CopyCellSpan(ctx, kInterior, At{ScreenRow(1), kInteriorLeft[well]}, display::kDrawingPage,
                     At{ScreenRow(r), kInteriorLeft[well]}, display::kDrawingPage);
      }
    }
    FlipPages(ctx);
  }
}

void SyncWellRows(PlayContext& ctx, int mask, int firstRow, int count) {
  for (int r = firstRow; r < firstRow + count; ++r) {
    for (int well = 1; well <= 2; ++well) {
      if (!(mask & well)) continue;
      CopyCellSpan(ctx, kInterior, At{ScreenRow(r), kInteriorLeft[well]}, display::kShownPage,
                   At{ScreenRow(r), kInteriorLeft[well]}, display::kDrawingPage);
    }
  }
}

// The count includes the two rows above the well, so the last row copied is WellHeight - 2.
void SyncWells(PlayContext& ctx, int mask) { SyncWellRows(ctx, mask, -1, WellHeight); }

void FlipAndSyncWells(PlayContext& ctx, int mask) {
  // The flip must come first: syncing before it would overwrite the new drawing with the old
  // picture.
  FlipPages(ctx);
  SyncWells(ctx, mask);
}

void FlipAndSyncRows(PlayContext& ctx, int mask, int firstRow, int count) {
  FlipPages(ctx);
  SyncWellRows(ctx, mask, firstRow, count);
}

}  // namespace zantil
