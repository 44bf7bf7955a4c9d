#include "shell/startup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "display/backdrop.h"
#include "display/frame_clock.h"
#include "display/paint.h"
#include "display/transitions.h"
#include "frontend/keyfile.h"
#include "platform/glyphs.h"
#include "platform/number_text.h"
#include "play/catalogue.h"
#include "shell/context.h"

namespace zantil {
namespace {

using display::SparePage;
using display::TitlePage;
using platform::kPageBytes;

// The adapter's palette for the game, in write order: bright colours without
// the adapter's added white, register 8 a dark grey that the glow pulses.
constexpr int kStartPalette[][2] = {{0, 0x00},  {display::kGlowRegister, display::kGlowColour},
                                    {7, 0x07},  {15, 0x3F},
                                    {9, 0x09},  {1, 0x01},
                                    {10, 0x12}, {2, 0x02},
                                    {12, 0x24}, {4, 0x04},
                                    {14, 0x36}, {6, 0x26},
                                    {13, 0x2D}, {5, 0x05},
                                    {11, 0x1B}, {3, 0x03},
                                    {15, 0x3F}, {7, 0x07}};

// Lock sounds, one per piece index mod 7.
constexpr const char* kPieceTunes[7] = {"MBMLT255 L64O3CO5C L32O3G", "MBMLT255 L64O3DO5D L32O3A",
                                        "MBMLT255 L64O3EO5E L32O3B", "MBMLT255 L64O3FO5F L32O4C",
                                        "MBMLT255 L64O3GO5G L32O4D", "MBMLT255 L64O3AO5A L32O4E",
                                        "MBMLT255 L64O3BO5B L32O4F"};

// Fills the displayed cells of a page with blanks in one colour.
void BlankPage(Context& ctx, int page, int colour) {
  std::uint8_t* cells = ctx.platform.Adapter().Memory() + page * kPageBytes;
  for (int i = 0; i < platform::kDisplayedBytes; i += 2) {
    cells[i] = ' ';
    cells[i + 1] = static_cast<std::uint8_t>(colour);
  }
}

// The console's own page is the spare page 3: shown, blank, no cursor (the
// emulated adapter draws none). Nothing is ever written through the console.
void ConsoleOnSparePage(Context& ctx, int colour) {
  BlankPage(ctx, SparePage, colour);
  ctx.platform.Adapter().ShowPage(SparePage);
}

void CreateState(Context& ctx) {
  ctx.catalogue = {};
  for (auto& frames : ctx.LeftmostColumn) frames.fill(0);
  for (auto& frames : ctx.RightmostColumn) frames.fill(0);
  ctx.well = {};
  const int rows = WellHeight + 1;
  ctx.RowWeight[0] = 0;
  for (int i = 1; i <= rows; ++i) ctx.RowWeight[i] = rows * rows - (rows - i) * (rows - i);

  auto& screen = ctx.screen;
  screen.logoSweep.Column = 1;
  screen.logoSweep.ColourStep = 1;
  screen.titleLogo = {1, 1};
  screen.menuLogo = {1, 1};

  for (auto& table : ctx.ScoreTables)
    for (auto& entry : table) entry = ScoreEntry{};
  ctx.RowColours = {0, 15, 11, 10, 14, 6, 12, 13, 9, 11, 10};
  ctx.ScoreFileName = "ZANTIL.SCO";
  for (auto& table : ctx.EntryRow) table.fill(-1);
  ctx.KeyFileName = "ZANTIL.KEY";
}

}  // namespace

float DemoThinkTimeFrom(std::string_view commandLine) {
  if (commandLine.empty()) return 0.5f;
  return platform::TextToNumber(commandLine);
}

void LoadFont(Context& ctx) {
  const auto image = ctx.platform.LoadImage("ZANTIL.FNT");
  constexpr std::size_t kGlyphTable = 16;  // the first 16 bytes are not used
  if (image.size() < kGlyphTable + platform::kFontBytes)
    throw platform::PlatformError{"Bad file format: ZANTIL.FNT holds " +
                                  std::to_string(image.size()) + " bytes, a font needs " +
                                  std::to_string(kGlyphTable + platform::kFontBytes)};
  ctx.platform.Adapter().LoadFont(std::span<const std::uint8_t, platform::kFontBytes>(
      image.data() + kGlyphTable, platform::kFontBytes));
}

void SetStartPalette(Context& ctx) {
  for (const auto& [reg, value] : kStartPalette) SetPalette(ctx, reg, value);
}

namespace {

// The logo as the columns the sweep draws, and where it stands.
void PrepareLogo(Context& ctx) {
  auto& screen = ctx.screen;
  for (int c = 1; c <= 17; ++c) {
    std::string column;
    for (const auto& row : glyph::Logo) column.push_back(static_cast<char>(row[c - 1]));
    screen.LogoColumns[c] = column;
  }
  screen.logoSweep.Row = WellTop + 5;
  screen.logoSweep.LeftColumn = 32;
}

// The title image dissolves in; its lower area is then blanked for the
// score tables on the drawing page and the title page, while the screen
// keeps the whole image for now.
void ShowTitle(Context& ctx) {
  auto& machine = ctx.platform;
  auto& screen = ctx.screen;
  const auto title = machine.LoadImage("ZANTIL.SCR");
  std::copy_n(title.begin(), std::min<std::size_t>(title.size(), kPageBytes),
              machine.Adapter().Memory() + TitlePage * kPageBytes);
  CopyCells(ctx, 2048, TitlePage * kPageBytes, screen.pages.drawing * kPageBytes);

  screen.logoSweep.Tick = -1000;
  screen.GlowCycling = false;
  SetPalette(ctx, display::kGlowRegister, display::kGlowColour);
  Dissolve(ctx);

  for (int row = 10; row <= 21; ++row)
    PaintText(ctx, std::string(row <= 11 ? 61 : 60, ' '), kBlack, kBlack, At{row, 11},
              display::kDrawingPage);
  CopyCells(ctx, 2048, screen.pages.drawing * kPageBytes, TitlePage * kPageBytes);
}

}  // namespace

void StartUp(Context& ctx) {
  auto& machine = ctx.platform;
  auto& screen = ctx.screen;

  // 80 x 25 colour text; the console cleared in 7 on 0, then moved to page 3.
  machine.SetTextMode();
  BlankPage(ctx, 0, 0x07);
  ConsoleOnSparePage(ctx, 0x07);

  machine.Randomize(machine.Clock() / 10);
  ctx.DemoThinkTime = DemoThinkTimeFrom(machine.CommandLine());

  CreateState(ctx);
  LoadKeyFile(ctx);
  ReadPlayTables(ctx);
  LoadFont(ctx);

  ConsoleOnSparePage(ctx, 0x00);

  ShowPages(ctx, 0, 1);
  ClearPages(ctx, display::kBothPages);
  // No blinking, so all 16 background colours are there.
  machine.Adapter().SetModeControl(0);
  SetStartPalette(ctx);

  LoadCatalogue(ctx);
  for (int i = 0; i < 7; ++i) ctx.PieceTunes[i] = kPieceTunes[i];
  PrepareLogo(ctx);

  ShowPages(ctx, 0, 1);
  ClearPages(ctx, display::kBothPages);
  // The spare page keeps the backdrop the first menu screen is built on.
  PaintBackdrop(ctx, SparePage);
  BuildDissolveOrder(ctx);
  ShowTitle(ctx);

  // The colour sweep now runs over the title image's logo.
  screen.savedLogoRow = screen.logoSweep.Row;
  screen.logoSweep.Row = 3;
  screen.logoSweep.Tick = 0;

  do {
    WaitFrames(ctx, 1);
  } while (machine.PollKey().empty());
}

}  // namespace zantil
