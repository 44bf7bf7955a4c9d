/*
 * Turns Well cells and piece placements into character and attribute bytes in the text pages, and
 * stores a landed piece in the Well. All cell writes end in PutWellCell, which maps a Well
 * position to page memory. A player's Shown fields tie the steps together: DrawPiece and
 * RefreshFallingPieces set them, while wiping and LockPiece work from them rather than from the
 * current placement. DrawPiece, ErasePiece and LockPiece act for CurrentPlayer, so it must be set
 * before they are called.
 */
#include "play/drawing.h"

#include <cstdint>

#include "display/frame_clock.h"
#include "display/paint.h"
#include "platform/glyphs.h"
#include "play/play_context.h"

namespace zantil {
namespace {

// Well numbers serve as index here, as bits of PlayerMask and as player numbers; entry 0 only pads
// the array.
constexpr int kWellLeft[3] = {0, BlueWellLeft, RedWellLeft};  // by well 1 BLUE, 2 RED
constexpr int kEraseGlyph = glyph::FullBlock;
constexpr int kOtherColour = kDarkGrey + 16 * kBlack;
constexpr int kPreviewErase = kWhite + 16 * kLightGrey;

// Resolve the bit afresh after a flip, since the page numbers behind shown and drawing change.
int PageNumber(const PlayContext& ctx, int pageBit) {
  return pageBit == display::kShownPage ? ctx.screen.pages.shown : ctx.screen.pages.drawing;
}

// Writes both character cells of Well cell (row, column) of a well.
void PutWellCell(PlayContext& ctx, int page, int well, int row, int column, int left, int right,
                 int colour) {
  // Row 1 lands on screen row WellTop, so row -1, the highest a piece is drawn, lies two rows
  // above it. Column 1 starts two characters right of the well's left value.
  const int screenRow = WellTop + row - 1;
  const int screenColumn = kWellLeft[well] + 2 * column;
  // A screen row takes 160 bytes: 80 characters of one code byte and one attribute byte. Nothing
  // is clipped here, so callers must pass cells that lie on the screen.
  std::uint8_t* cell = ctx.platform.Adapter().Memory() + page * platform::kPageBytes +
                       (screenRow - 1) * 160 + (screenColumn - 1) * 2;
  cell[0] = static_cast<std::uint8_t>(left);
  cell[1] = static_cast<std::uint8_t>(colour);
  cell[2] = static_cast<std::uint8_t>(right);
  cell[3] = static_cast<std::uint8_t>(colour);
}

int PieceColour(const PlayContext& ctx, int piece) {
  const play::PieceDef& def = ctx.catalogue.PieceCatalogue[piece];
  return def.foreground + 16 * def.background;
}

// Draws Well cell (row, column) as the Well holds it, into one well of a page.
void PutFromWell(PlayContext& ctx, int page, int well, int row, int column) {
  const int piece = ctx.well.WellPiece[row][column];
  const int colour = piece >= 0 ? PieceColour(ctx, piece) : 0;
  const std::string& glyphs = ctx.catalogue.LinkGlyphs[ctx.well.WellLink[row][column]];
  PutWellCell(ctx, page, well, row, column, static_cast<unsigned char>(glyphs[0]),
              static_cast<unsigned char>(glyphs[1]), colour);
}

// Calls visit(i, j, link) for every filled cell of a placement that lies at
// Well row -1 or below.
template <typename Visit>
void ForEachPieceCell(const PlayContext& ctx, int piece, int frame, int row, Visit visit) {
  const play::PieceDef& def = ctx.catalogue.PieceCatalogue[piece];
  for (int i = def.topRow[frame]; i <= def.bottomRow[frame]; ++i) {
    // A piece may stand partly above the picture; those rows are skipped, not moved.
    if (row + i < -1) continue;
    for (int j = def.leftColumn[frame]; j <= def.rightColumn[frame]; ++j) {
      const int link = def.grid[frame][i][j];
      if (link > 0) visit(i, j, link);
    }
  }
}

void PutPicture(PlayContext& ctx, int page, int well, int piece, int frame, int row, int column,
                int colour) {
  ForEachPieceCell(ctx, piece, frame, row, [&](int i, int j, int link) {
    PutWellCell(ctx, page, well, row + i, column + j, glyph::JoinedBlock(link),
                glyph::JoinedBlock(link) + 1, colour);
  });
}

void PutBlanks(PlayContext& ctx, int page, int well, int piece, int frame, int row, int column,
               int glyph, int colour) {
  ForEachPieceCell(ctx, piece, frame, row, [&](int i, int j, int) {
    PutWellCell(ctx, page, well, row + i, column + j, glyph, glyph, colour);
  });
}

// Wipes a player's shown picture from one well of a page. A piece spawned
// over blocks at the end of a game covers Well blocks, not only empty cells:
// those blocks are drawn again from the Well.
void WipeShownPicture(PlayContext& ctx, int page, int well, const play::PlayerPiece& pp) {
  const int row = pp.ShownRow, column = pp.ShownColumn;
  ForEachPieceCell(ctx, pp.ShownPiece, pp.ShownFrame, row, [&](int i, int j, int) {
    const int r = row + i, c = column + j;
    // The range tests must come first: a piece can have cells in rows 0 and -1, which must not be
    // looked up in the Well.
    const bool block =
        r >= 1 && r <= WellHeight && c >= 1 && c <= WellWidth && ctx.well.WellPiece[r][c] >= 0;
    if (block) {
      PutFromWell(ctx, page, well, r, c);
    } else {
      PutWellCell(ctx, page, well, r, c, 0, 0, 0);
    }
  });
}

// Which wells show a picture of CurrentPlayer's: each player's preview
// beside the Well stays out of the other player's well.
bool WellTakesPart(const PlayContext& ctx, int well, int piece, int frame, int column) {
  if (!(ctx.PlayerMask & well)) return false;
  // Judged by the leftmost filled column, not the frame's origin. BLUE's preview has its leftmost
  // cell at WellWidth + 2, so RED's well refuses it; RED's ends at column -1, so its leftmost is
  // negative and BLUE's well refuses it.
  const int leftmost = column + ctx.catalogue.PieceCatalogue[piece].leftColumn[frame];
  if (well == kBlueWell && ctx.CurrentPlayer == kRedPlayer) return leftmost >= 0;
  if (well == kRedWell && ctx.CurrentPlayer == kBluePlayer) return leftmost <= WellWidth;
  return true;
}

}  // namespace

void DrawWellCell(PlayContext& ctx, int row, int column, int pages) {
  for (int bit = 1; bit <= 2; ++bit) {
    if (!(pages & bit)) continue;
    const int page = PageNumber(ctx, bit);
    for (int well = 1; well <= 2; ++well) {
      if (ctx.PlayerMask & well) PutFromWell(ctx, page, well, row, column);
    }
  }
}

void DrawWellRow(PlayContext& ctx, int row, int pages) {
  for (int bit = 1; bit <= 2; ++bit) {
    if (!(pages & bit)) continue;
    // Passing the single bit finishes the row on one page before the next page is touched.
    for (int c = 1; c <= WellWidth; ++c) DrawWellCell(ctx, row, c, bit);
  }
}

void DrawPiece(PlayContext& ctx, int piece, int frame, int row, int column, int pages) {
  for (int bit = 1; bit <= 2; ++bit) {
    if (!(pages & bit)) continue;
    const int page = PageNumber(ctx, bit);
    for (int well = 1; well <= 2; ++well) {
      if (!WellTakesPart(ctx, well, piece, frame, column)) continue;
      const int colour = well == ctx.CurrentPlayer ? PieceColour(ctx, piece) : kOtherColour;
      PutPicture(ctx, page, well, piece, frame, row, column, colour);
    }
  }
  // Recorded whatever the piece or page, previews included. A falling piece must therefore be
  // drawn after its player's preview, as SpawnPiece does, or the next wipe and lock would use the
  // preview's placement.
  play::PlayerPiece& me = ctx.players[ctx.CurrentPlayer];
  me.ShownPiece = piece;
  me.ShownFrame = frame;
  me.ShownRow = row;
  me.ShownColumn = column;
}

void ErasePiece(PlayContext& ctx, int piece, int frame, int row, int column, int pages) {
  const int leftmost = column + ctx.catalogue.PieceCatalogue[piece].leftColumn[frame];
  // One colour serves the whole piece, chosen by its leftmost cell: a preview at WellWidth + 2
  // gets the surround's colour, a piece at column 4 gets 0.
  const int colour = (leftmost < 0 || leftmost > WellWidth) ? kPreviewErase : 0;
  for (int bit = 1; bit <= 2; ++bit) {
    if (!(pages & bit)) continue;
    const int page = PageNumber(ctx, bit);
    for (int well = 1; well <= 2; ++well) {
      if (!WellTakesPart(ctx, well, piece, frame, column)) continue;
      // Blanks every filled cell without consulting the Well, unlike WipeShownPicture, and leaves
      // the Shown fields alone.
      PutBlanks(ctx, page, well, piece, frame, row, column, kEraseGlyph, colour);
    }
  }
}

void LockPiece(PlayContext& ctx) {
  const play::PlayerPiece& me = ctx.players[ctx.CurrentPlayer];
  const int p = me.ShownPiece, f = me.ShownFrame, row = me.ShownRow, column = me.ShownColumn;
  const int colour = PieceColour(ctx, p);
  // Both pages need the blocks, because the falling piece was only on the shown one and the next
  // flip would otherwise lose them. Both wells now get the piece's own colours, as stored blocks
  // have no owner.
  for (int bit = 1; bit <= 2; ++bit) {
    const int page = PageNumber(ctx, bit);
    for (int well = 1; well <= 2; ++well) {
      if (ctx.PlayerMask & well) PutPicture(ctx, page, well, p, f, row, column, colour);
    }
  }
  // Cells above the Well are drawn but not stored.
  ForEachPieceCell(ctx, p, f, row, [&](int i, int j, int link) {
    if (row + i < 1) return;
    ctx.well.WellPiece[row + i][column + j] = p;
    ctx.well.WellLink[row + i][column + j] = link;
  });
}

// Draws the new placements on the hidden page, flips, then cleans the old ones off the page just
// hidden. Between calls the drawing page thus holds no falling piece, ready for the next picture.
void RefreshFallingPieces(PlayContext& ctx) {
  for (int i = 1; i <= ctx.PlayerCount; ++i) {
    const play::PlayerPiece& pp = ctx.players[i];
    const int page = ctx.screen.pages.drawing;
    for (int well = 1; well <= 2; ++well) {
      if (!(ctx.PlayerMask & well)) continue;
      const int colour = well == i ? PieceColour(ctx, pp.Piece) : kOtherColour;
      PutPicture(ctx, page, well, pp.Piece, pp.Frame, pp.Row, pp.Column, colour);
    }
  }
  // All players must be drawn before this, or a piece would be absent from the page now shown.
  FlipPages(ctx);
  for (int i = 1; i <= ctx.PlayerCount; ++i) {
    play::PlayerPiece& pp = ctx.players[i];
    const int page = ctx.screen.pages.drawing;
    for (int well = 1; well <= 2; ++well) {
      if (!(ctx.PlayerMask & well)) continue;
      WipeShownPicture(ctx, page, well, pp);
    }
    // Updated only after the wipe, which needs the old placement to find the cells to clear.
    pp.ShownPiece = pp.Piece;
    pp.ShownFrame = pp.Frame;
    pp.ShownRow = pp.Row;
    pp.ShownColumn = pp.Column;
  }
}

void DrawOtherPiece(PlayContext& ctx, int pages) {
  // DrawPiece takes colours and the Shown record from CurrentPlayer, so the player is switched for
  // the call and then restored; 3 - n swaps 1 and 2.
  ctx.CurrentPlayer = 3 - ctx.CurrentPlayer;
  const play::PlayerPiece& o = ctx.players[ctx.CurrentPlayer];
  DrawPiece(ctx, o.Piece, o.Frame, o.Row, o.Column, pages);
  ctx.CurrentPlayer = 3 - ctx.CurrentPlayer;
}

void EraseOtherPiece(PlayContext& ctx, int pages) {
  ctx.CurrentPlayer = 3 - ctx.CurrentPlayer;
  const play::PlayerPiece& o = ctx.players[ctx.CurrentPlayer];
  ErasePiece(ctx, o.Piece, o.Frame, o.Row, o.Column, pages);
  ctx.CurrentPlayer = 3 - ctx.CurrentPlayer;
}

}  // namespace zantil
