// State of the display layer: the page pair, the glow of palette register 8,
// the logo and its colour sweep, and the dissolve order.
#pragma once

#include <array>
#include <string>

namespace zantil::display {

// Page masks: bit 0 the shown page, bit 1 the drawing page.
inline constexpr int kShownPage = 1;
inline constexpr int kDrawingPage = 2;
inline constexpr int kBothPages = 3;

inline constexpr int TitlePage = 2;
inline constexpr int SparePage = 3;

// Palette register 8 glows on the menu and in SOLO rounds; at rest it holds
// dark grey.
inline constexpr int kGlowRegister = 8;
inline constexpr int kGlowColour = 0x38;

struct PageSet {
  int shown = 0;
  int drawing = 1;
};

struct LogoSweep {
  int Tick = 0;        // 0..4 while running; negative holds the sweep
  int Column = 1;      // 1..17, the logo column recoloured next
  int ColourStep = 1;  // 1..7
  int Row = 3;         // top row of the four-row logo
  int LeftColumn = 32;
};

// A saved sweep position (column, colour step) of one of the two logos.
struct SweepPosition {
  int Column = 1;
  int ColourStep = 1;
};

struct ScreenState {
  PageSet pages;
  bool GlowCycling = false;
  int glowCounter = 0;  // frames counted towards the next glow step
  int glowStep = 0;     // 0..8
  LogoSweep logoSweep;
  int savedLogoRow = 8;
  SweepPosition titleLogo;  // sweep position of the title page logo
  SweepPosition menuLogo;   // sweep position of the menu page logo
  // 1000 units of two cells (byte offsets within a page).
  std::array<int, 1000> DissolveOrder{};
  // LogoColumns(1..17): four glyph codes each, top row first (index 0 unused).
  std::array<std::string, 18> LogoColumns{};
};

}  // namespace zantil::display
