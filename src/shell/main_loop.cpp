#include "shell/main_loop.h"

#include <algorithm>

#include "display/frame_clock.h"
#include "display/paint.h"
#include "display/transitions.h"
#include "frontend/keyfile.h"
#include "frontend/menu.h"
#include "game/game.h"
#include "play/wells.h"
#include "scores/score_display.h"
#include "scores/score_file.h"
#include "shell/context.h"

namespace zantil {
namespace {

using display::kDrawingPage;
using display::kShownPage;
using display::SparePage;
using display::TitlePage;
using platform::kPageBytes;

constexpr int kHeldSweep = -1000;

void HoldSweep(Context& ctx) { ctx.screen.logoSweep.Tick = kHeldSweep; }

// Keeps the running sweep position in `saved` and continues from `next`.
void SwapSweep(Context& ctx, display::SweepPosition& saved, const display::SweepPosition& next) {
  auto& sweep = ctx.screen.logoSweep;
  saved = {sweep.Column, sweep.ColourStep};
  sweep.Column = next.Column;
  sweep.ColourStep = next.ColourStep;
}

bool AnyNewEntry(const Context& ctx) {
  for (const auto& table : ctx.EntryRow)
    for (int p = 1; p <= 2; ++p)
      if (table[p] >= 1) return true;
  return false;
}

// One flash step: the rows of each player's new entries take the player's
// next colour, on the shown page only.
void FlashNewEntries(Context& ctx) {
  auto& loop = ctx.mainLoop;
  for (int p = 1; p <= 2; ++p) {
    if (p == kRedPlayer && ctx.PlayerMask == kBlueWell) break;
    const int colour = ctx.RowColours[loop.FlashColour[p]];
    if (ctx.EntryRow[0][p] >= 1)
      PaintColourRun(ctx, 26, colour, kBlack, At{ctx.EntryRow[0][p] + 11, 11}, kShownPage);
    if (ctx.EntryRow[1][p] >= 1)
      PaintColourRun(ctx, 26, colour, kBlack, At{ctx.EntryRow[1][p] + 11, 41}, kShownPage);
  }
  for (int p = 1; p <= 2; ++p) {
    int& index = loop.FlashColour[p];
    index = index == 8 ? 2 : index + 1;
  }
}

// The title page with both tables, until a key counts.
void TitlePageAndKeyWait(Context& ctx) {
  auto& loop = ctx.mainLoop;
  auto& screen = ctx.screen;
  const bool first = loop.PassCount == 1;
  ctx.platform.SetScreenKeys(platform::ScreenKeys::Menu);

  CopyCells(ctx, 2048, TitlePage * kPageBytes, screen.pages.drawing * kPageBytes);
  if (loop.MenuResult != -2 && (AnyNewEntry(ctx) || first)) {
    ShowBestScores(ctx, kDrawingPage);
    CopyCells(ctx, 2048, screen.pages.drawing * kPageBytes, TitlePage * kPageBytes);
  }
  HoldSweep(ctx);
  screen.GlowCycling = false;
  SetPalette(ctx, display::kGlowRegister, display::kGlowColour);
  if (first) {
    Dissolve(ctx);
  } else {
    FlipPages(ctx);
  }

  screen.savedLogoRow = screen.logoSweep.Row;
  screen.logoSweep.Row = 3;
  screen.logoSweep.Tick = 0;
  SwapSweep(ctx, screen.menuLogo, screen.titleLogo);

  loop.FlashColour = {0, 2, 5};
  loop.FlashDivider = 0;
  loop.FlashFrames = 0;
  // A key typed in the first MinKeyWait frames is swallowed.
  auto key = ctx.platform.PollKey();
  while (key.empty() || loop.FlashFrames < loop.MinKeyWait) {
    WaitFrames(ctx, 1);
    if (loop.FlashDivider == 0) FlashNewEntries(ctx);
    loop.FlashDivider = (loop.FlashDivider + 1) % 6;
    loop.FlashFrames = std::min(loop.FlashFrames + 1, 1000);
    key = ctx.platform.PollKey();
  }
  loop.MinKeyWait = 15;
  screen.logoSweep.Row = screen.savedLogoRow;
}

// The game, then the initials entries. A close of the program after the
// game has ended (its GAME OVER box, the entries) files the qualifying
// scores first; a close during play files nothing.
void PlayChosenGame(Context& ctx) {
  auto& loop = ctx.mainLoop;
  const bool demo = ctx.DemoMode;
  ctx.GameEnded = false;
  ctx.entry.EntriesDone = 0;
  try {
    ClearWells(ctx, kBothWells);
    if (demo) {
      // The computer plays alone, in the BLUE well.
      loop.SavedPlayerMask = ctx.PlayerMask;
      loop.SavedPlayerCount = ctx.PlayerCount;
      ctx.PlayerMask = kBlueWell;
      ctx.PlayerCount = 1;
    }
    PlayGame(ctx);
    if (demo) {
      ctx.PlayerMask = loop.SavedPlayerMask;
      ctx.PlayerCount = loop.SavedPlayerCount;
    }
    ctx.LastWasDemo = demo;
    if (!demo) {
      ctx.CurrentPlayer = kBluePlayer;
      EnterInitials(ctx);
      if (ctx.PlayerCount == 2) {
        ctx.CurrentPlayer = kRedPlayer;
        EnterInitials(ctx);
      }
    }
  } catch (const platform::QuitRequested&) {
    if (demo) {
      // The key file keeps the players' own SOLO/TEAM setting.
      ctx.PlayerMask = loop.SavedPlayerMask;
      ctx.PlayerCount = loop.SavedPlayerCount;
    } else if (ctx.GameEnded) {
      FileScoresAtClose(ctx);
    }
    throw;
  }
  WaitFrames(ctx, 30);
}

// The logo wiped, the screen dissolved to black, both files saved and the
// adapter's own text mode back.
void ShutDown(Context& ctx) {
  ClearWells(ctx, kBothWells);
  WaitFrames(ctx, 60);
  WipeLogo(ctx);
  WaitFrames(ctx, 30);
  ClearPages(ctx, kDrawingPage);
  Dissolve(ctx);
  WaitFrames(ctx, 30);
  SaveScoreTables(ctx, SaveOccasion::Shutdown);
  SaveKeyFile(ctx);
  ShowPages(ctx, 0, 0);
  ClearPages(ctx, kShownPage);
  ctx.platform.ModeReset();
}

}  // namespace

void MainLoop(Context& ctx) {
  auto& loop = ctx.mainLoop;
  auto& screen = ctx.screen;

  Dissolve(ctx);
  screen.titleLogo = {screen.logoSweep.Column, screen.logoSweep.ColourStep};
  screen.logoSweep.Row = screen.savedLogoRow;
  ctx.PlayerCount = ctx.PlayerMask > 1 ? 2 : 1;
  loop.PassCount = 1;
  loop.MenuResult = 0;
  ctx.DemoMode = false;
  ctx.LastWasDemo = false;
  loop.MinKeyWait = 0;

  for (;; ++loop.PassCount) {
    const bool first = loop.PassCount == 1;
    // Only the pass right after a demonstration skips the title page; a
    // blank in the menu after it still goes to the title page.
    const bool titlePage = !(ctx.LastWasDemo && loop.MenuResult >= 1);
    if (titlePage) TitlePageAndKeyWait(ctx);

    HoldSweep(ctx);
    if (first) {
      CopyCells(ctx, 2048, SparePage * kPageBytes, screen.pages.drawing * kPageBytes);
      Dissolve(ctx);
    } else {
      FlipAndSyncAll(ctx);
    }
    screen.GlowCycling = true;
    SetPalette(ctx, display::kGlowRegister, display::kGlowColour);
    if (titlePage) SwapSweep(ctx, screen.titleLogo, screen.menuLogo);
    if (first) {
      HoldSweep(ctx);
      WaitFrames(ctx, 30);
      RevealLogo(ctx);
      WaitFrames(ctx, 10);
    } else {
      screen.logoSweep.Tick = 0;
      WaitFrames(ctx, 10);
    }

    MainMenu(ctx, loop.MenuResult);
    if (loop.MenuResult == -1) break;
    if (loop.MenuResult >= 1) PlayChosenGame(ctx);
  }
  ShutDown(ctx);
}

}  // namespace zantil
