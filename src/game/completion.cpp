#include "game/completion.h"

#include <string>

#include "display/big_text.h"
#include "display/frame_clock.h"
#include "display/paint.h"
#include "game/game_context.h"
#include "game/panels.h"
#include "platform/glyphs.h"
#include "play/wells.h"

namespace zantil {
namespace {

constexpr int kBoth = display::kBothPages;
constexpr int kDrawing = display::kDrawingPage;
constexpr int kInterior = 2 * WellWidth;
constexpr int kInteriorLeft[3] = {0, BlueWellLeft + 2, RedWellLeft + 2};

int ScreenRow(int wellRow) { return wellRow + WellTop - 1; }

// The glowing bar across a well, halves of joined blocks strung together:
// the left half of one joined right, eighteen halves joined on both sides,
// the right half of one joined left.
std::string Bar() {
  std::string bar(1, static_cast<char>(glyph::BlockJoinedRight));
  bar.append(kInterior - 2, static_cast<char>(glyph::BlockJoinedLeftRight));
  bar.push_back(static_cast<char>(glyph::BlockJoinedLeft + 1));
  return bar;
}

void PlayNote(GameContext& ctx, int note) { ctx.platform.PlayMusic("N" + std::to_string(note)); }

// Empty rows above the stack: the first row holding a block, less one; the
// whole height when the well is empty.
int EmptyRowsOnTop(const GameContext& ctx) {
  for (int r = 1; r <= WellHeight; ++r)
    for (int c = 1; c <= WellWidth; ++c)
      if (ctx.well.WellPiece[r][c] >= 0) return r - 1;
  return WellHeight;
}

// "YOU DID IT!" (the demo: "I DID IT!") over the well for a moment.
void SayDone(GameContext& ctx) {
  if (ctx.DemoMode)
    PaintBigTextInPlayerWell(ctx, "I DID IT!", kWhite, kBlack, At{1, 10}, kBoth);
  else
    PaintBigTextInPlayerWell(ctx, "YOU DID IT!", kWhite, kBlack, At{1, 8}, kBoth);
  WaitFrames(ctx, 90);
  PaintTextInPlayerWell(ctx, std::string(19, ' '), kWhite, kBlack, At{1, 8}, kBoth);
  WaitFrames(ctx, 10);
}

// The bar glows down the empty rows one by one, each row adding to the
// bonus shown on the plinth.
void FillEmptyRows(GameContext& ctx, int emptyRows) {
  auto& bonus = ctx.completion.RoundBonus;
  PaintTextInWells(ctx, Bar(), kLightGrey, kDarkGrey, At{ScreenRow(1), kInteriorLeft[1]}, kDrawing);
  for (int r = 1; r <= emptyRows; ++r) {
    if (ctx.SoundOn) {
      ctx.platform.PlayMusic("MBMLT255L64");
      for (int a = r; a <= r + 30; a += 5) {
        PlayNote(ctx, a + 30);
        PlayNote(ctx, a);
      }
    }
    WaitFrames(ctx, 6);
    for (int well = 1; well <= 2; ++well) {
      if (!(ctx.PlayerMask & well)) continue;
      const int left = kInteriorLeft[well];
      CopyCellSpan(ctx, kInterior, At{ScreenRow(1), left}, kDrawing, At{ScreenRow(r), left},
                   kDrawing);
      bonus[well] += ctx.RoundNumber * r * 10;
      const std::string figure = BigNumber(static_cast<float>(bonus[well]));
      PaintText(ctx, figure, kWhite, kLightGrey,
                At{24, left + kInterior - static_cast<int>(figure.size())}, kBoth);
    }
    FlipAndSyncRows(ctx, ctx.PlayerMask, r, 1);
  }
  WaitFrames(ctx, 60);
}

// Each player in the game is awarded their bonus.
void AwardBonus(GameContext& ctx) {
  if (ctx.SoundOn) {
    for (int a = 0; a <= 30; a += 2) {
      PlayNote(ctx, a + 30);
      PlayNote(ctx, a);
    }
  }
  const int saved = ctx.CurrentPlayer;
  for (int q = 1; q <= ctx.PlayerCount; ++q) {
    if (!(ctx.PlayerMask & q)) continue;
    ctx.CurrentPlayer = q;
    AwardPoints(ctx, ctx.completion.RoundBonus[q], 24, 27, -1);
  }
  ctx.CurrentPlayer = saved;
  WaitFrames(ctx, 62);
}

// The bars go again from the bottom up, and the captions with them.
void ClearEmptyRows(GameContext& ctx, int emptyRows) {
  PaintTextInWells(ctx, std::string(10, ' '), kWhite, kLightGrey, At{24, 8}, kBoth);
  PaintTextInWells(ctx, std::string(kInterior, ' '), kBlack, kBlack,
                   At{ScreenRow(emptyRows), kInteriorLeft[1]}, kDrawing);
  for (int r = emptyRows; r >= 1; --r) {
    WaitFrames(ctx, 1);
    for (int well = 1; well <= 2; ++well) {
      if (!(ctx.PlayerMask & well)) continue;
      const int left = kInteriorLeft[well];
      CopyCellSpan(ctx, kInterior, At{ScreenRow(emptyRows), left}, kDrawing, At{ScreenRow(r), left},
                   kDrawing);
    }
    FlipAndSyncRows(ctx, ctx.PlayerMask, r, 1);
  }
  PaintTextInWells(ctx, std::string(18, ' '), kWhite, kBlack, At{1, 9}, kDrawing);
  PaintTextInWells(ctx, std::string(kInterior, ' '), kWhite, kBlack, At{2, 8}, kDrawing);
  FlipAndSyncRows(ctx, ctx.PlayerMask, -1, 2);
}

}  // namespace

void RoundCompletion(GameContext& ctx) {
  const int p = ctx.CurrentPlayer;
  auto& bonus = ctx.completion.RoundBonus;

  ctx.panels.popups[p].Countdown = -1;
  SayDone(ctx);
  const int e = EmptyRowsOnTop(ctx);
  if (e == 0) return;

  ctx.screen.GlowCycling = true;
  SetPalette(ctx, display::kGlowRegister, display::kGlowColour);
  PaintBigTextInWells(ctx, "BONUS FOR", kWhite, kBlack, At{1, 9}, kDrawing);
  PaintBigTextInWells(ctx, "LOW PUZZLE", kWhite, kBlack, At{2, 8}, kDrawing);
  FlipAndSyncRows(ctx, ctx.PlayerMask, -1, 2);
  PaintBigTextInWells(ctx, "BONUS", kWhite, kLightGrey, At{24, 8}, kBoth);
  WaitFrames(ctx, 30);

  bonus[1] = ctx.panels.LastAward[1];
  bonus[2] = ctx.panels.LastAward[2];
  bonus[3 - p] = 0;
  FillEmptyRows(ctx, e);
  AwardBonus(ctx);
  ClearEmptyRows(ctx, e);

  ctx.screen.GlowCycling = ctx.PlayerCount == 1;
  SetPalette(ctx, display::kGlowRegister, display::kGlowColour);
}

}  // namespace zantil
