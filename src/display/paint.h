// Cell painting primitives: text, colour runs and copies written straight
// into the text pages at a screen position (row 1..25, column 1..80), in one
// of the adapter's 16 colours on another. `pages` is a page mask
// (kShownPage, kDrawingPage or kBothPages); with both the shown page is
// written first.
#pragma once

#include <string_view>

namespace zantil {
struct DisplayContext;

// The adapter's 16 colours, as foreground or background of a cell. Palette
// register 8 (kDarkGrey) also glows; see display::kGlowRegister.
enum Colour : int {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};

// A screen position: row 1..25, column 1..80.
struct At {
  int row;
  int column;
};

void PaintText(DisplayContext& ctx, std::string_view text, int foreground, int background, At at,
               int pages);
void PaintColourRun(DisplayContext& ctx, int count, int foreground, int background, At at,
                    int pages);
void PaintTextDown(DisplayContext& ctx, std::string_view text, int foreground, int background,
                   At at, int pages);
void PaintColourRunDown(DisplayContext& ctx, int count, int foreground, int background, At at,
                        int pages);

// Painting in the wells: `at` is in BLUE-well columns, and the RED well's
// cells are WellDistance columns further right. InWell paints in each well
// of a well mask, InWells in the wells in play (PlayerMask), InPlayerWell in
// CurrentPlayer's well.
void PaintTextInWell(DisplayContext& ctx, int wells, std::string_view text, int foreground,
                     int background, At at, int pages);
void PaintColourRunInWell(DisplayContext& ctx, int wells, int count, int foreground, int background,
                          At at, int pages);
void PaintTextInWells(DisplayContext& ctx, std::string_view text, int foreground, int background,
                      At at, int pages);
void PaintTextInPlayerWell(DisplayContext& ctx, std::string_view text, int foreground,
                           int background, At at, int pages);

// Copies 2 * count bytes of text memory, one byte at a time upwards.
void CopyCells(DisplayContext& ctx, int count, int source, int destination);
// Copies `count` cells from a position of one page (kShownPage or
// kDrawingPage) to a position of each page of `toPages`.
void CopyCellSpan(DisplayContext& ctx, int count, At from, int fromPage, At to, int toPages);
// Blanks the 2000 displayed cells of each page in the mask.
void ClearPages(DisplayContext& ctx, int pages);

}  // namespace zantil
