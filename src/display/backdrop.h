// The stage the menu and every play screen stand on: a white page, a black
// interior and a grey frame for each well, and a grey plinth below each well
// where the captions and points figures appear and vanish.
#pragma once

namespace zantil {
struct DisplayContext;

// Glyphs of the frame: a line two dots thick along one edge of the cell.
inline constexpr int kFrameLeftLine = 28;
inline constexpr int kFrameRightLine = 29;
inline constexpr int kFrameBottomLine = 30;
inline constexpr int kFrameTopLine = 31;

// Paints the backdrop over the 2000 displayed cells of text page `page`.
void PaintBackdrop(DisplayContext& ctx, int page);

}  // namespace zantil
