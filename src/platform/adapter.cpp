/*
 * Turns text memory, font and palette into pixels and works out how little of the screen has to be
 * drawn again. The register writes of TextAdapter only change its stored state; TakePicture copies
 * that state into a Picture. The free functions work on pictures alone, so a picture stays as it
 * was while the game goes on writing. ChangedCells and RenderCells read a cell through the same
 * RegistersOfCell, which keeps what counts as changed in step with what is drawn.
 */
#include "platform/adapter.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zantil::platform {

namespace {
// The adapter's own palette as the mode set leaves it.
constexpr std::array<std::uint8_t, 16> kDefaultPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
}  // namespace

// For 0x14, bit 2 gives red 0xAA and bit 4 gives green 0x55, so the result is 0xAA5500, a brown.
std::uint32_t PaletteColour(int value) {
  const auto channel = [value](int high, int low) -> std::uint32_t {
    return ((value >> high) & 1) * 0xAAu + ((value >> low) & 1) * 0x55u;
  };
  return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

void RenderPicture(const Picture& picture, std::vector<std::uint32_t>& pixels) {
  pixels.resize(static_cast<std::size_t>(kPictureWidth) * kPictureHeight);
  RenderCells(picture, pixels, 0, 0, kColumns, kRows);
}

CellRect ChangedCells(const Picture& before, const Picture& after) {
  // Switching the blink mode changes how attribute bit 7 is read, so cells with equal bytes can
  // still look different.
  if (after.font != before.font || after.blink != before.blink) return {0, 0, kColumns, kRows};
  // A palette write (the glow pulses one register) recolours only the cells
  // that show that register; a blink phase only the blinking cells.
  std::array<bool, 16> recoloured{};
  bool anyRecoloured = false;
  for (int i = 0; i < 16; ++i) {
    recoloured[i] = after.palette[i] != before.palette[i];
    anyRecoloured = anyRecoloured || recoloured[i];
  }
  const bool blinkTurned = after.blink && after.blinkPhaseOn != before.blinkPhaseOn;
  if (!anyRecoloured && !blinkTurned && after.cells == before.cells) return {};
  // The rectangle starts inside out so that the first changed cell sets all four sides. If only a
  // register that no cell shows was changed, right stays -1 and the result is empty.
  CellRect rect{kColumns, kRows, -1, -1};
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int at = (row * kColumns + column) * 2;
      // The registers of the later picture are enough: a cell whose attribute differs is already
      // caught by the byte comparison.
      const CellRegisters look = RegistersOfCell(after, at);
      if (after.cells[at] != before.cells[at] || after.cells[at + 1] != before.cells[at + 1] ||
          recoloured[look.foreground] || recoloured[look.background] ||
          (blinkTurned && (after.cells[at + 1] & 0x80))) {
        rect.left = std::min(rect.left, column);
        rect.right = std::max(rect.right, column + 1);
        rect.top = std::min(rect.top, row);
        rect.bottom = std::max(rect.bottom, row + 1);
      }
    }
  }
  return rect.right < 0 ? CellRect{} : rect;
}

void RenderCells(const Picture& picture, std::vector<std::uint32_t>& pixels, int left, int top,
                 int right, int bottom) {
  left = std::clamp(left, 0, kColumns);
  // Clamping right to no less than left, and bottom to no less than top, makes a reversed
  // rectangle draw nothing.
  right = std::clamp(right, left, kColumns);
  top = std::clamp(top, 0, kRows);
  bottom = std::clamp(bottom, top, kRows);
  std::array<std::uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = PaletteColour(picture.palette[i]);
  for (int row = top; row < bottom; ++row) {
    for (int column = left; column < right; ++column) {
      const CellRegisters look = RegistersOfCell(picture, (row * kColumns + column) * 2);
      const std::uint32_t fg = colours[look.foreground];
      const std::uint32_t bg = colours[look.background];
      for (int line = 0; line < kScanLines; ++line) {
        // A foreground hidden by the blink phase becomes a row of zero bits, so the whole cell
        // shows its background.
        const int bits = look.visible ? picture.font[look.glyph * kScanLines + line] : 0;
        std::uint32_t* out =
            &pixels[static_cast<std::size_t>(row * kScanLines + line) * kPictureWidth +
                    column * kCellWidth];
        for (int dot = 0; dot < kCellWidth; ++dot) {
          out[dot] = (bits & (0x80 >> dot)) ? fg : bg;
        }
      }
    }
  }
}

TextAdapter::TextAdapter() { SetTextMode(); }

void TextAdapter::SetTextMode() {
  memory_.fill(0);
  // The built-in font is plain: this program always loads its own.
  font_.fill(0);
  // The cleared font counts as a new one, so that pictures taken earlier copy it. The constructor
  // passes here too, which keeps 0 free for pictures made by hand.
  ++fontVersion_;
  palette_ = kDefaultPalette;
  startAddress_ = 0;
  latchedPage_ = 0;
  blink_ = true;
}

void TextAdapter::WriteCrtc(int index, int value) {
  if (index == 12) {
    startAddress_ = (startAddress_ & 0x00FF) | ((value & 0xFF) << 8);
  } else if (index == 13) {
    startAddress_ = (startAddress_ & 0xFF00) | (value & 0xFF);
  }
}

void TextAdapter::ShowPage(int page) {
  // Page 3 begins at word 6144, so register 12 gets 24 and StartPage computes 6144 * 2 / 4096 = 3.
  WriteCrtc(12, (page * 2048) / 256);
  WriteCrtc(13, 0);
}

int TextAdapter::StartPage() const { return (startAddress_ * 2 / kPageBytes) % kPages; }

void TextAdapter::SetPalette(int reg, int value) {
  palette_[reg & 15] = static_cast<std::uint8_t>(value & 0x3F);
}

void TextAdapter::SetModeControl(int value) { blink_ = (value & 0x08) != 0; }

void TextAdapter::LoadFont(std::span<const std::uint8_t, kFontBytes> glyphs) {
  std::copy(glyphs.begin(), glyphs.end(), font_.begin());
  ++fontVersion_;
}

void TextAdapter::TakePicture(std::uint64_t frame, Picture& out) {
  latchedPage_ = StartPage();
  // A start address that runs past the end of text memory wraps, as the
  // adapter's address counter does.
  const std::size_t base = (static_cast<std::size_t>(startAddress_) * 2) % kMemoryBytes;
  // With start address 15000, base is 30000: 2768 bytes come from the end of memory and the other
  // 1232 from its beginning.
  const std::size_t first = std::min<std::size_t>(kDisplayedBytes, kMemoryBytes - base);
  std::memcpy(out.cells.data(), memory_.data() + base, first);
  std::memcpy(out.cells.data() + first, memory_.data(), kDisplayedBytes - first);
  // Only the numbers are compared, so a Picture used again must have been filled by this same
  // adapter.
  if (out.fontVersion != fontVersion_) {
    out.font = font_;
    out.fontVersion = fontVersion_;
  }
  out.palette = palette_;
  out.blink = blink_;
  // The adapter blinks every 16 frames.
  out.blinkPhaseOn = ((frame / 16) % 2) == 0;
  out.frame = frame;
}

}  // namespace zantil::platform
