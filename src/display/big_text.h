// The large typeface: each character becomes one or two glyphs, each a full
// text cell; big numbers with a separator every three digits.
#pragma once

#include <string>
#include <string_view>

namespace zantil {
struct Context;

std::string BigGlyphs(std::string_view text);
void PaintBigText(Context& ctx, std::string_view text, int foreground, int background, int row,
                  int column, int mask);
void PaintBigTextInWells(Context& ctx, std::string_view text, int foreground, int background,
                         int row, int column, int mask);
void PaintBigTextInPlayerWell(Context& ctx, std::string_view text, int foreground, int background,
                              int row, int column, int mask);
void PaintBoxedBigText(Context& ctx, std::string_view text, int foreground, int row, int column,
                       int mask);
std::string NumberText(float value);
std::string BigNumber(float value);

}  // namespace zantil
