#include "display/backdrop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "display/frame_clock.h"
#include "display/transitions.h"
#include "game/panels.h"
#include "play/drawing.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "test_support.h"

namespace zantil {
namespace {

using display::SparePage;

const std::filesystem::path kBuiltAssets = std::string(ZANTIL_TEST_BINARY_DIR) + "/bin";

// A rectangle of screen cells, rows and columns inclusive.
struct Cells {
  int top, bottom, left, right;
};

// The glyph and colour bytes of a cell of text page `page`.
const std::uint8_t* CellAt(const platform::TextAdapter& adapter, int page, int row, int column) {
  return adapter.Memory() + page * platform::kPageBytes + (row - 1) * 160 + (column - 1) * 2;
}

// What a player sees of one cell: the colour of each of its 8 x 14 dots.
std::vector<int> Looks(const platform::TextAdapter& adapter, int page, int row, int column) {
  const std::uint8_t* cell = CellAt(adapter, page, row, column);
  std::vector<int> dots;
  for (int line = 0; line < 14; ++line) {
    const int bits = adapter.Font()[cell[0] * 14 + line];
    for (int x = 0; x < 8; ++x) dots.push_back((bits & (0x80 >> x)) ? cell[1] & 15 : cell[1] >> 4);
  }
  return dots;
}

platform::RunConfig BuiltAssets() {
  platform::RunConfig config;
  config.assetsDir = kBuiltAssets;
  return config;
}

// The play screen's pages on the backdrop, with the game's font, in TEAM.
class StageTest : public ::testing::Test {
 protected:
  StageTest()
      : machine(std::make_unique<platform::Platform>(
            BuiltAssets(), std::make_unique<testing::RecordingDisplay>(pictures),
            std::make_unique<platform::SilentSound>())),
        ctx(*machine) {
    testing::PrepareGame(ctx);
    LoadFont(ctx);
    testing::EmptyWell(ctx);
    ctx.PlayerMask = 3;
    ctx.PlayerCount = 2;
    ctx.SoundOn = false;
    for (auto& popup : ctx.panels.popups) popup.Countdown = -1;
    for (int page : {0, 1, SparePage}) PaintBackdrop(ctx, page);
  }

  // Whether every cell of the rectangles looks on both pages as the backdrop.
  bool LooksLikeBackdrop(const std::vector<Cells>& where) {
    const auto& adapter = machine->Adapter();
    for (const Cells& r : where)
      for (int page : {0, 1})
        for (int row = r.top; row <= r.bottom; ++row)
          for (int c = r.left; c <= r.right; ++c)
            if (Looks(adapter, page, row, c) != Looks(adapter, SparePage, row, c)) return false;
    return true;
  }

  std::vector<platform::Picture> pictures;
  std::unique_ptr<platform::Platform> machine;
  Context ctx;
};

// Something the game paints beside or below the wells and takes away again.
struct LeftBehindCase {
  const char* name;
  void (*show)(Context&);
  void (*hide)(Context&);
  std::vector<Cells> cells;  // where it stands
};

void PrintTo(const LeftBehindCase& c, std::ostream* os) { *os << c.name; }

constexpr int kT = 2;

// The previews' places beside the wells: BLUE's from Well column 12, RED's up
// to Well column -1.
void Previews(Context& ctx, void (*paint)(PlayContext&, int, int, int, int, int)) {
  const auto& t = ctx.catalogue.PieceCatalogue[kT];
  const int row = 2 - t.topRow[0];
  ctx.CurrentPlayer = 1;
  paint(ctx, kT, 0, row, WellWidth - t.leftColumn[0] + 2, 3);
  ctx.CurrentPlayer = 2;
  paint(ctx, kT, 0, row, -1 - t.rightColumn[0], 3);
  ctx.CurrentPlayer = 1;
}

void Award(Context& ctx) {
  for (int p : {1, 2}) {
    ctx.CurrentPlayer = p;
    AwardPoints(ctx, 1234, 24, 27, -1);
  }
  ctx.CurrentPlayer = 1;
  WaitFrames(ctx, 30);
}

const LeftBehindCase kLeftBehind[] = {
    {"ErasedPreviews",
     [](Context& ctx) { Previews(ctx, DrawPiece); },
     [](Context& ctx) { Previews(ctx, ErasePiece); },
     {{3, 6, 30, 51}}},
    {"BadgeSlidOut",
     [](Context& ctx) {
       ctx.RoundNumber = ctx.StartRound = 2;
       ctx.LinesGoal = 8;
       ctx.LinesLeft = 3;
       ShowLinesLeftPanel(ctx);
       WaitFrames(ctx, 40);
     },
     [](Context& ctx) { RetireIndicator(ctx); },
     {{1, 25, 3, 5}, {1, 25, 76, 78}}},
    {"WipedLogo",
     [](Context& ctx) {
       ctx.screen.logoSweep.Row = 8;  // the menu's logo
       for (int c = 1; c <= 17; ++c) ctx.screen.LogoColumns[c] = "ZANT";
       RevealLogo(ctx);
     },
     [](Context& ctx) { WipeLogo(ctx); },
     {{8, 11, 31, 50}}},
    {"PointsFigures",
     Award,
     [](Context& ctx) { WaitFrames(ctx, 31); },
     {{24, 24, 8, 27}, {24, 24, 54, 73}}},
};

class LeftBehind : public StageTest, public ::testing::WithParamInterface<LeftBehindCase> {};

TEST_P(LeftBehind, WhatGoesMeltsIntoTheBackdrop) {
  GetParam().show(ctx);
  EXPECT_FALSE(LooksLikeBackdrop(GetParam().cells)) << "nothing showed";
  GetParam().hide(ctx);
  EXPECT_TRUE(LooksLikeBackdrop(GetParam().cells));
}

INSTANTIATE_TEST_SUITE_P(Stage, LeftBehind, ::testing::ValuesIn(kLeftBehind),
                         [](const auto& info) { return std::string(info.param.name); });

// A whole headless run into the first round's play, SOLO or TEAM.
struct RunCase {
  const char* name;
  const char* script;
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class PlayScreen : public ::testing::TestWithParam<RunCase> {
 protected:
  testing::TempFolder folder{"zantil-stage"};
};

TEST_P(PlayScreen, FramesStandOnBothPagesAroundBlackInteriors) {
  platform::RunConfig config = BuiltAssets();
  config.dataDir = folder;
  config.seed = 1;
  config.frames = 900;
  std::string error;
  ASSERT_TRUE(platform::ParseKeyScript(GetParam().script, config.script, &error)) << error;
  std::unique_ptr<platform::Platform> machine;
  std::unique_ptr<Context> ctx;
  testing::StartRun(machine, ctx, config);
  EXPECT_THROW(ProgramMain(*ctx), platform::RunEnded);
  ASSERT_EQ(ctx->PlayerMask, std::string(GetParam().name) == "Team" ? 3 : 1);

  auto cell = [&](int page, int row, int column) {
    const std::uint8_t* at = CellAt(machine->Adapter(), page, row, column);
    return std::pair{int{at[0]}, int{at[1]}};
  };
  auto interior = [](int row, int column) {
    return row <= 22 && ((column >= 8 && column <= 27) || (column >= 54 && column <= 73));
  };
  for (int page : {0, 1}) {
    for (int row = 1; row <= 25; ++row) {
      for (int c = 1; c <= 80; ++c) {
        // The badges, the panels and the plinths change as the game goes.
        const bool moving = (c >= 3 && c <= 5) || (c >= 76 && c <= 78) || (c >= 30 && c <= 51) ||
                            (row == 24 && interior(1, c));
        if (interior(row, c)) {
          // Below the falling pieces the wells are still empty.
          if (row >= 12) {
            EXPECT_EQ(cell(page, row, c), (std::pair{int{' '}, 0})) << page << row << c;
          }
        } else if (!moving) {
          EXPECT_EQ(cell(page, row, c), cell(SparePage, row, c)) << page << row << c;
        }
      }
    }
  }
  // The walls are grey beside the black interiors.
  for (int c : {6, 7, 28, 29, 52, 53, 74, 75}) EXPECT_EQ(cell(0, 12, c).second >> 4, 7) << c;
  EXPECT_EQ(cell(0, 23, 15).second >> 4, 7);
}

// Title key, menu, then NOVICE; TEAM is chosen with G first.
const RunCase kRuns[] = {{"Solo", "30 a\n100 Space\n400 1\n"},
                         {"Team", "30 a\n100 Space\n380 g\n420 1\n"}};

INSTANTIATE_TEST_SUITE_P(Stage, PlayScreen, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zantil
