/*
 * Removes full rows from the shared Well once a piece has locked, in the grid and on both display
 * pages. ClearFullRows has MarkFullRows flag the rows in column 0, makes one award for the whole
 * batch, then takes the flagged rows from top to bottom: cut the joins, whiten, flicker, collapse
 * the pages, shift the grid. A shift touches rows 1 to r and leaves column 0 alone, so the flags
 * of rows further down stay right.
 */
#include "play/line_clear.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "display/big_text.h"
#include "display/frame_clock.h"
#include "display/paint.h"
#include "play/drawing.h"
#include "play/play_context.h"
#include "play/well.h"

namespace zantil {
namespace {

struct Clear {
  int points;
  std::string_view caption;
};
// By the number of rows cleared at once; the caption's colour is
// (n - 1) mod 7 + 9 on light grey.
constexpr std::array<Clear, 5> kClears{
    {{0, ""}, {50, "SINGLE"}, {150, "DOUBLE"}, {450, "TRIPLE"}, {900, "ZANTIL"}}};
constexpr int kCaptionBackground = kLightGrey;
constexpr int kFlickerFlipsWithSound = 7;
constexpr int kFlickerFlipsSilent = 14;
constexpr int kWellLeft[3] = {0, BlueWellLeft, RedWellLeft};

// A falling run of notes, closer and longer for each later row (k 0, 2, 4, 6).
void PlayRowSweep(PlayContext& ctx, int k) {
  ctx.platform.PlayMusic("MBMLT255L64");
  // With k 0 the step is 10: 70, 60, 50 first and 20, 10, 0 last. With k 6 it is 4, ending on 16,
  // 12, 8. At k 10 the step would be 0 and the loop would not end.
  const int d = 10 - k;
  for (int a = 60; a >= 10; a -= d) {
    for (int note : {a + d, a, a - d}) {
      std::string command(1, 'N');
      command.append(std::to_string(note));
      ctx.platform.PlayMusic(command);
    }
  }
}

// One page's collapse on screen: the rows above removed row r move down one
// row, from the bottom up, and Well row 1 becomes empty.
void CollapseDrawingPage(PlayContext& ctx, int r) {
  const bool team = ctx.PlayerCount == 2;
  // The other player's falling piece is not settled; left on the page, it would be copied down
  // with the rows.
  if (team) EraseOtherPiece(ctx, display::kDrawingPage);
  // Going upwards, a row is copied on before it is overwritten. The last step, rr 0, moves the two
  // rows above the well as well.
  for (int rr = r; rr >= 0; --rr) {
    for (int well = 1; well <= 2; ++well) {
      if (!(ctx.PlayerMask & well)) continue;
      CopyCellSpan(ctx, 2 * WellWidth, At{WellTop + rr - 2, kWellLeft[well] + 2},
                   display::kDrawingPage, At{WellTop + rr - 1, kWellLeft[well] + 2},
                   display::kDrawingPage);
    }
  }
  std::uint8_t* page =
      ctx.platform.Adapter().Memory() + ctx.screen.pages.drawing * platform::kPageBytes;
  for (int well = 1; well <= 2; ++well) {
    if (!(ctx.PlayerMask & well)) continue;
    // Rows and columns count from 1, hence each - 1. A screen row is 160 bytes, two per cell, and
    // a block is two cells wide.
    std::uint8_t* cell = page + (WellTop - 1) * 160 + (kWellLeft[well] + 2 - 1) * 2;
    for (int i = 0; i < 2 * 2 * WellWidth; ++i) cell[i] = 0;
  }
}

}  // namespace

void RelinkRow(PlayContext& ctx, int row, int sides) {
  // ClearFullRows passes row 0 when the top row is full and the floor row when the bottom one is.
  if (row < 1 || row > WellHeight) return;
  const play::Catalogue& cat = ctx.catalogue;
  for (int c = 1; c <= WellWidth; ++c) {
    int& link = ctx.well.WellLink[row][c];
    // The OR only adds closed sides: a block closed on the right (2) and now at the bottom (1)
    // looks up 2 | 1 = 3.
    link = cat.LinkFromSides[cat.ClosedSides[link] | sides];
  }
  DrawWellRow(ctx, row, display::kBothPages);
}

int ClearFullRows(PlayContext& ctx) {
  const int n = MarkFullRows(ctx, true);
  if (n == 0) return 0;
  // n is used as an index unchecked, so one lock must not fill more than four rows.
  const Clear& clear = kClears[n];
  const int captionRow = WellTop + WellHeight + 1;
  const int captionColumn = WellMargin + 3;
  ctx.scoreboard->Award(clear.points, captionRow, 2 * WellWidth + WellMargin + 1, -1);
  PaintBigTextInPlayerWell(ctx, clear.caption, (n - 1) % 7 + 9, kCaptionBackground,
                           At{captionRow, captionColumn}, display::kBothPages);
  const bool team = ctx.PlayerCount == 2;
  int k = -2;
  for (int r = 1; r <= WellHeight; ++r) {
    if (ctx.well.WellPiece[r][0] == 0) continue;
    ctx.well.WellPiece[r][0] = 0;
    k += 2;
    if (ctx.SoundOn) PlayRowSweep(ctx, k);
    ++ctx.LinesCleared[ctx.CurrentPlayer];
    ctx.scoreboard->ShowLinesCleared(ctx.CurrentPlayer);
    RelinkRow(ctx, r - 1, 1);  // the row above loses its joins downwards
    RelinkRow(ctx, r, 15);     // the row's own blocks stand alone
    RelinkRow(ctx, r + 1, 4);  // the row below loses its joins upwards
    // Whitened on the drawing page only, so that the flips below alternate between the white and
    // the ordinary row.
    for (int c = 1; c <= WellWidth; ++c) {
      PaintTextInPlayerWell(ctx, ctx.catalogue.LinkGlyphs[1], kWhite, kLightGrey,
                            At{WellTop + r - 1, WellMargin + 2 * c}, display::kDrawingPage);
    }
    if (team) DrawOtherPiece(ctx, display::kDrawingPage);
    const int flips = ctx.SoundOn ? kFlickerFlipsWithSound : kFlickerFlipsSilent;
    for (int i = 0; i < flips; ++i) FlipPages(ctx);
    // Each page is collapsed while it is hidden, with a flip between, so it does not matter which
    // page an odd or even number of flips left showing.
    CollapseDrawingPage(ctx, r);
    if (team) DrawOtherPiece(ctx, display::kDrawingPage);
    FlipPages(ctx);
    CollapseDrawingPage(ctx, r);
    for (int rr = r; rr >= 2; --rr) {
      for (int c = 1; c <= WellWidth; ++c) {
        ctx.well.WellPiece[rr][c] = ctx.well.WellPiece[rr - 1][c];
        ctx.well.WellLink[rr][c] = ctx.well.WellLink[rr - 1][c];
      }
    }
    for (int c = 1; c <= WellWidth; ++c) {
      ctx.well.WellPiece[1][c] = -1;
      ctx.well.WellLink[1][c] = 0;
    }
  }
  PaintTextInPlayerWell(ctx, std::string(2 * clear.caption.size(), ' '), kBlack, kLightGrey,
                        At{captionRow, captionColumn}, display::kBothPages);
  ctx.LinesLeft -= n;
  if (ctx.LinesLeft < 0) ctx.LinesLeft = 0;
  ctx.scoreboard->ShowLinesLeft();
  return n;
}

}  // namespace zantil
