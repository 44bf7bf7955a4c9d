// Draws the desktop icons: the game's mark (platform/icon_mark.h), three
// joined pieces on a transparent ground, at every size; from 128 pixels on
// the word mark too, the logo's name rendered with the game's font in the
// colours of the logo's colour wave, below the mark. Smaller icons have no
// room for letters that read.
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
#include "platform/icon_mark.h"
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

// The name in the logo, in cells of its rows and columns.
struct LogoPart {
  int column, row, columns, rows;
};
constexpr LogoPart kName{9, 0, 8, 2};
// The smallest icon with the name under the mark.
constexpr int kNameFrom = 128;

// Draws the part of the logo into a width x height rectangle at (left, top)
// of the 0xAARRGGBB pixels, size to a row: each pixel from 8 x 8 samples,
// the logo's black ground transparent.
void PaintLogoPart(const std::vector<std::uint32_t>& logo, LogoPart part,
                   std::vector<std::uint32_t>& pixels, int size, int left, int top, int width,
                   int height) {
  const int logoWidth = kLogoColumns * platform::kCellWidth;
  const int partWidth = part.columns * platform::kCellWidth;
  const int partHeight = part.rows * platform::kScanLines;
  constexpr int kSamples = 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int r = 0, g = 0, b = 0, lit = 0;
      for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
          const int px = part.column * platform::kCellWidth +
                         static_cast<int>((x + (i + 0.5) / kSamples) * partWidth / width);
          const int py = part.row * platform::kScanLines +
                         static_cast<int>((y + (j + 0.5) / kSamples) * partHeight / height);
          const std::uint32_t p = logo[static_cast<std::size_t>(py * logoWidth + px)];
          if ((p & 0xFFFFFF) == 0) continue;
          r += static_cast<int>(p >> 16 & 0xFF);
          g += static_cast<int>(p >> 8 & 0xFF);
          b += static_cast<int>(p & 0xFF);
          ++lit;
        }
      }
      if (lit == 0) continue;
      const auto alpha = static_cast<std::uint32_t>(lit * 255 / (kSamples * kSamples));
      pixels[static_cast<std::size_t>((top + y) * size + left + x)] =
          alpha << 24 | static_cast<std::uint32_t>((r / lit) << 16 | (g / lit) << 8 | (b / lit));
    }
  }
}

// A size x size icon: the mark alone, or from kNameFrom on the mark over the
// name, three quarters of the square wide, at the picture's 4:3 proportions.
std::vector<std::uint32_t> DrawIcon(const std::vector<std::uint32_t>& logo, int size) {
  if (size < kNameFrom) return platform::DrawIconMark(size);
  std::vector<std::uint32_t> icon(static_cast<std::size_t>(size * size), 0);
  const int margin = size / 16, gap = size / 16;
  const int nameWidth = size * 3 / 4;
  const int nameHeight = static_cast<int>(nameWidth * kName.rows * platform::kScanLines *
                                          kPixelHeight / (kName.columns * platform::kCellWidth));
  const int cell = (size - 2 * margin - gap - nameHeight) / 3;
  const int top = (size - 3 * cell - gap - nameHeight) / 2;
  platform::PaintIconMark(icon, size, (size - 3 * cell) / 2, top, cell);
  PaintLogoPart(logo, kName, icon, size, (size - nameWidth) / 2, top + 3 * cell + gap, nameWidth,
                nameHeight);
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
      if (!platform::WritePng(path, size, size, DrawIcon(logo, size), &error,
                              platform::PngAlpha::Kept)) {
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
