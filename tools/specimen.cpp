// Paints a specimen screen with the game's own operations and font and writes
// it as a PNG: big captions and numbers, a boxed key, all 28 playable pieces
// in their colours with joined blocks, and the five lines-left figures.
//
//   zantil_specimen OUTPUT.png [ASSETS_DIR]
//
// ZANTIL.FNT is looked for in ASSETS_DIR, the current folder and the folder
// of this program (where the build puts it).
#include <iostream>
#include <string>

#include "display/big_text.h"
#include "display/paint.h"
#include "play/catalogue.h"
#include "review_setup.h"
#include "shell/context.h"

namespace {

using namespace zantil;

constexpr int kShown = display::kShownPage;

// Frame 0 of piece p, trimmed to its extents, with its top-left cell at
// (row, column).
void PaintPiece(Context& ctx, int p, int row, int column) {
  const auto& piece = ctx.catalogue.PieceCatalogue[p];
  const auto& grid = piece.grid[0];
  for (int r = piece.topRow[0]; r <= piece.bottomRow[0]; ++r)
    for (int c = piece.leftColumn[0]; c <= piece.rightColumn[0]; ++c) {
      const int code = grid[r][c];
      if (code <= 0) continue;
      PaintText(ctx, ctx.catalogue.LinkGlyphs[code], piece.foreground, piece.background,
                At{row + r - piece.topRow[0], column + 2 * (c - piece.leftColumn[0])}, kShown);
    }
}

void PaintSpecimen(Context& ctx) {
  // Captions and figures as the rounds, panels and dialogs show them.
  PaintBigText(ctx, "ROUND 1", kWhite, kBlack, At{2, 3}, kShown);
  PaintBigText(ctx, "COMPLETE", kYellow, kBlack, At{2, 18}, kShown);
  PaintText(ctx, BigNumber(5), kLightCyan, kBlack, At{2, 37}, kShown);
  PaintBigText(ctx, "LINES", kLightCyan, kBlack, At{2, 40}, kShown);
  PaintBoxedBigText(ctx, "S", kWhite, At{2, 54}, kShown);
  PaintBoxedBigText(ctx, std::string(1, kLeftArrow), kYellow, At{2, 59}, kShown);
  PaintText(ctx, BigNumber(1234567), kLightGreen, kBlack, At{2, 64}, kShown);
  PaintBigText(ctx, "I DID IT!", kLightRed, kBlack, At{5, 3}, kShown);
  PaintBigText(ctx, "GAME PLAY.", kLightCyan, kBlack, At{5, 20}, kShown);

  // The lines-left figures for five lines down to one.
  tools::PaintLinesLeftFigures(ctx, 5, 44, 7);

  // The four tiers of seven pieces, one tier a row.
  for (int p = 0; p < 28; ++p) PaintPiece(ctx, p, 9 + 4 * (p / 7), 4 + 11 * (p % 7));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: zantil_specimen OUTPUT.png [ASSETS_DIR]\n";
    return 2;
  }
  auto machine = tools::MakeReviewPlatform(argc == 3 ? argv[2] : nullptr);
  Context ctx(*machine);
  try {
    tools::PrepareReviewScreen(ctx);
    ReadPlayTables(ctx);
    LoadCatalogue(ctx);
    ClearPages(ctx, display::kBothPages);
    PaintSpecimen(ctx);
    machine->WaitRetrace();  // the picture of the painted page
  } catch (const platform::PlatformError& failure) {
    std::cerr << "zantil_specimen: " << failure.message << "\n";
    return 1;
  }

  if (!tools::WriteDoubledPng(machine->LastPicture(), argv[1], "zantil_specimen")) return 1;
  return 0;
}
