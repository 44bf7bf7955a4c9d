/*
 * Places a band of text lines in the middle of the screen and paints it into a pixel buffer.
 * DrawOverlayBand takes the rows from OverlayBandRows and the column from OverlayLeft, darkens the
 * picture under the band, then draws each character with the glyph LetteringGlyph finds.
 */
#include "platform/overlay.h"

#include <algorithm>
#include <utility>

#include "platform/glyphs.h"

#include "platform/glyphs.h"

namespace zantil::platform {

OverlayRows OverlayBandRows(std::span<const std::string> lines) {
  if (lines.empty()) return {};
  // Three lines make a band of 5 rows, [10, 15) of 25. More lines than fit are held to the
  // screen's height.
  const int height = std::min(kRows, static_cast<int>(lines.size()) + 2);
  const int top = (kRows - height) / 2;
  return {top, top + height};
}

int OverlayLeft(std::span<const std::string> lines) {
  std::size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  // Limiting the width to the screen keeps the column from going negative.
  return (kColumns - static_cast<int>(std::min<std::size_t>(widest, kColumns))) / 2;
}

int LetteringGlyph(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return glyph::SmallLetter(c);
  if (c >= '0' && c <= '9') return glyph::SmallDigit(c - '0');
  static constexpr std::pair<char, int> kSigns[] = {
      {'.', glyph::SmallFullStop},   {'-', glyph::SmallHyphen},
      {',', glyph::SmallComma},      {':', glyph::SmallColon},
      {'!', glyph::SmallExclamation}, {'\'', glyph::SmallApostrophe},
      {'/', glyph::SmallSlash}};
  for (const auto& [sign, code] : kSigns)
    if (sign == c) return code;
  return -1;
}

void DrawOverlayBand(std::vector<std::uint32_t>& pixels,
                     const std::array<std::uint8_t, kFontBytes>& font,
                     std::span<const std::string> lines, int firstRow, int lastRow) {
  const OverlayRows rows = OverlayBandRows(lines);
  // The band is cut to the rows asked for. No lines give an empty band, which ends here too.
  const int from = std::max(rows.top, firstRow), to = std::min(rows.bottom, lastRow);
  if (from >= to || pixels.size() < static_cast<std::size_t>(kPictureWidth) * kPictureHeight)
    return;
  // The picture shows through at a sixth of its brightness, tinted blue.
  for (int y = from * kScanLines; y < to * kScanLines; ++y) {
    std::uint32_t* line = &pixels[static_cast<std::size_t>(y) * kPictureWidth];
    for (int x = 0; x < kPictureWidth; ++x) {
      const std::uint32_t p = line[x];
      // An eighth and a thirty-second make 5/32. The masks remove bits shifted in from the
      // neighbouring colour, and no sum overflows its byte: white becomes 0x26264E.
      line[x] = ((p >> 3) & 0x1F1F1F) + ((p >> 5) & 0x070707) + 0x000028;
    }
  }
  constexpr std::uint32_t kInk = 0xFFFFFF;
  const int left = OverlayLeft(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = rows.top + 1 + static_cast<int>(i);
    // Also drops the lines that a band cut to the screen's height has no room for.
    if (row < from || row >= to) continue;
    const std::string& text = lines[i];
    const int length = std::min(kColumns - left, static_cast<int>(text.size()));
    for (int k = 0; k < length; ++k) {
      const int glyph = LetteringGlyph(text[static_cast<std::size_t>(k)]);
      // A blank has no glyph either, so its cell keeps the darkened picture.
      if (glyph < 0) continue;
      for (int scan = 0; scan < kScanLines; ++scan) {
        // A glyph is kScanLines bytes, one for each scan line, with the leftmost pixel in the
        // highest bit.
        const std::uint8_t bits = font[static_cast<std::size_t>(glyph) * kScanLines + scan];
        std::uint32_t* out = &pixels[static_cast<std::size_t>(row * kScanLines + scan) *
                                         kPictureWidth +
                                     static_cast<std::size_t>((left + k) * kCellWidth)];
        for (int x = 0; x < kCellWidth; ++x)
          if (bits & (0x80 >> x)) out[x] = kInk;
      }
    }
  }
}

}  // namespace zantil::platform
