/*
 * Paints the score, lines, round and lines-left figures and animates the points figures and the
 * lines-left badge. The panel figures are painted at once on both pages, while AwardPoints and
 * ShowLinesLeftPanel also set up records that StepPanels advances frame by frame. RetireIndicator
 * waits for those steps to hide the badge, so StepPanels must be among the frame steps before it
 * is called.
 */
#include "game/panels.h"

#include <string>
#include <utility>

#include "display/big_text.h"
#include "display/frame_clock.h"
#include "display/paint.h"
#include "game/game_context.h"
#include "platform/glyphs.h"

namespace zantil {
namespace {

constexpr int kBoth = display::kBothPages;
constexpr int kLabel = kWhite;
constexpr int kFigure = kLightCyan;
constexpr char kBlock = static_cast<char>(glyph::FullBlock);

// The colour of a player's figures.
int PlayerColour(int player) { return player == kBluePlayer ? kLightBlue : kLightRed; }

// " n " in big digits; a number of two digits starts one column further left.
void PaintPanelNumber(GameContext& ctx, int value, int row) {
  const int column = value >= 10 ? 37 : 38;
  std::string text(1, ' ');
  text.append(NumberText(static_cast<float>(value))).append(1, ' ');
  PaintBigText(ctx, text, kFigure, kLightGrey, At{row, column}, kBoth);
}

// Colour of a popup at countdown c, or -1 where the figure keeps its colour.
int PopupColour(const GameContext& ctx, const game::ScorePopup& popup) {
  const int c = popup.Countdown;
  // Colours change only at the listed countdowns and hold in between: the fixed style turns white
  // at 54 and stays so until 6.
  if (popup.Style < 0) {
    switch (c) {
      case 60:
        return kLightRed;
      case 58:
        return kBrown;
      case 56:
        return kYellow;
      case 54:
        return kWhite;
      case 6:
        return kYellow;
      case 4:
        return kBrown;
      case 2:
        return kLightRed;
      case 0:
        return kLightGrey;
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
      colour = kBlack;
      break;
    case 0:
      return kLightGrey;
    default:
      return -1;
  }
  // Light colours would not stand out on the grey.
  if (colour == kLightGreen) return kGreen;
  if (colour == kLightCyan) return kCyan;
  if (colour == kYellow) return kBrown;
  return colour;
}

// Paints the first `glyphs` glyphs of both badge rows at column k and
// `blocks` grey blocks right after them.
void PaintBadge(GameContext& ctx, const game::LinesLeftIndicator& badge, int k, int glyphs,
                int blocks) {
  // Callers pass counts that add up to three, so the badge keeps its width while glyphs replace
  // blocks or the reverse.
  const std::string fill(static_cast<std::size_t>(blocks), kBlock);
  const std::string* rows[2] = {&badge.TopGlyphs, &badge.BottomGlyphs};
  for (int r = 0; r < 2; ++r) {
    PaintText(ctx, rows[r]->substr(0, static_cast<std::size_t>(glyphs)), kWhite, kBlack,
              At{badge.Row + r, k}, kBoth);
    PaintText(ctx, fill, kWhite, kLightGrey, At{badge.Row + r, k + glyphs}, kBoth);
  }
}

// Cycles 5 to 15 fall to the default, so the badge is white for eleven of its twenty steps.
int PulseColour(int cycle) {
  switch (cycle) {
    case 0:
      return kBlack;
    case 1:
    case 19:
      return kRed;
    case 2:
    case 18:
      return kLightRed;
    case 3:
    case 17:
      return kBrown;
    case 4:
    case 16:
      return kYellow;
    default:
      return kWhite;
  }
}

}  // namespace

void StepScorePopup(GameContext& ctx, int player) {
  const auto& popup = ctx.panels.popups[player];
  const int colour = PopupColour(ctx, popup);
  if (colour < 0) return;
  // Light grey behind throughout: the last step, grey on grey, makes the
  // figure vanish.
  PaintColourRunInWell(ctx, player, popup.Length, colour, kLightGrey, At{popup.Row, popup.Column},
                       kBoth);
}

void StepLinesLeftIndicator(GameContext& ctx) {
  // Outside 1 to 5 the badge's counters stand still, which is why RetireIndicator swaps the values
  // before it waits.
  if (ctx.LinesLeft < 1 || ctx.LinesLeft > 5) return;
  auto& badge = ctx.panels.indicator;
  if (badge.FrameCount == 0) {
    // One step of the phase, painted in every well in play.
    std::array<int, 2> columns{};
    int wells = 0;
    if (ctx.PlayerMask & kBlueWell) columns[wells++] = badge.BlueColumn;
    if (ctx.PlayerMask & kRedWell) columns[wells++] = badge.RedColumn;
    switch (badge.Phase) {
      case 0: {
        badge.Cycle = (badge.Cycle + 1) % 20;
        // Cycle starts at 4, so steps 5, 6 and 7 show one, two and three glyphs and step 8 moves
        // on to the pulse.
        const int n = badge.Cycle - 4;
        if (n >= 1 && n <= 3) {
          for (int w = 0; w < wells; ++w) PaintBadge(ctx, badge, columns[w], n, 3 - n);
        } else {
          badge.Phase = 1;
          // The pulse quickens as lines run out: five left gives 9, or ten frames a step; one left
          // gives 1, or two frames.
          badge.Divider = 2 * ctx.LinesLeft - 1;
        }
        break;
      }
      case 1: {
        badge.Cycle = (badge.Cycle + 1) % 20;
        const int colour = PulseColour(badge.Cycle);
        for (int w = 0; w < wells; ++w) {
          PaintColourRun(ctx, 3, colour, kBlack, At{badge.Row, columns[w]}, kBoth);
          PaintColourRun(ctx, 3, colour, kBlack, At{badge.Row + 1, columns[w]}, kBoth);
        }
        break;
      }
      case 2: {
        badge.Cycle = (badge.Cycle + 1) % 20;
        // Starting from 4 again, steps 5, 6 and 7 leave two, one and no glyphs, and step 8 makes
        // the badge idle.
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
  // A step lasts Divider + 1 frames. Testing for greater, not equal, lets a smaller Divider set in
  // mid-count end the count at the next frame.
  if (badge.FrameCount > badge.Divider) badge.FrameCount = 0;
}

void StepPanels(GameContext& ctx) {
  for (int p = 1; p <= ctx.PlayerCount; ++p) {
    auto& popup = ctx.panels.popups[p];
    // From 60 down to 0 a popup gets 61 steps, then idles at -1.
    if (popup.Countdown >= 0) {
      StepScorePopup(ctx, p);
      popup.Countdown -= 1;
    }
  }
  StepLinesLeftIndicator(ctx);
}

void ShowScorePanel(GameContext& ctx, int mask) {
  // At the start of a game the blanks wipe the last game's figures, since a number paints only its
  // own cells.
  if ((mask & kBlueWell) && ctx.RoundNumber == ctx.StartRound && ctx.Score[1] == 0 &&
      ctx.Score[2] == 0) {
    PaintBigText(ctx, "SCORE", kLabel, kLightGrey, At{22, 41}, kBoth);
    const std::string blanks(13, ' ');
    PaintText(ctx, blanks, kLabel, kLightGrey, At{23, 38}, kBoth);
    PaintText(ctx, blanks, kLabel, kLightGrey, At{24, 38}, kBoth);
  }
  for (int p = 1; p <= 2; ++p) {
    if (!(mask & p)) continue;
    const std::string text = BigNumber(ctx.Score[p]);
    // Figures end at column 50: a text of six cells starts at 45.
    PaintText(ctx, text, PlayerColour(p), kLightGrey,
              At{22 + p, 51 - static_cast<int>(text.size())}, kBoth);
  }
}

void ShowLinesPanel(GameContext& ctx, int mask) {
  if (ctx.LinesCleared[1] == 0 && ctx.LinesCleared[2] == 0) {
    PaintBigText(ctx, "LINES", kLabel, kLightGrey, At{22, 30}, kBoth);
    PaintBigText(ctx, "     ", kLabel, kLightGrey, At{23, 30}, kBoth);
    PaintBigText(ctx, "     ", kLabel, kLightGrey, At{24, 30}, kBoth);
  }
  for (int p = 1; p <= 2; ++p) {
    if (!(mask & p)) continue;
    PaintText(ctx, BigNumber(static_cast<float>(ctx.LinesCleared[p])), PlayerColour(p), kLightGrey,
              At{22 + p, 30}, kBoth);
  }
}

void ShowRoundPanel(GameContext& ctx) {
  if (ctx.RoundNumber == ctx.StartRound)
    PaintBigText(ctx, "ROUND", kLabel, kLightGrey, At{15, 36}, kBoth);
  PaintPanelNumber(ctx, ctx.RoundNumber, 16);
}

void ShowLinesLeftPanel(GameContext& ctx) {
  // The panel shows 0 for a negative count, while the badge code below uses the count as it is.
  const int shown = ctx.LinesLeft < 0 ? 0 : ctx.LinesLeft;
  if (ctx.RoundNumber == ctx.StartRound && ctx.LinesLeft == ctx.LinesGoal) {
    PaintBigText(ctx, "LINES", kLabel, kLightGrey, At{19, 32}, kBoth);
    PaintBigText(ctx, "LEFT", kLabel, kLightGrey, At{19, 42}, kBoth);
  }
  PaintPanelNumber(ctx, shown, 20);
  game::PanelState& panels = ctx.panels;
  game::LinesLeftIndicator& badge = panels.indicator;
  if (panels.IndicatorValue != ctx.LinesLeft) {
    // The old badge must hide before its glyphs, row and columns are overwritten, because the
    // hiding steps still paint with them.
    RetireIndicator(ctx);
    if (ctx.LinesLeft >= 1 && ctx.LinesLeft <= 5) {
      const int g = 5 - ctx.LinesLeft;
      badge.TopGlyphs.clear();
      badge.BottomGlyphs.clear();
      for (int k = 0; k < 3; ++k) {
        badge.TopGlyphs.push_back(static_cast<char>(glyph::LinesLeftUpper(ctx.LinesLeft) + k));
        badge.BottomGlyphs.push_back(static_cast<char>(glyph::LinesLeftLower(ctx.LinesLeft) + k));
      }
      // The badge sinks by a fifth of the well for each line gone: with five left g is 0 and it
      // stands at WellTop + 2.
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

void RetireIndicator(GameContext& ctx) {
  game::PanelState& panels = ctx.panels;
  game::LinesLeftIndicator& badge = panels.indicator;
  if (panels.IndicatorValue < 1 || panels.IndicatorValue > 5) return;
  // An idle badge has nothing to hide, and its counters would never reach
  // the pulse's white phase.
  if (badge.Phase == 3) return;
  // The badge's step reads LinesLeft: let it animate the figure on screen.
  std::swap(ctx.LinesLeft, panels.IndicatorValue);
  // Two frames a step hurry the pulse to its white stretch, so that the hiding, which paints in
  // white, starts without a jump in colour.
  badge.Divider = 1;
  do {
    WaitFrames(ctx, 1);
  } while (badge.Cycle < 5 || badge.Cycle > 15);
  badge.Divider = 3;
  badge.Cycle = 4;
  badge.Phase = 2;
  // Only the badge's own step sets the idle phase. Without the swap, a LinesLeft of 0 would make
  // that step return early and this loop would not end.
  do {
    WaitFrames(ctx, 1);
  } while (badge.Phase != 3);
  std::swap(ctx.LinesLeft, panels.IndicatorValue);
}

void AwardPoints(GameContext& ctx, std::int32_t points, int row, int rightColumn, int style) {
  const int p = ctx.CurrentPlayer;
  game::ScorePopup& popup = ctx.panels.popups[p];
  if (popup.Countdown >= 0 && ctx.Score[p] != 0) {
    // A figure still on screen takes its final colour before the new one.
    popup.Countdown = 0;
    // This must come before the fields below change, since it finds the old figure by its row,
    // column and length.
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
  // The figure ends at rightColumn: three glyphs with rightColumn 27 take columns 25 to 27.
  popup.Column = rightColumn - popup.Length + 1;
  // Grey on grey keeps the text unseen until the next frame step colours it at countdown 60.
  PaintTextInPlayerWell(ctx, popup.Text, kLightGrey, kLightGrey, At{popup.Row, popup.Column},
                        kBoth);
}

}  // namespace zantil
