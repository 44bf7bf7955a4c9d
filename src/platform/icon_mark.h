// The game's mark: three pieces joined into a square of 3 x 3 cells, drawn
// as the game draws its blocks (a dark fill, a bright edge round each piece
// and, where a cell has room for it, a bright dot in each cell), on a transparent ground. The icons and the
// window's icon show it.
#pragma once

#include <cstdint>
#include <vector>

namespace zantil::platform {

// Paints the mark with cells of `cell` pixels, its top left corner at
// (left, top), into 0xAARRGGBB pixels `width` to a row.
void PaintIconMark(std::vector<std::uint32_t>& pixels, int width, int left, int top, int cell);

// The mark centred on a transparent size x size square, with a small margin.
std::vector<std::uint32_t> DrawIconMark(int size);

}  // namespace zantil::platform
