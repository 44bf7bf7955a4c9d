// Review pictures of the font, painted with the game's own operations and
// rendered by its own display adapter, written as PNGs (pixels doubled):
//
//   zantil_font_sheets CONTACT.png WORDS.png [ASSETS_DIR]
//
// CONTACT.png: all 256 glyphs on a grid, each on a dark blue cell beside its
// code. WORDS.png: the big letters, digits and signs set as words, with the
// boxed keys, the lines-left figures, the game-over box, the bonus bar and
// the logo, as the game shows them.
#include <iostream>
#include <string>

#include "display/big_text.h"
#include "display/paint.h"
#include "display/screen_state.h"
#include "platform/glyphs.h"
#include "review_setup.h"
#include "shell/context.h"

namespace {

using namespace zantil;

constexpr int kShown = display::kShownPage;

// The font's small characters, found in codes the game leaves free.
std::string Small(const std::string& text) {
  std::string out;
  for (char ch : text) {
    int code = glyph::Space;
    if (ch >= 'A' && ch <= 'Z')
      code = glyph::SmallLetter(ch);
    else if (ch >= '0' && ch <= '9')
      code = glyph::SmallDigit(ch - '0');
    else if (ch == '.')
      code = glyph::SmallFullStop;
    else if (ch == '-')
      code = glyph::SmallHyphen;
    else if (ch == ',')
      code = glyph::SmallComma;
    else if (ch == ':')
      code = glyph::SmallColon;
    out.push_back(static_cast<char>(code));
  }
  return out;
}

// Both glyphs of a joined block's picture.
std::string Block(int first) { return {static_cast<char>(first), static_cast<char>(first + 1)}; }

void PaintContactSheet(Context& ctx) {
  ClearPages(ctx, display::kBothPages);
  for (int g = 0; g < 256; ++g) {
    const int row = 2 + g / 16, column = 1 + 5 * (g % 16);
    std::string label = std::to_string(g);
    label.insert(0, 3 - label.size(), ' ');
    PaintText(ctx, Small(label), kLightGrey, kBlack, At{row, column}, kShown);
    PaintText(ctx, std::string(1, static_cast<char>(g)), kWhite, kBlue, At{row, column + 3},
              kShown);
  }
  PaintText(ctx, Small("ZANTIL FONT: CODES 0 TO 255, EACH GLYPH ON A BLUE CELL"), kYellow, kBlack,
            At{19, 2}, kShown);
  PaintText(ctx, Small("1-46 LOGO  47-57 KEY FRAME  64-110 LINES-LEFT FIGURES  111-118 ARROWS"),
            kLightCyan, kBlack, At{21, 2}, kShown);
  PaintText(ctx, Small("128-213 BIG DIGITS, SIGNS AND LETTERS  216 CURSOR  219 BLOCK"), kLightCyan,
            kBlack, At{22, 2}, kShown);
  PaintText(ctx, Small("224-255 JOINED BLOCKS A-P  OTHER FREE CODES: SMALL LETTERS AND DIGITS"),
            kLightCyan, kBlack, At{23, 2}, kShown);
}

void PaintWords(Context& ctx) {
  ClearPages(ctx, display::kBothPages);
  PaintBigText(ctx, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", kWhite, kBlack, At{1, 2}, kShown);
  PaintBigText(ctx, "0123456789 .:,;!?`'-/()", kYellow, kBlack, At{2, 2}, kShown);
  PaintBigText(ctx, std::string{kUpArrow, ' ', kDownArrow, ' ', kRightArrow, ' ', kLeftArrow},
               kYellow, kBlack, At{2, 52}, kShown);
  PaintBigText(ctx, "THE QUICK BROWN FOX JUMPS", kWhite, kBlack, At{4, 2}, kShown);
  PaintBigText(ctx, "OVER THE LAZY DOG.", kWhite, kBlack, At{5, 2}, kShown);
  PaintBigText(ctx, "NOVICE  AMATEUR  EXPERT", kLightGreen, kBlack, At{7, 2}, kShown);
  PaintBigText(ctx, "DEITY  (QUIT)  ``ENTER''", kLightRed, kBlack, At{8, 2}, kShown);
  PaintBigText(ctx, "GREAT SCORE!!", kWhite, kBlack, At{10, 2}, kShown);
  PaintBigText(ctx, "TODAY'S BEST", kLightCyan, kBlack, At{11, 2}, kShown);
  PaintText(ctx, BigNumber(1234567), kLightMagenta, kBlack, At{12, 2}, kShown);
  PaintBigText(ctx, "ROUND", kWhite, kLightGrey, At{14, 2}, kShown);
  PaintBigText(ctx, " 12 ", kLightCyan, kLightGrey, At{15, 2}, kShown);
  PaintBigText(ctx, "LINES LEFT", kWhite, kLightGrey, At{14, 14}, kShown);
  PaintText(ctx, BigNumber(98765), kLightBlue, kLightGrey, At{15, 14}, kShown);
  PaintText(ctx, BigNumber(4321), kLightRed, kLightGrey, At{16, 14}, kShown);

  // Boxed keys as the menu and the keys dialog show them.
  PaintBoxedBigText(ctx, "1", kWhite, At{18, 3}, kShown);
  PaintBoxedBigText(ctx, "D", kWhite, At{18, 8}, kShown);
  PaintBoxedBigText(ctx, "I", kLightGrey, At{18, 13}, kShown);
  PaintBoxedBigText(ctx, std::string(1, kLeftArrow), kYellow, At{18, 18}, kShown);
  PaintBoxedBigText(ctx, "ESC", kLightCyan, At{18, 23}, kShown);
  PaintBigText(ctx, "PLEASE", kLightMagenta, kBlack, At{21, 3}, kShown);
  PaintBigText(ctx, "SELECT", kLightMagenta, kBlack, At{22, 3}, kShown);
  PaintBigText(ctx, "A SKILL", kLightMagenta, kBlack, At{23, 3}, kShown);
  PaintBigText(ctx, "LEVEL.", kLightMagenta, kBlack, At{24, 4}, kShown);

  // The lines-left figures 5 down to 1.
  tools::PaintLinesLeftFigures(ctx, 10, 32, 5);

  // The game-over box and the bonus bar, strung from block halves.
  using namespace glyph;
  std::string edge = Block(BlockJoinedBottomRight), bottom = Block(BlockJoinedTopRight);
  const std::string side =
      Block(BlockJoinedTopBottom) + std::string(10, ' ') + Block(BlockJoinedTopBottom);
  for (int i = 0; i < 5; ++i)
    edge += Block(BlockJoinedLeftRight), bottom += Block(BlockJoinedLeftRight);
  edge += Block(BlockJoinedBottomLeft);
  bottom += Block(BlockJoinedTopLeft);
  PaintText(ctx, edge, kWhite, kLightRed, At{14, 40}, kShown);
  PaintText(ctx, side, kWhite, kLightRed, At{15, 40}, kShown);
  PaintText(ctx, side, kWhite, kLightRed, At{16, 40}, kShown);
  PaintText(ctx, bottom, kWhite, kLightRed, At{17, 40}, kShown);
  PaintBigText(ctx, "GAME", kWhite, kLightRed, At{15, 43}, kShown);
  PaintBigText(ctx, "OVER", kWhite, kLightRed, At{16, 43}, kShown);
  const std::string bar = static_cast<char>(BlockJoinedRight) +
                          std::string(18, static_cast<char>(BlockJoinedLeftRight)) +
                          static_cast<char>(BlockJoinedLeft + 1);
  PaintText(ctx, bar, kLightGrey, kDarkGrey, At{21, 30}, kShown);
  PaintBigText(ctx, "BONUS", kWhite, kLightGrey, At{22, 35}, kShown);

  // The logo, each column in a colour of the sweep.
  static const int kSweep[7] = {12, 6, 14, 10, 11, 9, 13};
  for (int c = 0; c < 17; ++c) {
    std::string column;
    for (const auto& row : Logo) column.push_back(static_cast<char>(row[c]));
    PaintTextDown(ctx, column, kSweep[(c / 3) % 7], kBlack, At{20, 58 + c}, kShown);
  }
}

bool Write(const platform::Picture& picture, const std::string& path) {
  return tools::WriteDoubledPng(picture, path, "zantil_font_sheets");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: zantil_font_sheets CONTACT.png WORDS.png [ASSETS_DIR]\n";
    return 2;
  }
  auto machine = tools::MakeReviewPlatform(argc == 4 ? argv[3] : nullptr);
  Context ctx(*machine);
  try {
    tools::PrepareReviewScreen(ctx);
    PaintContactSheet(ctx);
    machine->WaitRetrace();
    if (!Write(machine->LastPicture(), argv[1])) return 1;
    PaintWords(ctx);
    machine->WaitRetrace();
    if (!Write(machine->LastPicture(), argv[2])) return 1;
  } catch (const platform::PlatformError& failure) {
    std::cerr << "zantil_font_sheets: " << failure.message << "\n";
    return 1;
  }
  return 0;
}
