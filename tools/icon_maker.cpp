// Draws the desktop icon from the game's logo: the four logo rows of the
// title image, rendered with the game's font, in the colours of the logo's
// colour wave, on a black square, once for each size asked for (up to 32
// pixels only the logo's first block tower).
//
//   zantil_icons OUTPUT_DIR SIZE...     writes OUTPUT_DIR/zantil-SIZE.png
//
// ZANTIL.FNT and ZANTIL.SCR are looked for in the current folder and the
// folder of this program (where the build puts them).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "display/animations.h"
#include "display/paint.h"
#include "display/screen_state.h"
#include "platform/adapter.h"
#include "platform/png_writer.h"
#include "review_setup.h"
#include "shell/context.h"

namespace {

using namespace zantil;

// The logo in the title image: rows 3..6, columns 32..48.
constexpr int kLogoRow = 3, kLogoColumn = 32, kLogoRows = 4, kLogoColumns = 17;
// The picture is shown at 4:3, so a pixel is this much taller than wide.
constexpr double kPixelHeight =
    (480.0 / platform::kPictureHeight) / (640.0 / platform::kPictureWidth);

// The logo as 0xRRGGBB pixels, kLogoColumns x kLogoRows cells.
std::vector<std::uint32_t> RenderLogo(Context& ctx) {
  const auto title = ctx.platform.LoadImage("ZANTIL.SCR");
  std::uint8_t* shown = ctx.platform.Adapter().Memory() + ctx.screen.pages.shown * 4096;
  std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 4096), shown);
  for (int c = 0; c < kLogoColumns; ++c) {
    PaintColourRunDown(
        ctx, kLogoRows,
        kLogoSweepColours[static_cast<std::size_t>(c) * kLogoSweepColours.size() / kLogoColumns],
        kBlack, At{kLogoRow, kLogoColumn + c}, display::kShownPage);
  }
  ctx.platform.WaitRetrace();
  std::vector<std::uint32_t> screen;
  platform::RenderPicture(ctx.platform.LastPicture(), screen);
  const int width = kLogoColumns * platform::kCellWidth;
  const int height = kLogoRows * platform::kScanLines;
  std::vector<std::uint32_t> logo(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int sx = (kLogoColumn - 1) * platform::kCellWidth + x;
      const int sy = (kLogoRow - 1) * platform::kScanLines + y;
      logo[static_cast<std::size_t>(y * width + x)] =
          screen[static_cast<std::size_t>(sy * platform::kPictureWidth + sx)];
    }
  }
  return logo;
}

// Part of the logo, in cells: the whole of it for the larger icons, its
// first block tower for the small ones, where letters would not read.
struct LogoPart {
  int columns, rows;
};
constexpr LogoPart kWholeLogo{kLogoColumns, kLogoRows};
constexpr LogoPart kTower{3, 2};

// A size x size icon: the part of the logo as large as the square less a
// margin allows, at its 4:3 proportions, centred; each pixel the mean of
// 8 x 8 samples.
std::vector<std::uint32_t> DrawIcon(const std::vector<std::uint32_t>& logo, LogoPart part,
                                    int size) {
  const int logoWidth = kLogoColumns * platform::kCellWidth;
  const int partWidth = part.columns * platform::kCellWidth;
  const int partHeight = part.rows * platform::kScanLines;
  const double room = size * 15.0 / 16.0;
  const double aspect = partHeight * kPixelHeight / partWidth;  // shown height per width
  const double width = aspect <= 1 ? room : room / aspect;
  const double height = width * aspect;
  const double left = (size - width) / 2, top = (size - height) / 2;
  std::vector<std::uint32_t> icon(static_cast<std::size_t>(size * size));
  constexpr int kSamples = 8;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int r = 0, g = 0, b = 0;
      for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
          const double u = (x + (i + 0.5) / kSamples - left) / width;
          const double v = (y + (j + 0.5) / kSamples - top) / height;
          if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
          const int px = static_cast<int>(u * partWidth), py = static_cast<int>(v * partHeight);
          const std::uint32_t p = logo[static_cast<std::size_t>(py * logoWidth + px)];
          r += static_cast<int>(p >> 16 & 0xFF);
          g += static_cast<int>(p >> 8 & 0xFF);
          b += static_cast<int>(p & 0xFF);
        }
      }
      constexpr int kCount = kSamples * kSamples;
      icon[static_cast<std::size_t>(y * size + x)] =
          static_cast<std::uint32_t>((r / kCount) << 16 | (g / kCount) << 8 | (b / kCount));
    }
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: zantil_icons OUTPUT_DIR SIZE...\n";
    return 2;
  }
  try {
    auto machine = tools::MakeReviewPlatform(nullptr);
    Context ctx(*machine);
    tools::PrepareReviewScreen(ctx);
    const auto logo = RenderLogo(ctx);
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (int a = 2; a < argc; ++a) {
      const int size = std::stoi(argv[a]);
      if (size < 8 || size > 1024) {
        std::cerr << "zantil_icons: a size is 8..1024, not " << argv[a] << "\n";
        return 2;
      }
      std::string error;
      const auto path = folder / ("zantil-" + std::to_string(size) + ".png");
      if (!platform::WritePng(path, size, size,
                              DrawIcon(logo, size <= 32 ? kTower : kWholeLogo, size), &error)) {
        std::cerr << "zantil_icons: " << error << "\n";
        return 1;
      }
    }
  } catch (const platform::PlatformError& failure) {
    std::cerr << "zantil_icons: " << failure.message << "\n";
    return 1;
  } catch (const std::exception& failure) {
    std::cerr << "zantil_icons: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
