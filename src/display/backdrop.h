// The stage the menu and every play screen stand on: a white page, a black
// interior and a grey frame for each well, and a grey plinth below each well
// where the captions and points figures appear and vanish.
#pragma once

namespace zantil {
struct DisplayContext;

// Paints the backdrop over the 2000 displayed cells of text page `page`.
void PaintBackdrop(DisplayContext& ctx, int page);

}  // namespace zantil
