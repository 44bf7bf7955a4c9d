#include "shell/main_loop.h"

#include <filesystem>
#include <fstream>

#include "display_fixture.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "test_support.h"

namespace zantil {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RecordingDisplay;
using testing::WriteImage;

// Frames of the fixed steps, counted from the end of start-up (frame 64 when
// its key comes during the title's dissolve).
constexpr int kStartUpEnd = 64;
constexpr int kDissolve = 63;
constexpr int kMenuBuild = kDissolve + 30 + 21 + 10;  // dissolve, pause, logo, pause
constexpr int kMenuDraw = 2 + 9 * 4;                  // wells cleared, nine items
constexpr int kBlink = 6 * (1 + 5) + 20;
constexpr int kShutDown = 2 + 60 + 21 + 30 + kDissolve + 30;

// A whole run in a fresh folder with a fixture font and title image.
class MainLoopTest : public ::testing::Test {
 protected:
  MainLoopTest() {
    WriteImage(folder / "ZANTIL.FNT", std::string(16 + 256 * 14, '\x55'));
    std::string title(4096, '\0');
    for (int i = 0; i < 4096; i += 2) {
      title[i] = 'T';
      title[i + 1] = 0x1E;
    }
    WriteImage(folder / "ZANTIL.SCR", title);
    config.dataDir = folder;
    config.assetsDir = folder;
    config.seed = 3;
    config.frames = 20000;
  }

  void Start(const std::string& script) {
    std::string error;
    ASSERT_TRUE(platform::ParseKeyScript(script, config.script, &error)) << error;
    testing::StartRun(machine, ctx, config, std::make_unique<RecordingDisplay>(pictures));
  }
  int PictureColour(std::size_t frame, int row, int column) const {
    return pictures.at(frame).cells[(row - 1) * 160 + (column - 1) * 2 + 1];
  }

  testing::TempFolder folder{"zantil-mainloop"};
  platform::RunConfig config;
  std::vector<platform::Picture> pictures;
  std::unique_ptr<platform::Platform> machine;
  std::unique_ptr<Context> ctx;
};

TEST_F(MainLoopTest, TheFirstKeyCountsAtOnceLaterOnesOnlyAfterFifteenFrames) {
  // Pass 1: the title page comes at 190 and takes the key typed before it.
  constexpr int title1 = kStartUpEnd + 2 * kDissolve;
  constexpr int menu1 = title1 + kMenuBuild + kMenuDraw + 1;
  // Pass 2 after the blank: the title page flips in one frame; keys of its
  // first 15 frames are swallowed.
  constexpr int title2 = menu1 + 1;
  constexpr int key2 = title2 + 20;
  constexpr int menu2 = key2 + 1 + 10 + 1;  // flip back, pause, the menu's key
  Start("30 a\n100 b Space\n" + std::to_string(title2 + 6) + " c\n" + std::to_string(title2 + 14) +
        " d\n" + std::to_string(key2) + " e\n" + std::to_string(key2 + 5) + " q\n");
  ProgramMain(*ctx);
  EXPECT_EQ(machine->Frame(), static_cast<std::uint64_t>(menu2 + kBlink + kShutDown));
  EXPECT_EQ(ReadFile(folder / "ZANTIL.KEY"),
            std::string("\0K\0M\0P\0H  ", 10) + "4 6 2 8 0 " + "/ 1       ");
  EXPECT_TRUE(fs::exists(folder / "ZANTIL.SCO"));
  // The menu page dissolved in on the backdrop's white page, the title page
  // came back by a flip, and the run ends black.
  EXPECT_EQ(PictureColour(title2 - 1, 1, 1), 0x7F);
  EXPECT_EQ(PictureColour(title2, 1, 1), 0x1E);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(pictures.back().cells[2 * i + 1], 0) << i;
}

TEST_F(MainLoopTest, AnOrderlyQuitInTheMenuSavesTheKeysAndLeavesTheScoresAsRead) {
  Start("30 a\n400 quit\n");
  EXPECT_THROW(ProgramMain(*ctx), platform::QuitRequested);
  OrderlyQuit(*ctx);
  EXPECT_EQ(ReadFile(folder / "ZANTIL.KEY").size(), 30u);
  // No new entry: the score file stays as the first reading made it.
  EXPECT_TRUE(fs::exists(folder / "ZANTIL.SCO"));
  EXPECT_EQ(ReadFile(folder / "ZANTIL.SCO"), "");
}

TEST_F(MainLoopTest, TheDemonstrationPlaysAloneAndGoesStraightBackToTheMenu) {
  // TEAM from the key file; D and 1 wait for the menu.
  std::ofstream(folder / "ZANTIL.KEY", std::ios::binary)
      << std::string("\0K\0M\0P\0H  ", 10) + "4 6 2 8 0 " + "/ 3       ";
  constexpr int demoStart =
      kStartUpEnd + 2 * kDissolve + kMenuBuild + kMenuDraw + 1 + kBlink + 2 + 3 + 1 + 1 + kBlink;
  // Keys now and then end the demonstration once its pieces fall; the
  // menu refuses the rest, and the last one quits.
  std::string script = "30 a\n100 b D 1\n";
  for (int f = demoStart + 400; f <= demoStart + 1500; f += 100)
    script += std::to_string(f) + " x\n";
  script += std::to_string(demoStart + 4000) + " Q\n";
  Start(script);
  ProgramMain(*ctx);
  EXPECT_TRUE(ctx->LastWasDemo);
  EXPECT_EQ(ctx->PlayerMask, 3);
  EXPECT_EQ(ctx->PlayerCount, 2);
  EXPECT_EQ(ReadFile(folder / "ZANTIL.KEY").substr(20), "/ 3       ");
  for (int i : {0, 1}) EXPECT_EQ(ctx->EntryRow[i][1], -1);
  // Blocks fall in BLUE's well only.
  auto blocks = [&](std::size_t f, int left) {
    int n = 0;
    for (int row = 3; row <= 22; ++row)
      for (int column = left; column < left + 20; ++column)
        n += pictures.at(f).cells[(row - 1) * 160 + (column - 1) * 2] >= 224;
    return n;
  };
  EXPECT_GT(blocks(demoStart + 350, 8), 0);
  EXPECT_EQ(blocks(demoStart + 350, 54), 0);
  // The title page never comes back before the shutdown.
  for (std::size_t f = demoStart; f < pictures.size(); ++f)
    ASSERT_FALSE(pictures[f].cells[0] == 'T' && pictures[f].cells[1] == 0x1E) << f;
}

TEST_F(MainLoopTest, OnlyThePlayersNewEntriesFlashOnTheShownPage) {
  Start("30 a\n250 b\n260 Q\n");
  StartUp(*ctx);
  ctx->EntryRow[0][1] = 3;  // BLUE, all-time row 3: screen row 14
  ctx->EntryRow[1][2] = 5;  // RED's, left from an earlier TEAM game
  ctx->PlayerMask = 1;
  MainLoop(*ctx);
  constexpr int wait = kStartUpEnd + 2 * kDissolve;  // the key wait begins
  // One colour every 6 frames from 11, painted after the frame's picture.
  EXPECT_EQ(PictureColour(wait + 2, 14, 11), 11);
  EXPECT_EQ(PictureColour(wait + 2, 14, 36), 11);
  EXPECT_EQ(PictureColour(wait + 7, 14, 20), 11);
  EXPECT_EQ(PictureColour(wait + 8, 14, 20), 10);
  EXPECT_EQ(PictureColour(wait + 14, 14, 20), 14);
  EXPECT_EQ(PictureColour(wait + 8, 14, 37), PictureColour(wait, 14, 37));
  EXPECT_EQ(PictureColour(wait + 8, 16, 45), PictureColour(wait, 16, 45));
}

}  // namespace
}  // namespace zantil
