// Where the two wells stand on the 80 x 25 screen, and whose they are. Well row w is screen row
// w + WellTop - 1; Well column c is the two cells from screen column
// BlueWellLeft + 2 * c in the BLUE well, WellDistance columns further right
// in the RED one.
#pragma once

namespace zantil {

inline constexpr int WellHeight = 20;
inline constexpr int WellWidth = 10;
inline constexpr int WellTop = 3;
inline constexpr int WellMargin = 6;
inline constexpr int BlueWellLeft = WellMargin;
inline constexpr int RedWellLeft = 80 - 2 * WellWidth - WellMargin - 2;  // 52
inline constexpr int WellDistance = RedWellLeft - BlueWellLeft;          // 46

// Players, and well masks (bit 0 the BLUE well, bit 1 the RED well): a
// player's number is the mask of the player's own well.
inline constexpr int kBluePlayer = 1;
inline constexpr int kRedPlayer = 2;
inline constexpr int kBlueWell = 1;
inline constexpr int kRedWell = 2;
inline constexpr int kBothWells = 3;

}  // namespace zantil
