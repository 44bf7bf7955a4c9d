// The large typeface: each character becomes one or two glyphs, each a full
// text cell; big numbers with a separator every three digits.
#pragma once

#include <string>
#include <string_view>

#include "display/paint.h"

namespace zantil {
struct DisplayContext;

// The characters of a text that BigGlyphs shows as the big arrows.
inline constexpr char kUpArrow = 24;
inline constexpr char kDownArrow = 25;
inline constexpr char kRightArrow = 26;
inline constexpr char kLeftArrow = 27;

std::string BigGlyphs(std::string_view text);
// As PaintText and its well forms (display/paint.h), in big glyphs.
void PaintBigText(DisplayContext& ctx, std::string_view text, int foreground, int background, At at,
                  int pages);
void PaintBigTextInWells(DisplayContext& ctx, std::string_view text, int foreground, int background,
                         At at, int pages);
void PaintBigTextInPlayerWell(DisplayContext& ctx, std::string_view text, int foreground,
                              int background, At at, int pages);
// Big text on black in a box drawn round it.
void PaintBoxedBigText(DisplayContext& ctx, std::string_view text, int foreground, At at,
                       int pages);
std::string NumberText(float value);
std::string BigNumber(float value);

}  // namespace zantil
