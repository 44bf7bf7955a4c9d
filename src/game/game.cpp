#include "game/game.h"

#include <string>

#include "display/big_text.h"
#include "display/frame_clock.h"
#include "display/paint.h"
#include "game/game_context.h"
#include "game/panels.h"
#include "game/rounds.h"
#include "play/demo.h"
#include "play/wells.h"

namespace zantil {
namespace {

constexpr int kDrawing = display::kDrawingPage;

std::string Glyphs(std::initializer_list<int> codes) {
  std::string out;
  for (int c : codes) out.push_back(static_cast<char>(c));
  return out;
}

// "GAME" / "OVER" in a red box in the middle of each well, drawing page.
void PaintGameOverBox(GameContext& ctx) {
  std::string edge;
  for (int k = 0; k < 5; ++k) edge += Glyphs({0xEC, 0xED});
  const std::string side = Glyphs({0xEA, 0xEB}) + std::string(10, ' ') + Glyphs({0xEA, 0xEB});
  PaintTextInWells(ctx, Glyphs({0xF4, 0xF5}) + edge + Glyphs({0xF2, 0xF3}), kWhite, kLightRed,
                   At{11, 11}, kDrawing);
  PaintTextInWells(ctx, side, kWhite, kLightRed, At{12, 11}, kDrawing);
  PaintTextInWells(ctx, side, kWhite, kLightRed, At{13, 11}, kDrawing);
  PaintTextInWells(ctx, Glyphs({0xEE, 0xEF}) + edge + Glyphs({0xF0, 0xF1}), kWhite, kLightRed,
                   At{14, 11}, kDrawing);
  PaintBigTextInWells(ctx, "GAME", kWhite, kLightRed, At{12, 14}, kDrawing);
  PaintBigTextInWells(ctx, "OVER", kWhite, kLightRed, At{13, 14}, kDrawing);
}

}  // namespace

void PlayGame(GameContext& ctx) {
  ClearWells(ctx, ctx.PlayerMask);
  FillColumnLimits(ctx);

  ctx.RoundNumber = ctx.StartRound;
  ctx.Score[1] = ctx.Score[2] = 0;
  ShowScorePanel(ctx, ctx.PlayerMask);
  ctx.LinesCleared[1] = ctx.LinesCleared[2] = 0;
  ShowLinesPanel(ctx, ctx.PlayerMask);

  ctx.GameEnded = false;
  while (!ctx.GameEnded) {
    PlayRound(ctx);
    if (!ctx.GameEnded) ++ctx.RoundNumber;
  }

  RetireIndicator(ctx);
  SyncWells(ctx, ctx.PlayerMask);
  if (!ctx.DemoMode) {
    PaintGameOverBox(ctx);
    FlipPages(ctx);
    while (!ctx.platform.PollKey().empty()) {
    }
    WaitFrames(ctx, 30);
    for (int frame = 0; frame < 180; ++frame) {
      if (!ctx.platform.PollKey().empty()) break;
      WaitFrames(ctx, 1);
    }
  }

  ctx.LastSkill = ctx.SkillLevel;
  ctx.ReachedRound = ctx.RoundNumber;
  ctx.RoundNumber = 1;
  ClearWells(ctx, ctx.PlayerMask);
}

}  // namespace zantil
