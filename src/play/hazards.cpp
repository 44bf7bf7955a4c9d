#include "play/hazards.h"

#include <initializer_list>
#include <string>

#include "display/paint.h"
#include "display/screen_state.h"
#include "play/drawing.h"
#include "play/play_context.h"
#include "play/well.h"

namespace zantil {
namespace {

constexpr int kLastBlockRound = 9;  // random blocks up to here, advancing lines after
constexpr int kLeastSpacing = 75;

int RandomBelow(PlayContext& ctx, int n) {
  return static_cast<int>(ctx.platform.Random() * static_cast<float>(n));
}

// Fall steps until the hazard after the next: base + 0..49.
int Spacing(PlayContext& ctx, int base) {
  return static_cast<int>(50.0f * ctx.platform.Random() + static_cast<float>(base));
}

void PlayNotes(PlayContext& ctx, std::initializer_list<int> notes) {
  ctx.platform.PlayMusic("MBMLT255L64");
  for (int note : notes) ctx.platform.PlayMusic("N" + std::to_string(note));
}

// Both falling pieces still fit where they are, one row lower when `drop`.
bool FallingPiecesFit(const PlayContext& ctx, int drop) {
  for (int p = 1; p <= ctx.PlayerCount; ++p) {
    const play::PlayerPiece& pp = ctx.players[p];
    if (!PieceFits(ctx, pp.Piece, pp.Frame, pp.Row + drop, pp.Column)) return false;
  }
  return true;
}

int EmptyCells(const PlayContext& ctx, int row) {
  int empty = 0;
  for (int c = 1; c <= WellWidth; ++c) empty += ctx.well.WellPiece[row][c] < 0;
  return empty;
}

}  // namespace

void ResetHazards(PlayContext& ctx) {
  ctx.hazards.HazardSteps = 0;
  ctx.hazards.HazardDue = Spacing(ctx, 100);
}

void HazardStep(PlayContext& ctx) {
  play::HazardState& h = ctx.hazards;
  h.HazardSteps += 1;
  if (h.HazardSteps != h.HazardDue) return;
  const bool blocks = ctx.RoundNumber <= kLastBlockRound;
  const bool ok = blocks ? DropRandomBlock(ctx) : AdvanceLine(ctx);
  if (!ok) {
    // Tried again at the next fall step.
    h.HazardSteps -= 1;
    return;
  }
  h.HazardSteps = 0;
  h.HazardDue = blocks ? Spacing(ctx, 75 + (9 - ctx.RoundNumber) * 25)
                       : Spacing(ctx, 100 + (12 - ctx.RoundNumber) * 25);
  if (h.HazardDue < kLeastSpacing) h.HazardDue = kLeastSpacing;
}

bool DropRandomBlock(PlayContext& ctx) {
  auto& piece = ctx.well.WellPiece;
  auto& link = ctx.well.WellLink;
  const int start = 1 + RandomBelow(ctx, WellWidth);
  for (int k = 0; k < WellWidth; ++k) {
    int c = start + k;
    if (c > WellWidth) c -= WellWidth;
    for (int r = WellHeight; r >= 1; --r) {
      // On top of a block, in a row it cannot complete.
      if (piece[r][c] >= 0 || piece[r + 1][c] < 0 || EmptyCells(ctx, r) < 2) continue;
      piece[r][c] = play::RandomBlock;
      link[r][c] = 1;
      if (FallingPiecesFit(ctx, 0)) {
        if (ctx.SoundOn) {
          PlayNotes(ctx, {52, 64, 47, 59, 42, 54, 37, 49, 32, 44, 27, 39, 22, 34});
        }
        DrawWellCell(ctx, r, c, display::kBothPages);
        return true;
      }
      piece[r][c] = -1;
      link[r][c] = 0;
    }
  }
  return false;
}

bool AdvanceLine(PlayContext& ctx) {
  // The falling pieces keep their rows while the stack moves up under them.
  if (!FallingPiecesFit(ctx, 1)) return false;
  if (ctx.SoundOn) PlayNotes(ctx, {0, 15, 30, 15, 30, 45, 30, 45, 60, 45, 60, 75});

  auto& piece = ctx.well.WellPiece;
  auto& link = ctx.well.WellLink;
  for (int r = 1; r <= WellHeight - 1; ++r) {
    for (int c = 1; c <= WellWidth; ++c) {
      piece[r][c] = piece[r + 1][c];
      link[r][c] = link[r + 1][c];
    }
  }
  for (int c = 1; c <= WellWidth; ++c) {
    piece[WellHeight][c] = ctx.catalogue.FillerPieces[RandomBelow(ctx, 8)];
    link[WellHeight][c] = 1;
  }
  const int gaps = 2 + RandomBelow(ctx, 2);
  for (int g = 0; g < gaps; ++g) {
    int c;
    do {
      c = 1 + RandomBelow(ctx, WellWidth);
    } while (piece[WellHeight][c] < 0);
    piece[WellHeight][c] = -1;
    link[WellHeight][c] = 0;
  }

  // Each page in turn: the well pictures move up a row, the new bottom row
  // is drawn, and a flip shows it.
  for (int pass = 0; pass < 2; ++pass) {
    for (int r = 1; r <= WellHeight - 1; ++r) {
      for (int left : {BlueWellLeft, RedWellLeft}) {
        CopyCellSpan(ctx, 2 * WellWidth, At{WellTop + r, left + 2}, display::kDrawingPage,
                     At{WellTop + r - 1, left + 2}, display::kDrawingPage);
      }
    }
    DrawWellRow(ctx, WellHeight, display::kDrawingPage);
    RefreshFallingPieces(ctx);
  }
  return true;
}

}  // namespace zantil
