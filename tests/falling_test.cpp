#include "play/falling.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board_fixture.h"
#include "platform/random.h"
#include "play/catalogue.h"
#include "play/demo.h"
#include "shell/context.h"

namespace zantil {
namespace {

// Calls a hook at the start of every frame, where the keys of a frame come
// in; keeps the host's status line (the window's title) and the lines over
// its picture.
class FrameHookDisplay final : public platform::Display {
 public:
  FrameHookDisplay(std::function<void()>& hook, std::string& status,
                   std::vector<std::string>& overlay)
      : hook_(hook), status_(status), overlay_(overlay) {}
  void SetStatus(std::string_view status) override { status_ = status; }
  void SetOverlay(std::span<const std::string> lines) override {
    overlay_.assign(lines.begin(), lines.end());
  }
  std::uint64_t WaitForNextFrame(std::uint64_t frame) override { return frame + 1; }
  void Present(const platform::Picture&) override {}
  void TakeInput(std::vector<platform::KeyString>&, bool&) override {
    if (hook_) hook_();
  }
  double SecondsSinceMidnight(std::uint64_t frame) override { return frame / 70.0; }

 private:
  std::function<void()>& hook_;
  std::string& status_;
  std::vector<std::string>& overlay_;
};

struct Stop {};

constexpr int kSquare = 0;  // grid rows 2..3, columns 2..3
constexpr int kBar = 1;     // frame 0 flat in grid row 2, frame 1 upright in column 2

class FallingTest : public ::testing::Test {
 protected:
  FallingTest()
      : machine(std::make_unique<platform::Platform>(
            platform::RunConfig{}, std::make_unique<FrameHookDisplay>(hook, status, overlay),
            std::make_unique<testing::RecordingSound>(music))),
        ctx(*machine) {
    testing::PrepareGame(ctx);
    testing::EmptyWell(ctx);
    ctx.RoundNumber = 1;
    ctx.LinesGoal = ctx.LinesLeft = ctx.panels.IndicatorValue = 5;
    ctx.LandingPointsPerRow = 6;
    ctx.LandingPointsBase = 7;
    ctx.KeyBindings[1] = {"J", "l", "K", "M", "I"};  // LEFT RIGHT DROP SUSPEND ROTATE
    ctx.KeyBindings[2] = {"a", "d", "s", "x", "w"};
  }

  // Runs PlayPieces; onFrame(n) is called at the start of its n-th frame
  // and may throw Stop. Fails after `limit` frames.
  void Play(const std::function<void(int)>& onFrame, int limit = 3000) {
    int n = 0;
    hook = [&] {
      ++n;
      ASSERT_LE(n, limit) << "play went on too long";
      onFrame(n);
    };
    try {
      PlayPieces(ctx);
    } catch (const Stop&) {
    }
    hook = nullptr;
  }
  void Key(const std::string& key) { machine->PushKey(key); }
  // Puts a player's falling piece somewhere else (before anything moved it).
  void Put(int player, int piece, int frame, int row, int column) {
    auto& pp = ctx.players[player];
    pp.Piece = piece;
    pp.Frame = frame;
    pp.Row = row;
    pp.Column = column;
  }
  void Team() {
    ctx.PlayerMask = 3;
    ctx.PlayerCount = 2;
  }
  // Seeds the generator so that BLUE's first piece is `piece` of `choices`
  // (the hazard spacing takes the first number, the first piece the second).
  void SeedFirstPiece(int piece, int choices) {
    for (std::uint64_t seed = 1;; ++seed) {
      platform::RandomGenerator g(seed);
      g.Next();
      if (static_cast<int>(g.Next() * static_cast<float>(choices)) == piece) {
        machine->Randomize(static_cast<double>(seed) / 10000.0);
        return;
      }
    }
  }
  const play::PieceDef& Def(int piece) { return ctx.catalogue.PieceCatalogue[piece]; }

  std::function<void()> hook;
  std::string status;
  std::vector<std::string> overlay;
  std::vector<std::string> music;
  std::unique_ptr<platform::Platform> machine;
  Context ctx;
};

struct SpawnCase {
  int piece;
  int row;  // where it starts
};

TEST_F(FallingTest, NewPiecesStartWithTheirLowestCellInRowZeroAndNoHigherThanRowMinusOne) {
  ctx.SkillLevel = 4;
  for (const SpawnCase c :
       {SpawnCase{kBar, -2},                           // one row, grid row 2
        SpawnCase{21, -2},                             // the single cell
        SpawnCase{kSquare, -3}, SpawnCase{13, -1}}) {  // three rows from grid row 1: cells in 0..2
    SeedFirstPiece(c.piece, 28);
    ctx.GameEnded = false;
    Play([&](int) {
      const auto& pp = ctx.players[1];
      EXPECT_EQ(pp.Piece, c.piece);
      EXPECT_EQ(pp.Frame, 0);
      EXPECT_EQ(pp.Row, c.row) << "piece " << c.piece;
      EXPECT_EQ(pp.Column, 4);
      EXPECT_EQ(pp.FallCountdown, 29);  // the round's delay, being above 20
      throw Stop{};
    });
  }
}

TEST_F(FallingTest, SoloFallsEveryFallDelayAndRedsCountdownStaysOne) {
  ctx.players[2].FallCountdown = 7;
  std::vector<int> steps;
  int row = 99;
  Play([&](int n) {
    EXPECT_EQ(ctx.players[2].FallCountdown, 1) << "frame " << n;
    if (n == 1) row = ctx.players[1].Row;
    if (ctx.players[1].Row != row) {
      row = ctx.players[1].Row;
      steps.push_back(n);
    }
    if (steps.size() == 3) throw Stop{};
  });
  EXPECT_EQ(steps, (std::vector<int>{30, 59, 88}));
}

TEST_F(FallingTest, FallDelayMovesTowardsTheNextRoundsHalvesToEven) {
  struct Case {
    int round, left, goal, delay;
  };
  for (const Case c : {Case{1, 5, 5, 29}, Case{1, 1, 4, 22},  // 21.5
                       Case{1, 3, 4, 26},                     // 26.5
                       Case{4, 1, 4, 10},                     // 10.5
                       Case{19, 3, 5, 3}, Case{25, 3, 5, 3}}) {
    ctx.RoundNumber = c.round;
    ctx.LinesLeft = c.left;
    ctx.LinesGoal = c.goal;
    ctx.GameEnded = false;
    Play([&](int) {
      EXPECT_EQ(ctx.falling.CurrentFallDelay, c.delay) << "round " << c.round;
      EXPECT_EQ(ctx.players[1].FallCountdown, std::max(c.delay, 20));
      throw Stop{};
    });
  }
}

TEST_F(FallingTest, HoldingLeftAtTheWallQueuesMovesAndRightCancelsThem) {
  int wall = 0;
  Play([&](int n) {
    auto& pp = ctx.players[1];
    if (n == 1) wall = 1 - Def(pp.Piece).leftColumn[pp.Frame];
    if (n <= 8) Key("J");
    if (n == 30) {
      EXPECT_EQ(pp.Column, wall);
      EXPECT_EQ(pp.PendingLeft, 8 - (4 - wall));
      Key("l");
    }
    if (n == 40) {
      EXPECT_EQ(pp.PendingLeft, 0);
      EXPECT_EQ(pp.PendingRight, 0);
      EXPECT_EQ(pp.Column, wall + 1);
      throw Stop{};
    }
  });
}

TEST_F(FallingTest, KeysMatchTheirBindingInEitherCase) {
  ctx.KeyBindings[1][4] = std::string{'\0', 'H'};  // a scan code is compared as it is
  Play([&](int n) {
    auto& pp = ctx.players[1];
    if (n == 1) Key("j");  // binding "J"
    if (n == 4) {
      EXPECT_EQ(pp.Column, 3);
      Key("L");  // binding "l"
    }
    if (n == 7) {
      EXPECT_EQ(pp.Column, 4);
      Key("h");  // matches nothing
      Key(std::string{'\0', 'H'});
    }
    if (n == 12) {
      EXPECT_EQ(pp.Column, 4);
      EXPECT_EQ(pp.PendingTurns, 0);
      EXPECT_NE(pp.Frame, 0);
      throw Stop{};
    }
  });
}

TEST_F(FallingTest, AFastDropAcceleratesAndScoresByTheShareOfRowsDropped) {
  SeedFirstPiece(kSquare, 7);
  ctx.PieceTunes = {"T0", "T1", "T2", "T3", "T4", "T5", "T6"};
  for (int c = 2; c <= WellWidth; ++c) {
    ctx.well.WellPiece[WellHeight][c] = 3;
    ctx.well.WellLink[WellHeight][c] = 1;
  }
  std::vector<int> steps;
  int row = 99;
  Play([&](int n) {
    auto& pp = ctx.players[1];
    if (n == 1) row = pp.Row;
    if (n == 35) Key("K");           // after one step at normal speed
    if (n == 45) Key("K");           // DROP while dropping changes nothing
    if (pp.Row < row) throw Stop{};  // the next piece
    if (pp.Row != row) {
      row = pp.Row;
      steps.push_back(n);
    }
  });
  ASSERT_GE(steps.size(), 11u);
  std::vector<int> waits;
  for (std::size_t i = 2; i < 11; ++i) waits.push_back(steps[i] - steps[i - 1]);
  EXPECT_EQ(waits, (std::vector<int>{3, 3, 2, 2, 2, 1, 1, 1, 1}));
  // Landed on row 19 with one free row below: v = 6 x 1 + 7 = 13; 19 steps,
  // 18 of them dropped: 13 x (1 + 19/20) + 0.5 = 25.85.
  EXPECT_EQ(ctx.panels.LastAward[1], 25);
  EXPECT_EQ(ctx.well.WellPiece[19][6], kSquare);
  EXPECT_NE(std::find(music.begin(), music.end(), "T0"), music.end());
}

TEST_F(FallingTest, TurnsTryTheNearColumnsAndMovesWaitForTheWall) {
  Play([&](int n) {
    auto& pp = ctx.players[1];
    if (n == 1) {
      Put(1, kBar, 1, 5, -1);  // upright in Well column 1
      Key("I");
    }
    if (n == 5) {
      // Flat at -1 or -2 would cross the wall; one column right fits.
      EXPECT_EQ(pp.Frame, 2);
      EXPECT_EQ(pp.Column, 0);
      throw Stop{};
    }
  });
}

// A turn that needs a shift: the T (piece 2) turns from frame 0 to frame 1
// at row 10, column 4, below blocks in Well row 11 that stop some shifts.
// Shift s needs row 11, column 6 + s free; with the two free columns of the
// bar on either side the order 0, -1, +1, -2, +2 decides.
struct TurnCase {
  const char* name;
  std::vector<int> blocked;  // Well columns of row 11
  int column;                // the column after the turn (4 when it waits)
  int frame;
};

class TurnTest : public FallingTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnTest, TriesTheShiftsInOrder) {
  const TurnCase& c = GetParam();
  constexpr int kTee = 2;
  for (int column : c.blocked) {
    ctx.well.WellPiece[11][column] = 3;
    ctx.well.WellLink[11][column] = 1;
  }
  Play([&](int n) {
    auto& pp = ctx.players[1];
    if (n == 1) {
      Put(1, kTee, 0, 10, 4);
      Key("I");
    }
    if (n == 5) {
      EXPECT_EQ(pp.Frame, c.frame);
      EXPECT_EQ(pp.Column, c.column);
      EXPECT_EQ(pp.PendingTurns, c.frame == 0 ? 1 : 0);
      throw Stop{};
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Falling, TurnTest,
                         ::testing::Values(TurnCase{"InPlace", {}, 4, 1},
                                           TurnCase{"LeftBeforeRight", {6}, 3, 1},
                                           TurnCase{"TwoLeftBeforeTwoRight", {5, 6, 7}, 2, 1},
                                           TurnCase{"TwoRightLast", {4, 5, 6, 7}, 6, 1},
                                           TurnCase{"WaitsWhenNoneFits", {4, 5, 6, 7, 8}, 4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fast drop's delay starts at 3 x CurrentFallDelay - 1, at most 10; each
// row waits a third of it, and it shrinks by one a row: from 8 the waits are
// 2, 2, 2, 1, ..., from 10 they are 3, 3, 2, 2, 2, 1, ... (11 would give
// 3, 3, 3, ...).
struct DropCase {
  int fallDelay;
  std::vector<int> waits;  // between the first seven rows of the drop
};

class DropTest : public FallingTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, FirstDelayFollowsTheSpeedUpToTheCap) {
  const DropCase& c = GetParam();
  ctx.catalogue.FallDelay[1] = ctx.catalogue.FallDelay[2] = c.fallDelay;
  std::vector<int> steps;
  int row = 99;
  Play([&](int n) {
    auto& pp = ctx.players[1];
    if (n == 1) {
      row = pp.Row;
      Key("K");
    }
    if (pp.Row != row) {
      row = pp.Row;
      steps.push_back(n);
    }
    if (steps.size() == c.waits.size() + 1) throw Stop{};
  });
  std::vector<int> waits;
  for (std::size_t i = 1; i < steps.size(); ++i) waits.push_back(steps[i] - steps[i - 1]);
  EXPECT_EQ(waits, c.waits);
}

INSTANTIATE_TEST_SUITE_P(Falling, DropTest,
                         ::testing::Values(DropCase{3, {2, 2, 2, 1, 1, 1}},
                                           DropCase{4, {3, 3, 2, 2, 2, 1}},
                                           DropCase{29, {3, 3, 2, 2, 2, 1}}),
                         [](const auto& info) {
                           return "FallDelay" + std::to_string(info.param.fallDelay);
                         });

// Landing points: the whole part of v x (1 + RowsDropped / RowsFallen) + 0.5,
// v = LandingPointsPerRow x free rows below + LandingPointsBase. The square
// falls one row from row 15 and rests on row 20's blocks with one free row.
struct LandingCase {
  int perRow;
  int base;
  int dropped;
  int fallen;  // at the landing
  int points;
};

class LandingTest : public FallingTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(LandingTest, PointsRoundToTheNearestWhole) {
  const LandingCase& c = GetParam();
  ctx.LandingPointsPerRow = c.perRow;
  ctx.LandingPointsBase = c.base;
  for (int column = 2; column <= WellWidth; ++column) {
    ctx.well.WellPiece[WellHeight][column] = 3;
    ctx.well.WellLink[WellHeight][column] = 1;
  }
  Play([&](int n) {
    auto& pp = ctx.players[1];
    if (n == 1) {
      Put(1, kSquare, 0, 15, 4);
      pp.FallCountdown = 1;
      pp.RowsDropped = c.dropped;
      pp.RowsFallen = c.fallen - 1;
    }
    if (ctx.panels.LastAward[1] != 0) throw Stop{};
  });
  EXPECT_EQ(ctx.well.WellPiece[19][6], kSquare);  // landed on rows 18..19
  EXPECT_EQ(ctx.panels.LastAward[1], c.points);
}

INSTANTIATE_TEST_SUITE_P(Falling, LandingTest,
                         ::testing::Values(LandingCase{2, 5, 1, 2, 11},    // 7 x 1.5 = 10.5
                                           LandingCase{6, 7, 18, 20, 25},  // 13 x 1.9 = 24.7
                                           LandingCase{6, 7, 19, 20, 25},  // 13 x 1.95 = 25.35
                                           LandingCase{2, 5, 1, 3, 9}),    // 7 x 4/3 = 9.33
                         [](const auto& info) {
                           const LandingCase& c = info.param;
                           return "Points" + std::to_string(c.base + c.perRow) + "Dropped" +
                                  std::to_string(c.dropped) + "Of" + std::to_string(c.fallen);
                         });

TEST_F(FallingTest, EscPausesUntilAKeyThatDoesNotAct) {
  int row = 0;
  std::array<std::uint8_t, platform::kDisplayedBytes> screen{};
  Play([&](int n) {
    auto& pp = ctx.players[1];
    if (n == 1) {
      row = pp.Row;
      Key("\x1b");
    }
    if (n == 100) screen = machine->LastPicture().cells;
    if (n == 200) {
      EXPECT_EQ(pp.Row, row) << "fell during the pause";
      EXPECT_EQ(status, "PAUSED - press a key");
      EXPECT_EQ(overlay, std::vector<std::string>{"PAUSED - press a key"});
      // The animations go on colouring it; its characters stay.
      const auto& now = machine->LastPicture().cells;
      for (std::size_t at = 0; at < now.size(); at += 2)
        ASSERT_EQ(now[at], screen[at]) << "the notice is not on the game's screen";
      Key("J");
    }
    if (n == 260) {
      EXPECT_EQ(status, "") << "the title comes back with play";
      EXPECT_TRUE(overlay.empty());
      EXPECT_EQ(pp.Column, 4);
      EXPECT_EQ(pp.PendingLeft, 0);
      EXPECT_GT(pp.Row, row) << "play goes on";
      throw Stop{};
    }
  });
}

TEST_F(FallingTest, QuitKeysEndTheGameAndTakeThePreviewAway) {
  for (const std::string& key : {std::string(1, '\x11'), std::string{'\0', '\x10'}}) {
    ctx.GameEnded = false;
    Play([&](int n) {
      if (n == 1) Key(key);
    });
    EXPECT_TRUE(ctx.GameEnded);
    const auto& pp = ctx.players[1];
    const auto& next = Def(pp.NextPiece);
    const int i = next.topRow[0];
    int j = next.leftColumn[0];
    while (next.grid[0][i][j] <= 0) ++j;
    const int row = WellTop + pp.PreviewRow + i - 1;
    const int column = BlueWellLeft + 2 * (pp.PreviewColumn + j);
    for (int page : {0, 1}) {
      const std::uint8_t* cell =
          machine->Adapter().Memory() + page * 4096 + (row - 1) * 160 + (column - 1) * 2;
      EXPECT_EQ(cell[0], 219);
      EXPECT_EQ(cell[1], 127);
    }
  }
}

TEST_F(FallingTest, LockingInRowZeroEndsTheGameUnlessAClearedRowBringsItDown) {
  for (const bool clears : {false, true}) {
    for (int r = 1; r <= WellHeight; ++r) {
      for (int c = 1; c <= WellWidth; ++c) {
        // Rows 2..20 are full but for column 10; row 1 lacks the square's two cells.
        const bool filled = r >= 2 ? c < WellWidth : clears && c != 6 && c != 7;
        ctx.well.WellPiece[r][c] = filled ? 3 : -1;
        ctx.well.WellLink[r][c] = filled ? 1 : 0;
      }
    }
    ctx.LinesGoal = ctx.LinesLeft = 1;
    ctx.GameEnded = false;
    Play([&](int n) {
      if (n == 1) Put(1, kSquare, 0, -3, 4);  // columns 6..7
    });
    EXPECT_EQ(ctx.GameEnded, !clears);
    EXPECT_EQ(ctx.LinesLeft, clears ? 0 : 1);
    EXPECT_EQ(ctx.players[1].Row, -2);  // it fell once, to rows 0..1
  }
}

TEST_F(FallingTest, TeamPieceWaitsAboveTheOtherAndLocksOnlyOnTheWell) {
  Team();
  ctx.RoundNumber = 7;  // the hazard counter follows BLUE's steps only
  const auto& blue = ctx.players[1];
  const auto& red = ctx.players[2];
  int redRow = 99;
  bool waited = false;
  Play([&](int n) {
    if (n == 1) {
      EXPECT_EQ(blue.Column, 1);
      EXPECT_EQ(red.Column, 6);
      Put(1, kSquare, 0, 5, 4);  // rows 7..8
      Put(2, kSquare, 0, 1, 4);  // rows 3..4
      Key("s");                  // RED drops
      redRow = red.Row;
      return;
    }
    if (red.Row < redRow) throw Stop{};  // RED's next piece
    redRow = red.Row;
    if (blue.Piece == kSquare && blue.Column == 4) {
      EXPECT_LT(red.Row + 3, blue.Row + 2) << "overlap at frame " << n;
      EXPECT_EQ(ctx.hazards.HazardSteps, blue.RowsFallen - 1);
      waited = waited || red.Row + 3 == blue.Row + 1;
    }
  });
  EXPECT_TRUE(waited);
  for (int r = 17; r <= 20; ++r) {
    EXPECT_EQ(ctx.well.WellPiece[r][6], kSquare) << "row " << r;
    EXPECT_EQ(ctx.well.WellPiece[r][7], kSquare) << "row " << r;
  }
  EXPECT_EQ(ctx.well.WellPiece[16][6], -1);
}

TEST_F(FallingTest, APieceOnTheWellAndOnTheOtherPieceWaitsForTheOtherToMove) {
  Team();
  int blueRowAtLock = 0;
  Play([&](int n) {
    if (n == 1) {
      Put(1, kSquare, 0, 8, 5);  // rows 10..11, columns 7..8
      Put(2, kSquare, 0, 6, 4);  // rows 8..9, columns 6..7
      ctx.well.WellPiece[10][6] = 3;
      ctx.well.WellLink[10][6] = 1;
      Key("s");
    }
    if (ctx.well.WellPiece[9][6] == kSquare) {
      blueRowAtLock = ctx.players[1].Row;
      throw Stop{};
    }
  });
  EXPECT_EQ(blueRowAtLock, 9);  // RED locked only once BLUE had moved on
}

TEST_F(FallingTest, TheDemoPlaysItsPlanAndAnyKeyEndsIt) {
  ctx.DemoMode = true;
  ctx.DemoThinkTime = 0;
  FillColumnLimits(ctx);
  play::Placement plan;
  int row = 99, frame = -1, column = -1;
  bool landed = false;
  Play([&](int n) {
    const auto& pp = ctx.players[1];
    if (n == 1) {
      ctx.demo.deadline = ctx.platform.Clock();
      plan = PlanPlacement(ctx, pp.Piece, pp.NextPiece, pp.Column);
    } else if (!landed && pp.Row < row) {
      landed = true;
      Key("x");
    }
    if (!landed) {
      row = pp.Row;
      frame = pp.Frame;
      column = pp.Column;
    }
  });
  EXPECT_TRUE(ctx.GameEnded);
  EXPECT_EQ(frame, plan.frame);
  EXPECT_EQ(column, plan.slideColumn);
}

}  // namespace
}  // namespace zantil
