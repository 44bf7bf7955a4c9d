/*
 * Runs one game from cleared wells to the game-over box. PlayGame resets scores and line counts,
 * plays rounds until GameEnded is set, hides the lines-left badge and, outside a demonstration,
 * shows the box until a key or a timeout. It ends by storing the skill and round in the context,
 * where the menu's CONTINUE finds them.
 */
#include "game/game.h"

#include <string>

#include "display/big_text.h"
#include "display/frame_clock.h"
#include "display/paint.h"
#include "game/game_context.h"
#include "game/panels.h"
#include "game/rounds.h"
#include "platform/glyphs.h"
#include "play/demo.h"
#include "play/wells.h"

namespace zantil {
namespace {

constexpr int kDrawing = display::kDrawingPage;

// Both glyphs of a joined block's picture.
std::string Block(int first) { return {static_cast<char>(first), static_cast<char>(first + 1)}; }

// "GAME" / "OVER" in a red box in the middle of each well, drawing page: a
// ring of joined blocks seven wide and four high.
void PaintGameOverBox(GameContext& ctx) {
  using namespace glyph;
  std::string edge;
  for (int k = 0; k < 5; ++k) edge += Block(BlockJoinedLeftRight);
  const std::string side =
      Block(BlockJoinedTopBottom) + std::string(10, ' ') + Block(BlockJoinedTopBottom);
  PaintTextInWells(ctx, Block(BlockJoinedBottomRight) + edge + Block(BlockJoinedBottomLeft), kWhite,
                   kLightRed, At{11, 11}, kDrawing);
  PaintTextInWells(ctx, side, kWhite, kLightRed, At{12, 11}, kDrawing);
  PaintTextInWells(ctx, side, kWhite, kLightRed, At{13, 11}, kDrawing);
  PaintTextInWells(ctx, Block(BlockJoinedTopRight) + edge + Block(BlockJoinedTopLeft), kWhite,
                   kLightRed, At{14, 11}, kDrawing);
  PaintBigTextInWells(ctx, "GAME", kWhite, kLightRed, At{12, 14}, kDrawing);
  PaintBigTextInWells(ctx, "OVER", kWhite, kLightRed, At{13, 14}, kDrawing);
}

}  // namespace

void PlayGame(GameContext& ctx) {
  ClearWells(ctx, ctx.PlayerMask);
  FillColumnLimits(ctx);

  // The round must be set before the panels are painted, because ShowScorePanel paints its label
  // only while RoundNumber equals StartRound and both scores are zero.
  ctx.RoundNumber = ctx.StartRound;
  ctx.Score[1] = ctx.Score[2] = 0;
  ShowScorePanel(ctx, ctx.PlayerMask);
  ctx.LinesCleared[1] = ctx.LinesCleared[2] = 0;
  ShowLinesPanel(ctx, ctx.PlayerMask);

  ctx.GameEnded = false;
  while (!ctx.GameEnded) {
    PlayRound(ctx);
    // A game that ends in round 3 keeps RoundNumber at 3, which becomes ReachedRound below.
    if (!ctx.GameEnded) ++ctx.RoundNumber;
  }

  RetireIndicator(ctx);
  SyncWells(ctx, ctx.PlayerMask);
  if (!ctx.DemoMode) {
    PaintGameOverBox(ctx);
    FlipPages(ctx);
    // Keys left over from play are thrown away, so that they cannot close the box at once.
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
