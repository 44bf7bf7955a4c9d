#include "play/falling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "display/frame_clock.h"
#include "display/screen_state.h"
#include "platform/keymap.h"
#include "play/demo.h"
#include "play/drawing.h"
#include "play/hazards.h"
#include "play/line_clear.h"
#include "play/play_context.h"
#include "play/well.h"

namespace zantil {
namespace {

// Key bindings of a player, by position.
constexpr int kLeftKey = 0;
constexpr int kRightKey = 1;
constexpr int kDropKey = 2;
constexpr int kSuspendKey = 3;
constexpr int kRotateKey = 4;

constexpr int kSlidePause = 10;  // frames in which the demo's slide moves run
constexpr int kSpawnCountdown = 20;
constexpr int kMaxDropDelay = 10;
constexpr int kHazardRound = 7;

const play::PieceDef& Def(const PlayContext& ctx, int piece) {
  return ctx.catalogue.PieceCatalogue[piece];
}

int FallDelayOfRound(const PlayContext& ctx, int round) {
  return ctx.catalogue.FallDelay[std::min(round, 20)];
}

// A random integer below n.
int RandomBelow(PlayContext& ctx, int n) {
  return static_cast<int>(ctx.platform.Random() * static_cast<float>(n));
}

int PendingCount(const play::PlayerPiece& pp) {
  return pp.PendingLeft + pp.PendingRight + pp.PendingTurns;
}

bool Legal(const PlayContext& ctx, int piece, int frame, int row, int column) {
  return PieceFits(ctx, piece, frame, row, column) &&
         ClearOfOtherPiece(ctx, piece, frame, row, column);
}

// Counts one frame off each playing player's fall countdown.
void TickCountdowns(PlayContext& ctx) {
  for (int p = 1; p <= 2; ++p) {
    if (!(ctx.PlayerMask & p)) continue;
    int& countdown = ctx.players[p].FallCountdown;
    countdown = std::max(countdown - 1, 0);
  }
}

// Takes both previews away; the loop then returns at its next check.
void FinishPieces(PlayContext& ctx) {
  const int current = ctx.CurrentPlayer;
  for (int t = 1; t <= ctx.PlayerCount; ++t) {
    ctx.CurrentPlayer = t;
    const play::PlayerPiece& pp = ctx.players[t];
    ErasePiece(ctx, pp.NextPiece, pp.NextFrame, pp.PreviewRow, pp.PreviewColumn,
               display::kBothPages);
  }
  ctx.CurrentPlayer = current;
}

// The fall delay of the piece now spawned: the speed moves from this
// round's towards the next round's as the goal comes nearer; halves round
// to even.
int FallDelayNow(const PlayContext& ctx) {
  const int s1 = FallDelayOfRound(ctx, ctx.RoundNumber);
  const int s2 = FallDelayOfRound(ctx, ctx.RoundNumber + 1);
  if (ctx.LinesGoal <= 0) return s1;
  const float speed = static_cast<float>(s2) + static_cast<float>(ctx.LinesLeft * (s1 - s2)) /
                                                   static_cast<float>(ctx.LinesGoal);
  return static_cast<int>(std::nearbyint(speed));
}

// The demo player plans the new piece's place: the turns and moves that
// take it there, and the slide it makes once it rests.
void QueueDemoMoves(PlayContext& ctx, play::PlayerPiece& pp) {
  ctx.demo.deadline = ctx.platform.Clock() + ctx.DemoThinkTime;
  const play::Placement plan = PlanPlacement(ctx, pp.Piece, pp.NextPiece, pp.Column);
  pp.PendingTurns = (plan.frame - pp.Frame + 4) % Def(ctx, pp.Piece).rotations;
  if (pp.Column > plan.column) {
    pp.PendingLeft = pp.Column - plan.column;
  } else if (pp.Column < plan.column) {
    pp.PendingRight = plan.column - pp.Column;
  }
  if (plan.column > plan.slideColumn) {
    pp.SlideLeft = plan.column - plan.slideColumn;
  } else if (plan.column < plan.slideColumn) {
    pp.SlideRight = plan.slideColumn - plan.column;
  }
}

void SpawnPiece(PlayContext& ctx, int p) {
  play::PlayerPiece& pp = ctx.players[p];
  const int choices = 7 * ctx.SkillLevel;
  if (pp.NextPiece < 0) {
    pp.NextPiece = RandomBelow(ctx, choices);
    pp.NextFrame = 0;
  }
  pp.Piece = pp.NextPiece;
  pp.Frame = pp.NextFrame;
  pp.NextPiece = RandomBelow(ctx, choices);
  pp.NextFrame = 0;

  // The lowest cell starts in row 0, but never more than row -1 is drawn.
  const play::PieceDef& def = Def(ctx, pp.Piece);
  pp.Row = 0 - def.bottomRow[pp.Frame];
  if (def.topRow[pp.Frame] + pp.Row < -1) pp.Row = -1;
  pp.Column = WellWidth / 2 - 1;
  if (ctx.PlayerCount == 2) pp.Column += p == 1 ? -3 : 2;

  const play::PieceDef& next = Def(ctx, pp.NextPiece);
  pp.PreviewRow = 2 - next.topRow[0];
  pp.PreviewColumn = p == 1 ? WellWidth - next.leftColumn[0] + 2 : -1 - next.rightColumn[0];
  DrawPiece(ctx, pp.NextPiece, pp.NextFrame, pp.PreviewRow, pp.PreviewColumn, display::kBothPages);
  DrawPiece(ctx, pp.Piece, pp.Frame, pp.Row, pp.Column, display::kShownPage);

  pp.PendingLeft = pp.PendingRight = pp.PendingTurns = 0;
  pp.SlideLeft = pp.SlideRight = 0;
  pp.Dropping = false;
  pp.RowsDropped = pp.RowsFallen = 1;

  const int delay = FallDelayNow(ctx);
  ctx.falling.CurrentFallDelay = delay;

  pp.FallCountdown = kSpawnCountdown;
  if (delay > kSpawnCountdown || ctx.DemoMode) pp.FallCountdown = delay;

  if (ctx.DemoMode) QueueDemoMoves(ctx, pp);
  ctx.falling.DemoPacing = ctx.DemoMode;
}

// Locks, scores and clears under the piece that can fall no further, then
// brings the next piece or ends play.
void LandPiece(PlayContext& ctx, int p) {
  play::PlayerPiece& pp = ctx.players[p];
  if (ctx.SoundOn) ctx.platform.PlayMusic(ctx.PieceTunes[pp.Piece % 7]);
  LockPiece(ctx);

  // Free rows below the piece, more for a piece dropped from higher up.
  const play::PieceDef& def = Def(ctx, pp.Piece);
  const int v = ctx.LandingPointsPerRow * (WellHeight - def.bottomRow[pp.Frame] - pp.Row) +
                ctx.LandingPointsBase;
  const float factor =
      1.0f + static_cast<float>(pp.RowsDropped) / static_cast<float>(pp.RowsFallen);
  const auto points = static_cast<std::int32_t>(static_cast<float>(v) * factor + 0.5f);
  ctx.scoreboard->Award(points, WellTop + WellHeight + 1, 2 * WellWidth + WellMargin + 1, pp.Piece);

  const int cleared = ClearFullRows(ctx);
  if (def.topRow[pp.Frame] + pp.Row + cleared < 1) {
    ctx.GameEnded = true;
    FinishPieces(ctx);
    return;
  }
  ErasePiece(ctx, pp.NextPiece, pp.NextFrame, pp.PreviewRow, pp.PreviewColumn, display::kBothPages);
  if (ctx.LinesLeft > 0) {
    SpawnPiece(ctx, p);
    return;
  }
  if (ctx.PlayerCount == 2) EraseOtherPiece(ctx, display::kBothPages);
  FinishPieces(ctx);
}

// A pause until the next key, which is discarded. The host says so over
// the picture and beside it (a title); the game's screen stays as it is.
void Pause(PlayContext& ctx) {
  const std::string notice[] = {"PAUSED - press a key"};
  ctx.platform.SetStatus(notice[0]);
  ctx.platform.SetOverlay(notice);
  while (ctx.platform.PollKey().empty()) WaitFrames(ctx, 1);
  ctx.platform.SetOverlay({});
  ctx.platform.SetStatus("");
}

KeyString OtherCase(const KeyString& k) {
  if (k.size() != 1) return k;
  const char c = k[0];
  if (c >= 'a' && c <= 'z') return KeyString(1, static_cast<char>(c - 'a' + 'A'));
  if (c >= 'A' && c <= 'Z') return KeyString(1, static_cast<char>(c - 'A' + 'a'));
  return k;
}

// Acts on a key read on BLUE's pass; false when play has finished.
bool HandleKey(PlayContext& ctx, KeyString k) {
  if (ctx.DemoMode) {
    ctx.GameEnded = true;
    FinishPieces(ctx);
    return false;
  }
  const KeyString a = OtherCase(k);
  const KeyString ctrlQ(1, platform::ControlKey('Q'));
  const KeyString altQ = platform::AltKey('Q');
  const KeyString esc(1, platform::kEscapeKey);
  const int& delay = ctx.falling.CurrentFallDelay;
  for (int t = 1; t <= ctx.PlayerCount; ++t) {
    if (k == ctrlQ || k == altQ) {
      ctx.GameEnded = true;
      FinishPieces(ctx);
      return false;
    }
    if (k == esc) {
      Pause(ctx);
      k.clear();
      continue;
    }
    play::PlayerPiece& pp = ctx.players[t];
    const auto& keys = ctx.KeyBindings[t];
    const auto matches = [&](int which) { return keys[which] == k || keys[which] == a; };
    if (matches(kDropKey)) {
      if (!pp.Dropping) {
        pp.Dropping = true;
        pp.FallCountdown = 0;
        pp.DropDelay = std::min(3 * delay - 1, kMaxDropDelay);
      }
    } else if (matches(kSuspendKey)) {
      pp.Dropping = false;
    } else if (matches(kLeftKey)) {
      pp.PendingLeft += 1;
      pp.PendingRight = 0;
      pp.Dropping = false;
    } else if (matches(kRightKey)) {
      pp.PendingRight += 1;
      pp.PendingLeft = 0;
      pp.Dropping = false;
    } else if (matches(kRotateKey)) {
      pp.PendingTurns += 1;
      pp.Dropping = false;
    }
  }
  return true;
}

// A frame went by in the loop after a change was shown.
void Show(PlayContext& ctx) {
  RefreshFallingPieces(ctx);
  TickCountdowns(ctx);
}

// The queued moves and turn that are legal now, each shown as it is made.
// A turn that does not fit may shift the piece up to two columns.
void MakePendingMoves(PlayContext& ctx, play::PlayerPiece& pp) {
  if (pp.PendingLeft > 0 && Legal(ctx, pp.Piece, pp.Frame, pp.Row, pp.Column - 1)) {
    pp.Column -= 1;
    pp.PendingLeft -= 1;
    Show(ctx);
  }
  if (pp.PendingRight > 0 && Legal(ctx, pp.Piece, pp.Frame, pp.Row, pp.Column + 1)) {
    pp.Column += 1;
    pp.PendingRight -= 1;
    Show(ctx);
  }
  if (pp.PendingTurns > 0) {
    const int frame = (pp.Frame + 1) % 4;
    for (int shift : {0, -1, 1, -2, 2}) {
      if (Legal(ctx, pp.Piece, frame, pp.Row, pp.Column + shift)) {
        pp.Frame = frame;
        pp.Column += shift;
        pp.PendingTurns -= 1;
        Show(ctx);
        break;
      }
    }
  }
}

// The piece falls a row, and its countdown starts again: shorter each row
// while it is dropped.
void FallOneRow(PlayContext& ctx, int p) {
  play::PlayerPiece& pp = ctx.players[p];
  pp.Row += 1;
  RefreshFallingPieces(ctx);
  if (pp.Dropping) {
    pp.FallCountdown = pp.DropDelay / 3;
    pp.DropDelay -= 1;
    if (pp.FallCountdown < 1) pp.FallCountdown = pp.DropDelay = 1;
  } else {
    pp.FallCountdown = ctx.falling.CurrentFallDelay;
  }
  TickCountdowns(ctx);
  pp.RowsFallen += 1;
  if (pp.Dropping) pp.RowsDropped += 1;
  if (ctx.RoundNumber >= kHazardRound && p == 1) HazardStep(ctx);
}

// One pass of the loop for player p.
void Pass(PlayContext& ctx, int p) {
  play::PlayerPiece& pp = ctx.players[p];
  if (p == 1 && ctx.players[1].FallCountdown > 0 && ctx.players[2].FallCountdown > 0) {
    WaitFrames(ctx, 1);
    TickCountdowns(ctx);
  }
  if (p == 1) {
    const KeyString key = ctx.platform.PollKey();
    if (!key.empty() && !HandleKey(ctx, key)) return;
  }
  if (ctx.DemoMode && PendingCount(pp) == 0) pp.Dropping = true;
  if (pp.FallCountdown > 0 && PendingCount(pp) == 0) return;
  if (ctx.falling.DemoPacing && pp.FallCountdown > 0) return;
  MakePendingMoves(ctx, pp);
  if (pp.FallCountdown > 0) return;

  // The fall step: the other player's piece is tested before the Well.
  const int below = pp.Row + 1;
  if (!ClearOfOtherPiece(ctx, pp.Piece, pp.Frame, below, pp.Column)) {
    WaitFrames(ctx, 1);
    TickCountdowns(ctx);
    return;
  }
  if (PieceFits(ctx, pp.Piece, pp.Frame, below, pp.Column)) {
    FallOneRow(ctx, p);
  } else if (pp.SlideLeft > 0 || pp.SlideRight > 0) {
    // The demo's slide moves run now that the piece rests.
    pp.PendingLeft = pp.SlideLeft;
    pp.PendingRight = pp.SlideRight;
    pp.SlideLeft = pp.SlideRight = 0;
    pp.FallCountdown = kSlidePause;
    ctx.falling.DemoPacing = false;
  } else {
    LandPiece(ctx, p);
  }
}

}  // namespace

void PlayPieces(PlayContext& ctx) {
  ctx.platform.SetScreenKeys(platform::ScreenKeys::Play);
  while (!ctx.platform.PollKey().empty()) {
  }
  ctx.falling.CurrentFallDelay = FallDelayOfRound(ctx, ctx.RoundNumber);
  ResetHazards(ctx);
  for (int p = 1; p <= 2; ++p) {
    ctx.players[p].NextPiece = -1;
    ctx.players[p].FallCountdown = 1;
  }
  for (int t = 1; t <= ctx.PlayerCount; ++t) {
    ctx.CurrentPlayer = t;
    SpawnPiece(ctx, t);
  }
  // The first pass serves BLUE.
  ctx.CurrentPlayer = ctx.PlayerMask > 1 ? 2 : 1;

  for (;;) {
    if (ctx.LinesLeft <= 0 || ctx.GameEnded) return;
    if (ctx.PlayerMask > 1) ctx.CurrentPlayer = 3 - ctx.CurrentPlayer;
    Pass(ctx, ctx.CurrentPlayer);
  }
}

}  // namespace zantil
