// Notices drawn over the picture outside the emulated screen (the pause's
// band, the key help): where they stand and how a host that draws pixels
// draws them, in the game's own one-cell lettering.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/adapter.h"

namespace zantil::platform {

// The text rows [top, bottom) a band of `lines` covers: the lines and a row
// of margin above and below, in the middle of the 25 rows.
struct OverlayRows {
  int top = 0;
  int bottom = 0;
};
OverlayRows OverlayBandRows(std::span<const std::string> lines);

// The column at which the lines start: the widest one centred, the others
// beside it on the left.
int OverlayLeft(std::span<const std::string> lines);

// The glyph of the font's one-cell lettering that shows c (letters in
// capitals), or -1 when it has none.
int LetteringGlyph(char c);

// Blends a band of `lines` into a 640 x 350 picture's pixels (0xRRGGBB): the
// rows under it darkened, the lines in the font's lettering from OverlayLeft. Rows
// [firstRow, lastRow) of cells only; the rest of the band is left alone.
void DrawOverlayBand(std::vector<std::uint32_t>& pixels,
                     const std::array<std::uint8_t, kFontBytes>& font,
                     std::span<const std::string> lines, int firstRow = 0, int lastRow = kRows);

}  // namespace zantil::platform
