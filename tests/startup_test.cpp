/*
 * Runs the start-up sequence against a made-up font and title image in a temporary folder, and
 * checks what it leaves behind. Start parses a key script into the configuration and creates the
 * machine and the context; StartUp or ProgramMain then runs until a scripted key, a frame limit, a
 * quit or a missing file ends it. The checks read two records: the list of pictures, indexed by
 * frame, and the adapter's memory, palette and font as they stand at the end. Rows and columns
 * count from 1, as the program's screen positions do.
 */
#include "shell/startup.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "display/backdrop.h"
#include "display_fixture.h"
#include "shell/program.h"
#include "test_support.h"

namespace zantil {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RecordingDisplay;
using testing::WriteImage;

// The area is 4 rows by 17 columns. Its colours are left out of comparisons because the sweep
// recolours them while the title is showing.
bool InLogo(int row, int column) { return row >= 3 && row <= 6 && column >= 32 && column <= 48; }

// A program run in a fresh folder with a fixture font and title image.
class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest() {
    // A 16-byte header, then 256 glyphs of 14 bytes. The varying fill makes a font loaded from the
    // wrong offset differ from the file.
    font.assign(16 + 256 * 14, '\0');
    for (int i = 16; i < static_cast<int>(font.size()); ++i) font[i] = static_cast<char>(i * 13);
    WriteImage(folder / "ZANTIL.FNT", font);
    // 80 * 25 cells of two bytes take 4000 bytes; the other 96 are filled too, so that copying
    // them can be checked.
    title.assign(4096, '\0');
    for (int i = 0; i < 4096; i += 2) {
      // Letters are never blanks and the colours stay within 0x10..0x16, so title cells cannot be
      // mistaken for cleared ones (blank, colour 0) or for the sweep's colours 12 and 6.
      title[i] = static_cast<char>('A' + i % 26);
      title[i + 1] = static_cast<char>(0x10 + i % 7);
    }
    WriteImage(folder / "ZANTIL.SCR", title);
    config.dataDir = folder;
    config.assetsDir = folder;
    config.seed = 3;
  }

  void Start(const std::string& script) {
    std::string error;
    // A failed assertion returns from Start alone, not from the test that called it.
    ASSERT_TRUE(platform::ParseKeyScript(script, config.script, &error)) << error;
    testing::StartRun(machine, ctx, config, std::make_unique<RecordingDisplay>(pictures));
  }
  int TitleGlyph(int row, int column) {
    // Two bytes a cell, 160 a row: row 3, column 32 is at 2 * 160 + 31 * 2 = 382, with its colour
    // at 383.
    return static_cast<unsigned char>(title[(row - 1) * 160 + (column - 1) * 2]);
  }
  int TitleColour(int row, int column) {
    return static_cast<unsigned char>(title[(row - 1) * 160 + (column - 1) * 2 + 1]);
  }
  const std::uint8_t* Page(int page) { return machine->Adapter().Memory() + page * 4096; }

  testing::TempFolder folder{"zantil-startup"};
  std::string font, title;
  platform::RunConfig config;
  // Declared before the machine, so it is destroyed after the machine whose display records into
  // it.
  std::vector<platform::Picture> pictures;
  std::unique_ptr<platform::Platform> machine;
  std::unique_ptr<Context> ctx;
};

TEST(DemoThinkTime, ComesFromTheCommandLine) {
  struct Case {
    const char* text;
    float value;
  };
  // Leading blanks are skipped and reading stops at the first character that fits no number. Only
  // empty text gives the default 0.5; text with no number at its start gives 0, and a negative
  // value is kept.
  for (const Case& c : {Case{"", 0.5f}, Case{"2", 2}, Case{"   2", 2}, Case{"1.5x", 1.5f},
                        Case{"x1", 0}, Case{"-3", -3}})
    EXPECT_EQ(DemoThinkTimeFrom(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(StartUpTest, TitleDissolvesInAndTheFirstKeyEndsStartUp) {
  // A key typed during the dissolve is the one that ends the wait.
  Start("30 a\n");
  StartUp(*ctx);
  EXPECT_EQ(machine->Frame(), 64u);
  // Start-up has taken the key, so the code that follows it does not see the same key again.
  EXPECT_EQ(machine->PollKey(), "");

  // Picture f shows 16 (f - 1) units of the title; picture 64 all of it.
  ASSERT_EQ(pictures.size(), 65u);
  auto cellsOfTitle = [&](const platform::Picture& picture) {
    int cells = 0;
    for (int i = 0; i < 2000; ++i)
      cells += picture.cells[2 * i] == static_cast<std::uint8_t>(title[2 * i]);
    return cells;
  };
  EXPECT_EQ(cellsOfTitle(pictures[1]), 0);
  EXPECT_EQ(cellsOfTitle(pictures[2]), 32);
  EXPECT_EQ(cellsOfTitle(pictures[63]), 62 * 32);
  EXPECT_EQ(cellsOfTitle(pictures[64]), 2000);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (InLogo(row, column)) continue;
      ASSERT_EQ(pictures[64].cells[(row - 1) * 160 + (column - 1) * 2 + 1],
                TitleColour(row, column));
    }
  }
  // The sweep has begun on the logo's first column.
  EXPECT_EQ(pictures[64].cells[2 * 160 + 31 * 2 + 1], 12);
  EXPECT_EQ(pictures[64].palette[9], 0x09);
  EXPECT_FALSE(pictures[64].blink);
}

TEST_F(StartUpTest, StateWhenTheMainLoopBegins) {
  config.commandLine = " 2";
  // With no key scripted, start-up would wait at the title for good; the frame limit stops it
  // there by throwing RunEnded.
  config.frames = 200;
  Start("");
  EXPECT_THROW(StartUp(*ctx), platform::RunEnded);

  EXPECT_EQ(ctx->DemoThinkTime, 2.0f);
  EXPECT_EQ(ctx->RowWeight[0], 0);
  EXPECT_EQ(ctx->RowWeight[1], 41);
  EXPECT_EQ(ctx->RowWeight[20], 440);
  EXPECT_EQ(ctx->RowWeight[21], 441);
  EXPECT_EQ(ctx->PieceTunes[3], "MBMLT255 L64O3FO5F L32O4C");
  EXPECT_EQ(ctx->screen.LogoColumns[3], testing::Codes({3, 35, 191, 17}));
  EXPECT_EQ(ctx->screen.LogoColumns[17], testing::Codes({14, 46, 169, 27}));
  EXPECT_EQ(ctx->EntryRow[1][2], -1);
  EXPECT_EQ(ctx->ScoreTables[1][10].initials, "QZX");
  EXPECT_EQ(ctx->KeyBindings[2][0], "4");
  EXPECT_TRUE(fs::exists(folder / "ZANTIL.KEY"));  // created empty at start-up

  auto& screen = ctx->screen;
  EXPECT_EQ(screen.pages.shown, 0);
  EXPECT_EQ(screen.pages.drawing, 1);
  EXPECT_FALSE(screen.GlowCycling);
  EXPECT_EQ(screen.savedLogoRow, 8);
  EXPECT_EQ(screen.logoSweep.Row, 3);
  EXPECT_EQ(screen.logoSweep.LeftColumn, 32);
  EXPECT_EQ(machine->Adapter().Palette(8), 0x38);
  EXPECT_EQ(machine->Adapter().Palette(14), 0x36);
  EXPECT_FALSE(machine->Adapter().Blink());
  EXPECT_EQ(machine->Adapter().LatchedPage(), 0);
  const auto loaded = machine->Adapter().Font();
  EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), font.begin() + 16,
                         [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));

  // The shown page keeps the whole title; the drawing page and the title
  // page have the blank area for the score tables; page 3 holds the
  // backdrop the menu is built on.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const int at = (row - 1) * 160 + (column - 1) * 2;
      ASSERT_EQ(Page(0)[at], TitleGlyph(row, column));
      // The cleared area is one column wider, to 71, on its first two rows.
      const bool blank = row >= 10 && row <= 21 && column >= 11 && column <= (row <= 11 ? 71 : 70);
      for (int page : {1, 2}) {
        ASSERT_EQ(Page(page)[at], blank ? ' ' : TitleGlyph(row, column)) << row << "," << column;
        ASSERT_EQ(Page(page)[at + 1], blank ? 0 : TitleColour(row, column));
      }
    }
  // Painting the backdrop over page 3 again must change nothing, which shows that the page already
  // held it.
  const std::vector<std::uint8_t> spare(Page(3), Page(3) + 4000);
  PaintBackdrop(*ctx, display::SparePage);
  EXPECT_TRUE(std::equal(spare.begin(), spare.end(), Page(3)));
  EXPECT_TRUE(std::equal(Page(2) + 4000, Page(2) + 4096, title.begin() + 4000,
                         [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));

  // One logo column every 5 frames from frame 64, on the shown page only.
  for (int j = 0; j < 17; ++j) {
    const int at = 2 * 160 + (31 + j) * 2 + 1;
    // Column 32 + j must still have another colour in the picture before its turn. The offset of 3
    // * 160 below checks row 6, the bottom of the logo.
    EXPECT_NE(pictures[63 + 5 * j].cells[at], 12) << j;
    EXPECT_EQ(pictures[64 + 5 * j].cells[at], 12) << j;
    EXPECT_EQ(pictures[64 + 5 * j].cells[at + 3 * 160], 12) << j;
  }
  // After 17 columns, at frame 149, the sweep is back at the first column with colour 6.
  EXPECT_EQ(pictures[64 + 5 * 17].cells[2 * 160 + 31 * 2 + 1], 6);
  EXPECT_EQ(Page(1)[2 * 160 + 31 * 2 + 1], TitleColour(3, 32));
}

TEST_F(StartUpTest, MissingFontOrTitleEndsTheRunAtItsStep) {
  for (const char* name : {"ZANTIL.SCR", "ZANTIL.FNT"}) {
    // The title stays missing on the second pass too, yet the error then names the font, so the
    // font has to be looked for first.
    fs::remove(folder / name);
    Start("");
    try {
      ProgramMain(*ctx);
      ADD_FAILURE() << "no error for " << name;
    } catch (const platform::PlatformError& error) {
      // The name, then the folders searched.
      EXPECT_EQ(error.message.rfind(std::string("File not found: ") + name + " (looked in ", 0), 0u)
          << error.message;
    }
  }
}

TEST_F(StartUpTest, AQuitSavesTheKeyFileOnlyOnceItWasRead) {
  const std::string saved = "A D S W X J L K I O 0 3       ";
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // program starts.
  std::ofstream(folder / "ZANTIL.KEY", std::ios::binary) << saved;
  // Quit at frame 0, before start-up reads the file: it is left alone.
  Start("0 quit\n");
  EXPECT_THROW(ProgramMain(*ctx), platform::QuitRequested);
  OrderlyQuit(*ctx);
  EXPECT_EQ(ReadFile(folder / "ZANTIL.KEY"), saved);

  // Quit during the title dissolve: the bindings read are written back.
  config.script = {};
  Start("20 quit\n");
  EXPECT_THROW(ProgramMain(*ctx), platform::QuitRequested);
  // Set by hand just before saving; the file then holds '/' where it held '0', and is otherwise
  // the same.
  ctx->SoundOn = true;
  OrderlyQuit(*ctx);
  EXPECT_EQ(ReadFile(folder / "ZANTIL.KEY"), "A D S W X J L K I O / 3       ");
}

}  // namespace
}  // namespace zantil
