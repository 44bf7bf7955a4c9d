#include "display/backdrop.h"

#include <cstdint>

#include "display/display_context.h"
#include "display/paint.h"
#include "display/well_geometry.h"
#include "platform/glyphs.h"

namespace zantil {
namespace {

// The page: full blocks in white on light grey, the very cell that an erased
// preview, the badge's filler and the wiped logo leave behind.
constexpr int kPageGlyph = glyph::FullBlock;
constexpr int kPageColour = kWhite + 16 * kLightGrey;
constexpr int kInteriorColour = kBlack + 16 * kBlack;
constexpr int kOutline = kBlack + 16 * kLightGrey;  // black edge on the grey frame
constexpr int kShadow = kBlack + 16 * kWhite;       // black edge drawn on the white page
constexpr int kGrey = kWhite + 16 * kLightGrey;     // blank grey, as the captions are wiped
constexpr int kFloorRow = WellTop + WellHeight;     // 23, below well row 20
constexpr int kPlinthRow = kFloorRow + 1;           // 24

class Page {
 public:
  Page(DisplayContext& ctx, int page)
      : cells_(ctx.platform.Adapter().Memory() + page * platform::kPageBytes) {}
  void Put(int row, int column, int glyph, int colour) {
    std::uint8_t* cell = cells_ + (row - 1) * 160 + (column - 1) * 2;
    cell[0] = static_cast<std::uint8_t>(glyph);
    cell[1] = static_cast<std::uint8_t>(colour);
  }

 private:
  std::uint8_t* cells_;
};

// One well with its frame; `left` is the frame's outer column (6 or 52).
// The frame is a grey tray: two columns a side from the frame's top edge
// down, the floor below well row 20 and the plinth below it, outlined in
// black; the interior above the floor is black up to the top of the screen.
void PaintWell(Page& page, int left) {
  const int first = left + 2, last = left + 2 * WellWidth + 1;  // the interior
  for (int row = WellTop; row <= kPlinthRow; ++row)
    for (int c = left; c <= last + 2; ++c) page.Put(row, c, ' ', kGrey);
  for (int row = 1; row < kFloorRow; ++row)
    for (int c = first; c <= last; ++c) page.Put(row, c, ' ', kInteriorColour);
  for (int row = WellTop; row <= kPlinthRow; ++row) {
    page.Put(row, left, glyph::FrameLeftLine, kOutline);
    page.Put(row, last + 2, glyph::FrameRightLine, kOutline);
  }
  for (int c : {left, left + 1, last + 1, last + 2})
    page.Put(WellTop - 1, c, glyph::FrameBottomLine, kShadow);
  for (int c = left; c <= last + 2; ++c) page.Put(kPlinthRow + 1, c, glyph::FrameTopLine, kShadow);
}

}  // namespace

void PaintBackdrop(DisplayContext& ctx, int page) {
  Page cells(ctx, page);
  for (int row = 1; row <= 25; ++row)
    for (int c = 1; c <= 80; ++c) cells.Put(row, c, kPageGlyph, kPageColour);
  PaintWell(cells, BlueWellLeft);
  PaintWell(cells, RedWellLeft);
}

}  // namespace zantil
