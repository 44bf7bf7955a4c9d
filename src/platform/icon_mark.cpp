#include "platform/icon_mark.h"

#include <algorithm>
#include <array>

namespace zantil::platform {

namespace {

// The pieces, by letter: an L of red over the blue one, and a yellow bar.
constexpr std::array<const char*, 3> kMark = {"rr.", "bry", "bby"};
constexpr int kMarkCells = 3;

struct PieceColours {
  char piece;
  std::uint32_t fill, edge;
};
// The game's block colours: the dark fill and the bright edge of a piece.
constexpr PieceColours kPieces[] = {
    {'r', 0xFFAA0000, 0xFFFF0000}, {'b', 0xFF0000AA, 0xFF0000FF}, {'y', 0xFFFFAA00, 0xFFFFFF00}};

char PieceAt(int row, int column) {
  if (row < 0 || row >= kMarkCells || column < 0 || column >= kMarkCells) return '.';
  return kMark[row][column];
}

}  // namespace

void PaintIconMark(std::vector<std::uint32_t>& pixels, int width, int left, int top, int cell) {
  const int edge = std::max(1, (cell + 4) / 8);  // the piece's edge line, in pixels
  // Cells too small for a dot that reads go without.
  const int dot = cell < 8 ? 0 : cell / 4;
  const int dotStart = (cell - dot) / 2;
  for (int row = 0; row < kMarkCells; ++row) {
    for (int column = 0; column < kMarkCells; ++column) {
      const char piece = PieceAt(row, column);
      const auto colours = std::find_if(std::begin(kPieces), std::end(kPieces),
                                        [piece](const PieceColours& p) { return p.piece == piece; });
      if (colours == std::end(kPieces)) continue;
      // A side or corner of the cell is on the piece's edge where the cell
      // beyond it belongs to another piece or to none.
      const auto outside = [&](int dy, int dx) { return PieceAt(row + dy, column + dx) != piece; };
      for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) {
          const int dy = y < edge ? -1 : y >= cell - edge ? 1 : 0;
          const int dx = x < edge ? -1 : x >= cell - edge ? 1 : 0;
          const bool onEdge = (dy != 0 && outside(dy, 0)) || (dx != 0 && outside(0, dx)) ||
                              (dy != 0 && dx != 0 && outside(dy, dx));
          const bool onDot = x >= dotStart && x < dotStart + dot && y >= dotStart &&
                             y < dotStart + dot;
          const int px = left + column * cell + x, py = top + row * cell + y;
          if (px < 0 || py < 0 || px >= width) continue;
          const auto at = static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(px);
          if (at < pixels.size()) pixels[at] = onEdge || onDot ? colours->edge : colours->fill;
        }
      }
    }
  }
}

std::vector<std::uint32_t> DrawIconMark(int size) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size),
                                    0);
  const int cell = std::max(1, size * 15 / 16 / kMarkCells);
  const int start = (size - cell * kMarkCells) / 2;
  PaintIconMark(pixels, size, start, start, cell);
  return pixels;
}

}  // namespace zantil::platform
