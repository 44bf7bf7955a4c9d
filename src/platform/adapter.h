// The emulated colour text adapter: text memory, start address, attribute
// palette, mode control and a loadable 8 x 14 font. The game writes its cells
// straight into Memory(); the display takes a Picture of it at every retrace.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zantil::platform {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kPageBytes = 4096;
inline constexpr int kDisplayedBytes = kColumns * kRows * 2;  // 4000
inline constexpr int kPages = 8;
inline constexpr int kMemoryBytes = kPages * kPageBytes;  // 32 KiB
inline constexpr int kGlyphs = 256;
inline constexpr int kScanLines = 14;
inline constexpr int kFontBytes = kGlyphs * kScanLines;  // 3584
inline constexpr int kCellWidth = 8;
inline constexpr int kPictureWidth = kColumns * kCellWidth;  // 640
inline constexpr int kPictureHeight = kRows * kScanLines;    // 350

// 0xRRGGBB of a six-bit rgbRGB palette value: bits 0..2 blue, green, red at
// 0xAA each, bits 3..5 their low-intensity partners at 0x55 each.
std::uint32_t PaletteColour(int value);

// What the screen shows during one frame: the latched page's displayed
// bytes seen through the font and palette in force at the frame's start.
struct Picture {
  std::array<std::uint8_t, kDisplayedBytes> cells{};
  std::array<std::uint8_t, kFontBytes> font{};
  std::array<std::uint8_t, 16> palette{};
  bool blink = true;         // mode control: colour bit 7 blinks the foreground
  bool blinkPhaseOn = true;  // the blinking foreground is visible this frame
  std::uint64_t frame = 0;
  // Which of its adapter's fonts `font` holds: the adapter counts its font
  // changes from 1 up, so a picture taken again and again copies the font
  // only after it changed. 0 for a picture made by hand.
  std::uint64_t fontVersion = 0;
};

// Whether two fonts, each with the fontVersion of the picture it came in,
// are the same: by the version when one adapter numbered both, else by the
// font itself.
inline bool SameFont(const std::array<std::uint8_t, kFontBytes>& a, std::uint64_t aVersion,
                     const std::array<std::uint8_t, kFontBytes>& b, std::uint64_t bVersion) {
  return (aVersion != 0 && aVersion == bVersion) || a == b;
}
inline bool SameFont(const Picture& a, const Picture& b) {
  return SameFont(a.font, a.fontVersion, b.font, b.fontVersion);
}

// to = from, but the font is copied only when fontVersion says it changed.
inline void AssignPicture(Picture& to, const Picture& from) {
  if (from.fontVersion == 0 || from.fontVersion != to.fontVersion) {
    to = from;
    return;
  }
  to.cells = from.cells;
  to.palette = from.palette;
  to.blink = from.blink;
  to.blinkPhaseOn = from.blinkPhaseOn;
  to.frame = from.frame;
}

// The cell at byte `at` of a picture's cells as the attribute controller
// reads it: its glyph, the palette registers of its foreground and
// background (only 8 backgrounds while blinking is on) and whether the
// foreground shows in this frame's blink phase.
struct CellRegisters {
  int glyph;
  int foreground;
  int background;
  bool visible;
};
inline CellRegisters RegistersOfCell(const Picture& picture, int at) {
  const int attribute = picture.cells[at + 1];
  CellRegisters look{picture.cells[at], attribute & 15, attribute >> 4, true};
  if (picture.blink) {
    look.background &= 7;
    look.visible = !(attribute & 0x80) || picture.blinkPhaseOn;
  }
  return look;
}

// Renders a picture to 640 x 350 pixels, 0xRRGGBB each, row by row.
void RenderPicture(const Picture& picture, std::vector<std::uint32_t>& pixels);
// Renders only cells [left, right) x [top, bottom) into pixels that already
// hold a 640 x 350 picture.
void RenderCells(const Picture& picture, std::vector<std::uint32_t>& pixels, int left, int top,
                 int right, int bottom);

// A rectangle of cells, columns [left, right) and rows [top, bottom).
struct CellRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

// The cells a display must draw again when `after` follows `before`: the
// smallest rectangle holding every cell that looks different (its bytes
// changed, a palette register it shows changed, or it blinks and the blink
// phase turned), the whole screen when the font or the blink mode changed,
// empty when nothing did.
CellRect ChangedCells(const Picture& before, const Picture& after);

class TextAdapter {
 public:
  TextAdapter();

  std::uint8_t* Memory() { return memory_.data(); }
  const std::uint8_t* Memory() const { return memory_.data(); }

  // Mode set (80 x 25 colour text): clears text memory, the built-in font and
  // default palette return, blinking is on and page 0 is shown.
  void SetTextMode();

  // CRT controller start address registers 12 and 13 (in words).
  void WriteCrtc(int index, int value);
  // Convenience for "show page k": index 12 <- (k * 2048) / 256, 13 <- 0.
  void ShowPage(int page);
  // The page the start address names now (it takes effect at the next retrace).
  int StartPage() const;

  // Attribute controller palette register 0..15 <- six-bit value.
  void SetPalette(int reg, int value);
  int Palette(int reg) const { return palette_[reg & 15]; }
  // Attribute mode control register (index 0x10): bit 3 enables blinking.
  void SetModeControl(int value);
  bool Blink() const { return blink_; }

  // Loads 256 glyphs of 14 scan lines, top line first, into block 0.
  void LoadFont(std::span<const std::uint8_t, kFontBytes> glyphs);
  std::span<const std::uint8_t, kFontBytes> Font() const { return font_; }

  // Latches the start address at the start of a retrace and takes the
  // picture of that frame.
  void TakePicture(std::uint64_t frame, Picture& out);
  int LatchedPage() const { return latchedPage_; }

 private:
  std::array<std::uint8_t, kMemoryBytes> memory_{};
  std::array<std::uint8_t, kFontBytes> font_{};
  std::array<std::uint8_t, 16> palette_{};
  std::uint64_t fontVersion_ = 0;
  int startAddress_ = 0;  // in words (two bytes)
  int latchedPage_ = 0;
  bool blink_ = true;
};

}  // namespace zantil::platform
