// Cell painting primitives: text, colour runs and copies written straight
// into the text pages, addressed by screen row 1..25 and column 1..80.
// `mask` is a page mask: bit 0 the shown page, bit 1 the drawing page; where
// both are set the shown page is written first.
#pragma once

#include <string_view>

namespace zantil {
struct DisplayContext;

void PaintText(DisplayContext& ctx, std::string_view text, int foreground, int background, int row,
               int column, int mask);
void PaintColourRun(DisplayContext& ctx, int count, int foreground, int background, int row,
                    int column, int mask);
void PaintTextDown(DisplayContext& ctx, std::string_view text, int foreground, int background,
                   int row, int column, int mask);
void PaintColourRunDown(DisplayContext& ctx, int count, int foreground, int background, int row,
                        int column, int mask);

// Well wrappers: BLUE-well coordinates; the RED well is 46 columns right.
void PaintTextInWells(DisplayContext& ctx, std::string_view text, int foreground, int background,
                      int row, int column, int mask);
void PaintTextInPlayerWell(DisplayContext& ctx, std::string_view text, int foreground,
                           int background, int row, int column, int mask);
void PaintColourRunInPlayerWell(DisplayContext& ctx, int count, int foreground, int background,
                                int row, int column, int mask);

// Copies 2 * count bytes of text memory, one byte at a time upwards.
void CopyCells(DisplayContext& ctx, int count, int source, int destination);
// Copies a span of cells from the shown (selector bit 0 set) or drawing page
// to the same-sized span of each page in the mask.
void CopyCellSpan(DisplayContext& ctx, int count, int sourceRow, int sourceColumn,
                  int sourceSelector, int destinationRow, int destinationColumn,
                  int destinationMask);
// Blanks the 2000 displayed cells of each page in the mask.
void ClearPages(DisplayContext& ctx, int mask);

}  // namespace zantil
