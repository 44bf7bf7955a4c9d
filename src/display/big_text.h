// The large typeface: each character becomes one or two glyphs, each a full
// text cell; big numbers with a separator every three digits.
#pragma once

#include <string>
#include <string_view>

namespace zantil {
struct DisplayContext;

std::string BigGlyphs(std::string_view text);
void PaintBigText(DisplayContext& ctx, std::string_view text, int foreground, int background,
                  int row, int column, int mask);
void PaintBigTextInWells(DisplayContext& ctx, std::string_view text, int foreground, int background,
                         int row, int column, int mask);
void PaintBigTextInPlayerWell(DisplayContext& ctx, std::string_view text, int foreground,
                              int background, int row, int column, int mask);
void PaintBoxedBigText(DisplayContext& ctx, std::string_view text, int foreground, int row,
                       int column, int mask);
std::string NumberText(float value);
std::string BigNumber(float value);

}  // namespace zantil
