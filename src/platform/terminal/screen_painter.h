// Draws pictures of the text screen in a terminal: the escape sequences that
// bring the terminal from the last picture painted to the next one, re-sending
// only the characters that changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adapter.h"
#include "platform/terminal/terminal_options.h"

namespace zantil::platform {

enum class ColourDepth { TrueColour, Palette256 };

// 24-bit colour when COLORTERM (its value given, or null) says the terminal
// has it, else the 256-colour palette.
ColourDepth ColourDepthFor(const char* colorterm);

// The nearest colour of the 256-colour palette's cube and grey ramp.
int NearestPalette256(std::uint32_t rgb);

// Switches to the alternate screen, hides the cursor and stops line wrap.
std::string_view TerminalEnterSequence();
// Undoes TerminalEnterSequence and resets the colours.
std::string_view TerminalRestoreSequence();

class ScreenPainter {
 public:
  ScreenPainter(TerminalOptions::Style style, ColourDepth depth);

  // The terminal's size in characters; the next Paint redraws everything.
  void Resize(int columns, int rows);
  // The next Paint redraws everything (the screen was cleared or lost).
  void Invalidate();
  // The bytes that show this picture; "" when the terminal shows it already.
  std::string Paint(const Picture& picture);
  // Terminal characters per cell side: 1, or more in the glyph style when
  // the terminal is large enough.
  int Scale() const;

 private:
  struct Cell {
    char32_t ch = U' ';
    std::uint32_t fg = 0;
    std::uint32_t bg = 0;
    std::uint8_t kind = 0;  // 0 one column, 1 first column of a wide character, 2 its second
    bool operator==(const Cell&) const = default;
  };

  void PrepareFont(const Picture& picture, int scale);
  void BuildText(const Picture& picture);
  void BuildGlyphs(const Picture& picture, int scale);
  void Emit(std::string& out, bool full);
  void SetColours(std::string& out, const Cell& cell);
  void PaintTooSmall(std::string& out);

  TerminalOptions::Style style_;
  ColourDepth depth_;
  int columns_ = 80;
  int rows_ = 25;
  bool full_ = true;
  bool havePicture_ = false;
  bool tooSmallShown_ = false;
  Picture last_;
  // What the terminal shows: width_ x height_ characters from (left_, top_).
  int width_ = 0, height_ = 0, left_ = 0, top_ = 0;
  std::vector<Cell> shown_;
  std::vector<Cell> next_;
  // The SGR colours in force at the terminal; kNoColour when unknown.
  std::uint32_t currentFg_ = 0, currentBg_ = 0;
  // Per-glyph drawings of the font in use.
  std::array<std::uint8_t, kFontBytes> preparedFont_{};
  int preparedScale_ = 0;
  std::array<char32_t, kGlyphs> glyphChar_{};  // text style: the character
  std::array<bool, kGlyphs> glyphInverse_{};   // drawn in the background colour
  std::array<bool, kGlyphs> glyphEmpty_{};
  std::vector<std::uint8_t> sextants_;  // glyph style: scale x scale per glyph
};

}  // namespace zantil::platform
