// The one Well shared by both players, and the players' falling pieces.
#pragma once

#include <array>

#include "display/well_geometry.h"

namespace zantil::play {

// Rows 0..WellHeight + 1, columns 0..WellWidth, indexed [row][column].
using WellGrid = std::array<std::array<int, WellWidth + 1>, WellHeight + 2>;

struct WellState {
  WellGrid WellPiece{};  // -1 empty, else a catalogue index; floor row below
  WellGrid WellLink{};   // LinkCode of each block
  std::array<int, WellWidth + 1> ColumnTop{};
  std::array<int, WellHeight + 1> RowFill{};
};

struct PlayerPiece {
  int NextPiece = 0;
  int PreviewRow = 0;
  int PreviewColumn = 0;
  int NextFrame = 0;
  int Piece = 0;
  int Frame = 0;
  int Row = 0;
  int Column = 0;
  int PendingLeft = 0;
  int PendingRight = 0;
  int PendingTurns = 0;
  int SlideLeft = 0;
  int SlideRight = 0;
  bool Dropping = false;
  int DropDelay = 0;
  int RowsDropped = 0;
  int RowsFallen = 0;
  int FallCountdown = 0;
  int ShownPiece = 0;
  int ShownFrame = 0;
  int ShownRow = 0;
  int ShownColumn = 0;
};

}  // namespace zantil::play
