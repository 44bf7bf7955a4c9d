#include "game/panels.h"

#include <string>
#include <utility>

#include "display/animations.h"
#include "display/big_text.h"
#include "display/frame_clock.h"
#include "display/paint.h"
#include "shell/context.h"

namespace zantil {
namespace {

constexpr int kBoth = display::kBothPages;
constexpr int kGrey = 7;
constexpr int kLabel = 15;
constexpr int kFigure = 11;
constexpr int kBlue = 9;
constexpr int kRed = 12;

// " n " in big digits; a number of two digits starts one column further left.
void PaintPanelNumber(Context& ctx, int value, int row) {
  const int column = value >= 10 ? 37 : 38;
  std::string text(1, ' ');
  text.append(NumberText(static_cast<float>(value))).append(1, ' ');
  PaintBigText(ctx, text, kFigure, kGrey, row, column, kBoth);
}

}  // namespace

void ShowScorePanel(Context& ctx, int mask) {
  if ((mask & 1) && ctx.RoundNumber == ctx.StartRound && ctx.Score[1] == 0 && ctx.Score[2] == 0) {
    PaintBigText(ctx, "SCORE", kLabel, kGrey, 22, 41, kBoth);
    const std::string blanks(13, ' ');
    PaintText(ctx, blanks, kLabel, kGrey, 23, 38, kBoth);
    PaintText(ctx, blanks, kLabel, kGrey, 24, 38, kBoth);
  }
  for (int p = 1; p <= 2; ++p) {
    if (!(mask & p)) continue;
    const std::string text = BigNumber(ctx.Score[p]);
    PaintText(ctx, text, p == 1 ? kBlue : kRed, kGrey, 22 + p, 51 - static_cast<int>(text.size()),
              kBoth);
  }
}

void ShowLinesPanel(Context& ctx, int mask) {
  if (ctx.LinesCleared[1] == 0 && ctx.LinesCleared[2] == 0) {
    PaintBigText(ctx, "LINES", kLabel, kGrey, 22, 30, kBoth);
    PaintBigText(ctx, "     ", kLabel, kGrey, 23, 30, kBoth);
    PaintBigText(ctx, "     ", kLabel, kGrey, 24, 30, kBoth);
  }
  for (int p = 1; p <= 2; ++p) {
    if (!(mask & p)) continue;
    PaintText(ctx, BigNumber(static_cast<float>(ctx.LinesCleared[p])), p == 1 ? kBlue : kRed, kGrey,
              22 + p, 30, kBoth);
  }
}

void ShowRoundPanel(Context& ctx) {
  if (ctx.RoundNumber == ctx.StartRound) PaintBigText(ctx, "ROUND", kLabel, kGrey, 15, 36, kBoth);
  PaintPanelNumber(ctx, ctx.RoundNumber, 16);
}

void ShowLinesLeftPanel(Context& ctx) {
  const int shown = ctx.LinesLeft < 0 ? 0 : ctx.LinesLeft;
  if (ctx.RoundNumber == ctx.StartRound && ctx.LinesLeft == ctx.LinesGoal) {
    PaintBigText(ctx, "LINES", kLabel, kGrey, 19, 32, kBoth);
    PaintBigText(ctx, "LEFT", kLabel, kGrey, 19, 42, kBoth);
  }
  PaintPanelNumber(ctx, shown, 20);
  game::PanelState& panels = ctx.panels;
  game::LinesLeftIndicator& badge = panels.indicator;
  if (panels.IndicatorValue != ctx.LinesLeft) {
    RetireIndicator(ctx);
    if (ctx.LinesLeft >= 1 && ctx.LinesLeft <= 5) {
      const int g = 5 - ctx.LinesLeft;
      badge.TopGlyphs.clear();
      badge.BottomGlyphs.clear();
      for (int k = 0; k < 3; ++k) {
        badge.TopGlyphs.push_back(static_cast<char>(64 + 3 * g + k));
        badge.BottomGlyphs.push_back(static_cast<char>(96 + 3 * g + k));
      }
      badge.Row = (WellHeight / 5) * g + WellTop + 2;
      badge.BlueColumn = BlueWellLeft - 3;                // just outside the frame
      badge.RedColumn = RedWellLeft + 2 * WellWidth + 4;  // likewise on the right
      badge.Phase = 0;
      badge.Divider = 5;
    } else {
      badge.TopGlyphs.clear();
      badge.BottomGlyphs.clear();
      badge.Row = 1;
      badge.BlueColumn = 1;
      badge.RedColumn = 1;
      badge.Phase = 3;
    }
  }
  badge.Cycle = 4;
  badge.FrameCount = 0;
  panels.IndicatorValue = ctx.LinesLeft;
}

void RetireIndicator(Context& ctx) {
  game::PanelState& panels = ctx.panels;
  game::LinesLeftIndicator& badge = panels.indicator;
  if (panels.IndicatorValue < 1 || panels.IndicatorValue > 5) return;
  // An idle badge has nothing to hide, and its counters would never reach
  // the pulse's white phase.
  if (badge.Phase == 3) return;
  // The badge's step reads LinesLeft: let it animate the figure on screen.
  std::swap(ctx.LinesLeft, panels.IndicatorValue);
  badge.Divider = 1;
  do {
    WaitFrames(ctx, 1);
  } while (badge.Cycle < 5 || badge.Cycle > 15);
  badge.Divider = 3;
  badge.Cycle = 4;
  badge.Phase = 2;
  do {
    WaitFrames(ctx, 1);
  } while (badge.Phase != 3);
  std::swap(ctx.LinesLeft, panels.IndicatorValue);
}

void AwardPoints(Context& ctx, std::int32_t points, int row, int rightColumn, int style) {
  const int p = ctx.CurrentPlayer;
  game::ScorePopup& popup = ctx.panels.popups[p];
  if (popup.Countdown >= 0 && ctx.Score[p] != 0) {
    // A figure still on screen takes its final colour before the new one.
    popup.Countdown = 0;
    StepScorePopup(ctx, p);
  }
  ctx.panels.LastAward[p] = points;
  ctx.Score[p] = ctx.Score[p] + static_cast<float>(points);
  ShowScorePanel(ctx, p);
  popup.Text = BigNumber(static_cast<float>(points));
  popup.Countdown = 60;
  popup.Style = style;
  popup.Length = static_cast<int>(popup.Text.size());
  popup.Row = row;
  popup.Column = rightColumn - popup.Length + 1;
  PaintTextInPlayerWell(ctx, popup.Text, 7, 7, popup.Row, popup.Column, kBoth);
}

}  // namespace zantil
