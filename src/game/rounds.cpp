/*
 * Plays one round from start to finish: PlayRound empties the wells, derives the goal and landing
 * points from RoundNumber, shows an introduction, then hands over to PlayPieces and
 * RoundCompletion. RoundNumber, StartRound and PlayerMask must be set in the context beforehand.
 * Blocks enter the well tables before anything is painted, and blocks and text both go on the
 * drawing page before a flip.
 */
#include "game/rounds.h"

#include <string>
#include <vector>

#include "display/big_text.h"
#include "display/frame_clock.h"
#include "display/paint.h"
#include "game/completion.h"
#include "game/game_context.h"
#include "game/panels.h"
#include "play/drawing.h"
#include "play/falling.h"
#include "play/wells.h"

namespace zantil {
namespace {

constexpr int kDrawing = display::kDrawingPage;
constexpr int kFillerLink = 1;  // a block joined to no neighbour

struct Line {
  int row;
  int column;
  const char* text;
};

// lineCount is a height in text rows, not lines.size(): round 5 has three lines on rows 10 to 13
// with a gap at 12, so it is 4. PlayRound picks the rows to sync after the wait from it and
// baseRow.
struct Intro {
  int baseRow;
  int lineCount;
  std::vector<Line> lines;
  bool general = false;  // the goal figure goes with "LINES"
};

void DiscardKeys(GameContext& ctx) {
  while (!ctx.platform.PollKey().empty()) {
  }
}

// Rounds from 12 on share goals[12], except that the demo climbs by 3 a round: round 12 gives the
// table value, round 13 three more.
int Goal(const GameContext& ctx) {
  const auto& goals = ctx.catalogue.GoalTable;
  if (ctx.RoundNumber <= 11) return goals[ctx.RoundNumber];
  if (ctx.DemoMode) return 3 * ctx.RoundNumber + goals[12] - 36;
  return goals[12];
}

void SetLandingPoints(GameContext& ctx) {
  switch (ctx.RoundNumber) {
    case 1:
      ctx.LandingPointsPerRow = 1;
      ctx.LandingPointsBase = 1;
      break;
    case 2:
      ctx.LandingPointsPerRow = 2;
      ctx.LandingPointsBase = 4;
      break;
    case 3:
      ctx.LandingPointsPerRow = 4;
      ctx.LandingPointsBase = 8;
      break;
    default:
      ctx.LandingPointsPerRow = 2 * ctx.RoundNumber;
      ctx.LandingPointsBase = 4 * ctx.RoundNumber;
  }
}

void PlaceBlock(GameContext& ctx, int row, int column, int filler) {
  ctx.well.WellPiece[row][column] = ctx.catalogue.FillerPieces[filler];
  ctx.well.WellLink[row][column] = kFillerLink;
}

// Writes the round's pre-placed blocks into the emptied Well; returns how
// many bottom rows they reach.
int PlaceBlocks(GameContext& ctx) {
  switch (ctx.RoundNumber) {
    case 4:
    case 13:
      for (int r = WellHeight; r >= WellHeight - 7; --r) {
        PlaceBlock(ctx, r, 1, (WellHeight - r) % 8);
        PlaceBlock(ctx, r, WellWidth, (WellHeight - r) % 8);
      }
      return 8;
    case 5:
    case 14: {
      static constexpr int kSingles[11][3] = {{16, 1, 0}, {20, 2, 1}, {17, 3, 2}, {19, 4, 3},
                                              {16, 5, 4}, {18, 6, 5}, {20, 7, 6}, {17, 7, 7},
                                              {17, 8, 0}, {19, 9, 1}, {16, 10, 2}};
      for (const auto& b : kSingles) PlaceBlock(ctx, b[0], b[1], b[2]);
      // The rows above are fixed numbers, so a count of 5 fits only while WellHeight is 20;
      // PlayRound draws just the rows counted here.
      return 5;
    }
    case 6:
    case 15:
      // A stepped mound with every third block from the top left out.
      for (int c = 1; c <= WellWidth; ++c) {
        // Heights run from 1 to 5 and back to 1 over ten columns. In column 5, h is 5, so d = 2
        // gives 3 and stays empty.
        const int h = c <= 5 ? c : 11 - c;
        for (int d = 0; d < h; ++d)
          if ((h - d) % 3 != 0) PlaceBlock(ctx, WellHeight - d, c, c % 8);
      }
      return 5;
    default:
      return 0;
  }
}

Intro IntroFor(const GameContext& ctx, int goal) {
  if (ctx.RoundNumber != ctx.StartRound) {
    switch (ctx.RoundNumber) {
      case 4:
        return {7, 3, {{9, 12, "TRY TO"}, {10, 9, "USE THESE"}, {11, 12, "BLOCKS"}}};
      case 5:
        return {8, 4, {{10, 9, "DIFFICULTY"}, {11, 9, "INCREASING"}, {13, 9, "GOOD LUCK"}}};
      case 6:
        return {8, 3, {{10, 11, "NOW TRY"}, {11, 8, "THIS ROUND"}}};
      case 7:
        return {10, 3, {{12, 9, "WATCH OUT"}, {13, 8, "FOR RANDOM"}, {14, 12, "BLOCKS"}}};
      case 10:
        return {10, 3, {{12, 9, "BEWARE OF"}, {13, 9, "ADVANCING"}, {14, 13, "LINES"}}};
      default:
        break;
    }
  }
  // The round a game starts on gets this general text even if it has its own. Rounds 4 to 6 set it
  // higher, ending at row 12 instead of 15, as they have blocks below.
  const int b = ctx.RoundNumber >= 4 && ctx.RoundNumber <= 6 ? 7 : 10;
  return {b,
          4,
          {{b + 2, 10, "COMPLETE"},
           {b + 3, goal >= 10 ? 16 : 15, "LINES"},
           {b + 4, 10, "TO GO TO"},
           {b + 5, 8, "NEXT ROUND"}},
          true};
}

void PaintIntro(GameContext& ctx, const Intro& intro, int goal) {
  for (const Line& line : intro.lines)
    PaintBigTextInWells(ctx, line.text, kWhite, kBlack, At{line.row, line.column}, kDrawing);
  // The figure shares the row of "LINES", b + 3 in IntroFor; for a two-digit goal both move a
  // column outwards.
  if (intro.general)
    PaintTextInWells(ctx, BigNumber(static_cast<float>(goal)), kWhite, kBlack,
                     At{intro.baseRow + 3, goal >= 10 ? 10 : 11}, kDrawing);
}

// Up to 120 frames; a key ends it, though not before the 10th frame.
std::string IntroWait(GameContext& ctx) {
  // The first key is kept and polling stops, so a key at count 3 still leaves the text up for ten
  // frames. An empty result means the time ran out.
  std::string key;
  for (int count = 0; count < 120 && (key.empty() || count < 10); ++count) {
    if (key.empty()) key = ctx.platform.PollKey();
    WaitFrames(ctx, 1);
  }
  return key;
}

}  // namespace

void PlayRound(GameContext& ctx) {
  ctx.screen.GlowCycling = ctx.PlayerCount == 1;
  SetPalette(ctx, display::kGlowRegister, display::kGlowColour);
  ClearWells(ctx, ctx.PlayerMask);

  const int goal = Goal(ctx);
  ctx.LinesLeft = ctx.LinesGoal = goal;
  ctx.panels.IndicatorValue = 0;
  SetLandingPoints(ctx);
  const int n = PlaceBlocks(ctx);

  ShowRoundPanel(ctx);
  ShowLinesLeftPanel(ctx);
  // A key left over from before would otherwise end the introduction early.
  DiscardKeys(ctx);

  const Intro intro = IntroFor(ctx, goal);
  PaintIntro(ctx, intro, goal);
  for (int r = WellHeight + 1 - n; r <= WellHeight; ++r) DrawWellRow(ctx, r, kDrawing);
  const std::string title = "ROUND " + NumberText(static_cast<float>(ctx.RoundNumber));
  PaintBigTextInWells(ctx, title, (ctx.RoundNumber - 1) % 7 + 9, kBlack,
                      At{intro.baseRow, ctx.RoundNumber >= 10 ? 10 : 11}, kDrawing);
  FlipAndSyncRows(ctx, ctx.PlayerMask, WellHeight + 1 - n, n);

  ctx.rounds.IntroKey = IntroWait(ctx);
  FlipAndSyncRows(ctx, ctx.PlayerMask, intro.baseRow - 2, intro.lineCount + 2);
  if (ctx.rounds.IntroKey == "/") {
    // ShowLinesLeftPanel has already set the badge up, so a skipped round has to slide it out
    // before leaving.
    RetireIndicator(ctx);
    return;
  }

  WaitFrames(ctx, 30);
  // Keys pressed during the introduction or the pause must not reach the first piece.
  DiscardKeys(ctx);
  PlayPieces(ctx);
  if (ctx.GameEnded) return;
  RoundCompletion(ctx);
}

}  // namespace zantil
