#include "display/animations.h"

#include <array>
#include <string>

#include "display/paint.h"
#include "shell/context.h"

namespace zantil {
namespace {

constexpr char kBlock = static_cast<char>(219);

// Colour of a popup at countdown c, or -1 where the figure keeps its colour.
int PopupColour(const Context& ctx, const game::ScorePopup& popup) {
  const int c = popup.Countdown;
  if (popup.Style < 0) {
    switch (c) {
      case 60:
        return 12;
      case 58:
        return 6;
      case 56:
        return 14;
      case 54:
        return 15;
      case 6:
        return 14;
      case 4:
        return 6;
      case 2:
        return 12;
      case 0:
        return 7;
      default:
        return -1;
    }
  }
  const auto& piece = ctx.catalogue.PieceCatalogue[popup.Style % play::PieceCount];
  int colour = -1;
  switch (c) {
    case 60:
    case 4:
      colour = piece.foreground;
      break;
    case 56:
    case 8:
      colour = piece.background;
      break;
    case 52:
      colour = 0;
      break;
    case 0:
      return 7;
    default:
      return -1;
  }
  // Light colours would not stand out on the grey.
  if (colour == 10) return 2;
  if (colour == 11) return 3;
  if (colour == 14) return 6;
  return colour;
}

// Paints the first `glyphs` glyphs of both badge rows at column k and
// `blocks` grey blocks right after them.
void PaintBadge(Context& ctx, const game::LinesLeftIndicator& badge, int k, int glyphs,
                int blocks) {
  const std::string fill(static_cast<std::size_t>(blocks), kBlock);
  const std::string* rows[2] = {&badge.TopGlyphs, &badge.BottomGlyphs};
  for (int r = 0; r < 2; ++r) {
    PaintText(ctx, rows[r]->substr(0, static_cast<std::size_t>(glyphs)), 15, 0, badge.Row + r, k,
              3);
    PaintText(ctx, fill, 15, 7, badge.Row + r, k + glyphs, 3);
  }
}

int PulseColour(int cycle) {
  switch (cycle) {
    case 0:
      return 0;
    case 1:
    case 19:
      return 4;
    case 2:
    case 18:
      return 12;
    case 3:
    case 17:
      return 6;
    case 4:
    case 16:
      return 14;
    default:
      return 15;
  }
}

}  // namespace

void StepScorePopup(Context& ctx, int player) {
  const auto& popup = ctx.panels.popups[player];
  const int colour = PopupColour(ctx, popup);
  if (colour < 0) return;
  const int saved = ctx.CurrentPlayer;
  ctx.CurrentPlayer = player;
  // Background 7 throughout: the last step, 7 on 7, makes the figure vanish.
  PaintColourRunInPlayerWell(ctx, popup.Length, colour, 7, popup.Row, popup.Column, 3);
  ctx.CurrentPlayer = saved;
}

void StepLinesLeftIndicator(Context& ctx) {
  if (ctx.LinesLeft < 1 || ctx.LinesLeft > 5) return;
  auto& badge = ctx.panels.indicator;
  if (badge.FrameCount == 0) {
    // One step of the phase, painted in every well in play.
    std::array<int, 2> columns{};
    int wells = 0;
    if (ctx.PlayerMask & 1) columns[wells++] = badge.BlueColumn;
    if (ctx.PlayerMask & 2) columns[wells++] = badge.RedColumn;
    switch (badge.Phase) {
      case 0: {
        badge.Cycle = (badge.Cycle + 1) % 20;
        const int n = badge.Cycle - 4;
        if (n >= 1 && n <= 3) {
          for (int w = 0; w < wells; ++w) PaintBadge(ctx, badge, columns[w], n, 3 - n);
        } else {
          badge.Phase = 1;
          badge.Divider = 2 * ctx.LinesLeft - 1;
        }
        break;
      }
      case 1: {
        badge.Cycle = (badge.Cycle + 1) % 20;
        const int colour = PulseColour(badge.Cycle);
        for (int w = 0; w < wells; ++w) {
          PaintColourRun(ctx, 3, colour, 0, badge.Row, columns[w], 3);
          PaintColourRun(ctx, 3, colour, 0, badge.Row + 1, columns[w], 3);
        }
        break;
      }
      case 2: {
        badge.Cycle = (badge.Cycle + 1) % 20;
        const int n = 8 - badge.Cycle;
        if (n >= 1 && n <= 3) {
          for (int w = 0; w < wells; ++w) PaintBadge(ctx, badge, columns[w], n - 1, 4 - n);
        } else {
          badge.Phase = 3;
        }
        break;
      }
      default:
        break;
    }
  }
  badge.FrameCount += 1;
  if (badge.FrameCount > badge.Divider) badge.FrameCount = 0;
}

void StepLogoSweep(Context& ctx) {
  static constexpr std::array<int, 7> kSweepColours = {12, 6, 14, 10, 11, 9, 13};
  auto& sweep = ctx.screen.logoSweep;
  if (sweep.Tick == 0) {
    const int step = ((sweep.ColourStep - 1) % 7 + 7) % 7;
    // The title logo stands on the shown page only; the menu logo on both.
    const int mask = sweep.Row == 3 ? 1 : 3;
    PaintColourRunDown(ctx, 4, kSweepColours[step], 0, sweep.Row,
                       sweep.LeftColumn + sweep.Column - 1, mask);
    sweep.Column += 1;
    if (sweep.Column > 17) {
      sweep.Column = 1;
      sweep.ColourStep = sweep.ColourStep >= 7 ? 1 : sweep.ColourStep + 1;
    }
  }
  sweep.Tick += 1;
  if (sweep.Tick == 5) sweep.Tick = 0;
}

}  // namespace zantil
