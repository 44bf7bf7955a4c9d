// What the review-picture tools share: a headless run that finds the font
// beside the tool, a text screen ready to paint, and the PNG writer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "shell/context.h"

namespace zantil::tools {

// A headless platform that looks for the assets in assetsDir (when given),
// the current folder and the folder of the running tool.
std::unique_ptr<platform::Platform> MakeReviewPlatform(const char* assetsDir);

// Text mode with the game's font, page 0 shown and page 1 drawn, bright
// backgrounds in place of blinking, and the start palette.
void PrepareReviewScreen(Context& ctx);

// The five lines-left figures, 5 down to 1, in white on the shown page: two
// rows of three cells each, from (row, column), `step` columns apart.
void PaintLinesLeftFigures(Context& ctx, int row, int column, int step);

// Writes the picture as a PNG with its pixels doubled both ways, so the
// glyphs read at a glance. On failure tells why on stderr, after `tool`.
bool WriteDoubledPng(const platform::Picture& picture, const std::string& path,
                     std::string_view tool);

}  // namespace zantil::tools
