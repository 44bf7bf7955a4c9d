// The piece catalogue's records and tables (built by LoadCatalogue).
#pragma once

#include <array>
#include <string>

namespace zantil::play {

inline constexpr int PieceCount = 29;
inline constexpr int RandomBlock = 28;

struct PieceDef {
  int foreground = 0;
  int background = 0;
  int rotations = 1;
  // grid[frame][row][column], rows and columns 0..5: 1..16 a LinkCode, 0 an
  // empty cell with no filled neighbour, negative the HaloBits of an empty
  // cell beside the piece.
  std::array<std::array<std::array<int, 6>, 6>, 4> grid{};
  std::array<int, 4> topRow{};
  std::array<int, 4> bottomRow{};
  std::array<int, 4> leftColumn{};
  std::array<int, 4> rightColumn{};
  std::array<std::array<int, 6>, 4> columnBottom{};  // [frame][column], -1 when empty
};

struct Catalogue {
  std::array<PieceDef, PieceCount> PieceCatalogue{};
  std::array<int, 17> ClosedSides{};         // 0..16
  std::array<int, 16> LinkFromSides{};       // 0..15
  std::array<std::string, 17> LinkGlyphs{};  // 0..16, two glyph codes each
  std::array<int, 8> FillerPieces{};         // 0..7
  std::array<int, 13> GoalTable{};           // 1..12 (index 0 unused)
  std::array<int, 21> FallDelay{};           // 1..20 (index 0 unused)
};

}  // namespace zantil::play
