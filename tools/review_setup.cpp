/*
 * Gives the picture tools a headless machine, a text screen ready for painting and a way to save
 * the result. A caller makes the platform, builds a Context on it, prepares the screen, paints,
 * waits for a retrace and then hands over the last picture.
 */
#include "review_setup.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <vector>

#include "display/frame_clock.h"
#include "display/paint.h"
#include "display/screen_state.h"
#include "hosts/headless/headless.h"
#include "platform/adapter.h"
#include "platform/glyphs.h"
#include "platform/png_writer.h"
#include "shell/startup.h"

namespace zantil::tools {

std::unique_ptr<platform::Platform> MakeReviewPlatform(const char* assetsDir) {
  platform::RunConfig config;
  // With an error code, a failed lookup gives an empty path instead of throwing.
  std::error_code ec;
  config.exeDir = std::filesystem::canonical("/proc/self/exe", ec).parent_path();
  if (assetsDir) config.assetsDir = assetsDir;
  return platform::MakeHeadlessPlatform(config);
}

void PrepareReviewScreen(Context& ctx) {
  ctx.platform.SetTextMode();
  LoadFont(ctx);
  ShowPages(ctx, 0, 1);
  ctx.platform.Adapter().SetModeControl(0);
  SetStartPalette(ctx);
}

void PaintLinesLeftFigures(Context& ctx, int row, int column, int step) {
  // Counts down from 5 to 1; each figure is three cells wide and two rows high, so a step below 3
  // makes neighbours overlap.
  for (int g = 0; g < 5; ++g) {
    std::string top, bottom;
    for (int i = 0; i < 3; ++i) {
      top.push_back(static_cast<char>(glyph::LinesLeftUpper(5 - g) + i));
      bottom.push_back(static_cast<char>(glyph::LinesLeftLower(5 - g) + i));
    }
    PaintText(ctx, top, kWhite, kBlack, At{row, column + step * g}, display::kShownPage);
    PaintText(ctx, bottom, kWhite, kBlack, At{row + 1, column + step * g}, display::kShownPage);
  }
}

bool WriteDoubledPng(const platform::Picture& picture, const std::string& path,
                     std::string_view tool) {
  std::vector<std::uint32_t> pixels, doubled;
  platform::RenderPicture(picture, pixels);
  const int w = platform::kPictureWidth, h = platform::kPictureHeight;
  doubled.resize(static_cast<std::size_t>(4 * w * h));
  // Halving with integer division repeats each source pixel in a 2 x 2 square: output (5, 3) reads
  // source (2, 1).
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 0; x < 2 * w; ++x)
      doubled[static_cast<std::size_t>(y * 2 * w + x)] =
          pixels[static_cast<std::size_t>((y / 2) * w + x / 2)];
  std::string error;
  if (!platform::WritePng(path, 2 * w, 2 * h, doubled, &error)) {
    std::cerr << tool << ": " << error << "\n";
    return false;
  }
  return true;
}

}  // namespace zantil::tools
