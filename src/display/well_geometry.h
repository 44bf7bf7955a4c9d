// Where the two wells stand on the 80 x 25 screen. Well row w is screen row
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

}  // namespace zantil
