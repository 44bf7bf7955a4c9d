/*
 * Checks the routines that paint text and colour runs into the pages of text-mode memory and that
 * copy or clear cells there, by reading the glyph and colour bytes back. Rows and columns count
 * from 1, a cell is a glyph byte followed by a colour byte, and pages start 4096 bytes apart. Page
 * masks name roles, not numbers: until a test calls ShowPages, page 0 is the shown page and page 1
 * the drawing page.
 */
#include "display/paint.h"

#include "display/frame_clock.h"
#include "display_fixture.h"

namespace zantil {
namespace {

using testing::Codes;

class PaintTest : public testing::DisplayTest {};

TEST_F(PaintTest, PrimitivesWriteEachPageOfTheMask) {
  PaintText(ctx, "AB", kYellow, kBlue, At{5, 10}, display::kBothPages);
  for (int page : {0, 1}) {
    EXPECT_EQ(Glyphs(page, 5, 10, 2), "AB");
    // A colour byte is the foreground plus 16 times the background: yellow 14 on blue 1 gives 30.
    EXPECT_EQ(Colour(page, 5, 10), 14 + 16);
    EXPECT_EQ(Colour(page, 5, 11), 14 + 16);
  }
  EXPECT_EQ(Glyph(2, 5, 10), 0);

  // The masks follow the PageSet, not fixed page numbers.
  ShowPages(ctx, 1, 0);
  PaintText(ctx, "X", kGreen, kBlack, At{1, 1}, display::kShownPage);
  PaintTextDown(ctx, "YZ", kCyan, kBlack, At{24, 80}, display::kDrawingPage);
  EXPECT_EQ(Glyph(1, 1, 1), 'X');
  EXPECT_EQ(Glyph(0, 1, 1), 0);
  EXPECT_EQ(Glyph(0, 24, 80), 'Y');
  EXPECT_EQ(Glyph(0, 25, 80), 'Z');
  EXPECT_EQ(Colour(0, 25, 80), 3);
  EXPECT_EQ(Glyph(1, 24, 80), 0);
}

TEST_F(PaintTest, ColourRunsRecolourWithoutTouchingGlyphs) {
  PaintText(ctx, "HELLO", kWhite, kBlack, At{3, 3}, display::kBothPages);
  PaintColourRun(ctx, 3, kRed, kLightGrey, At{3, 4}, display::kShownPage);
  EXPECT_EQ(Glyphs(0, 3, 3, 5), "HELLO");
  EXPECT_EQ(Colour(0, 3, 3), 15);
  EXPECT_EQ(Colour(0, 3, 4), 4 + 7 * 16);
  EXPECT_EQ(Colour(0, 3, 6), 4 + 7 * 16);
  EXPECT_EQ(Colour(0, 3, 7), 15);
  EXPECT_EQ(Colour(1, 3, 4), 15);

  PaintTextDown(ctx, "abcd", kWhite, kBlack, At{10, 40}, display::kDrawingPage);
  PaintColourRunDown(ctx, 2, kLightBlue, kBlack, At{11, 40}, display::kDrawingPage);
  EXPECT_EQ(Colour(1, 10, 40), 15);
  EXPECT_EQ(Colour(1, 11, 40), 9);
  EXPECT_EQ(Colour(1, 12, 40), 9);
  EXPECT_EQ(Colour(1, 13, 40), 15);
  EXPECT_EQ(Glyph(1, 12, 40), 'c');
}

TEST_F(PaintTest, EmptyTextZeroCountOrZeroMaskChangeNothing) {
  // Each call below lacks just one thing, its text, its count or its pages, and is otherwise a
  // valid request.
  const auto before = Snapshot();
  PaintText(ctx, "", kWhite, kBlue, At{5, 5}, display::kBothPages);
  PaintTextDown(ctx, "", kWhite, kBlue, At{5, 5}, display::kBothPages);
  PaintColourRun(ctx, 0, kWhite, kBlue, At{5, 5}, display::kBothPages);
  PaintColourRunDown(ctx, 0, kWhite, kBlue, At{5, 5}, display::kBothPages);
  PaintText(ctx, "TEXT", kWhite, kBlue, At{5, 5}, 0);
  PaintColourRun(ctx, 4, kWhite, kBlue, At{5, 5}, 0);
  CopyCells(ctx, 0, 0, 4096);
  ClearPages(ctx, 0);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(PaintTest, WellWrappersFollowPlayerMaskAndCurrentPlayer) {
  // PlayerMask has bit 1 for BLUE and bit 2 for RED, and decides which wells PaintTextInWells
  // writes to; CurrentPlayer decides for PaintTextInPlayerWell. With mask 3 and player 2, W lands
  // in both wells and P only in RED's.
  struct Case {
    int playerMask, currentPlayer;
    bool wellsBlue, wellsRed, playerBlue, playerRed;
  };
  for (const Case& c : {Case{1, 1, true, false, true, false}, Case{3, 1, true, true, true, false},
                        Case{3, 2, true, true, false, true}}) {
    ClearPages(ctx, display::kBothPages);
    ctx.PlayerMask = c.playerMask;
    ctx.CurrentPlayer = c.currentPlayer;
    // Positions are given for BLUE's well; RED's copy lands 46 columns further right, so column 10
    // becomes 56.
    PaintTextInWells(ctx, "W", kWhite, kBlack, At{4, 10}, display::kDrawingPage);
    PaintTextInPlayerWell(ctx, "P", kWhite, kBlack, At{5, 10}, display::kDrawingPage);
    PaintColourRunInWell(ctx, ctx.CurrentPlayer, 1, kLightBlue, kBlack, At{5, 10},
                         display::kDrawingPage);
    SCOPED_TRACE(c.playerMask * 10 + c.currentPlayer);
    EXPECT_EQ(Glyph(1, 4, 10) == 'W', c.wellsBlue);
    EXPECT_EQ(Glyph(1, 4, 56) == 'W', c.wellsRed);
    EXPECT_EQ(Glyph(1, 5, 10) == 'P' && Colour(1, 5, 10) == 9, c.playerBlue);
    EXPECT_EQ(Glyph(1, 5, 56) == 'P' && Colour(1, 5, 56) == 9, c.playerRed);
    EXPECT_EQ(Glyph(0, 4, 10), ' ');  // the shown page was not in the mask
  }
}

TEST_F(PaintTest, CopyCellsRunsForwardsByteByByte) {
  PaintText(ctx, "ABCD", kBlue, kBlack, At{1, 1}, display::kShownPage);
  // The destination starts inside the source one cell higher: the first cell
  // is repeated along the whole run.
  CopyCells(ctx, 4, 0, 2);
  EXPECT_EQ(Glyphs(0, 1, 1, 5), "AAAAA");
  // Any page to any page.
  CopyCells(ctx, 2, 0, 2 * 4096 + 160);
  // A row is 160 bytes, so 2 * 4096 + 160 is page 2, row 2, column 1; two cells arrive and the
  // third stays zero.
  EXPECT_EQ(Glyphs(2, 2, 1, 3), Codes({'A', 'A', 0}));
}

TEST_F(PaintTest, CopyCellSpanReadsTheSelectedPage) {
  PaintText(ctx, "SHOWN", kWhite, kBlack, At{7, 20}, display::kShownPage);
  PaintText(ctx, "DRAWN", kLightRed, kBlack, At{7, 20}, display::kDrawingPage);
  CopyCellSpan(ctx, 5, At{7, 20}, display::kShownPage, At{7, 20}, display::kDrawingPage);
  EXPECT_EQ(Glyphs(1, 7, 20, 5), "SHOWN");
  EXPECT_EQ(Colour(1, 7, 24), 15);

  // Makes the pages differ again; the source 2 below then picks the drawing page, here page 1, and
  // not page number 2.
  PaintText(ctx, "DRAWN", kLightRed, kBlack, At{7, 20}, display::kDrawingPage);
  CopyCellSpan(ctx, 5, At{7, 20}, 2, At{9, 30}, display::kBothPages);
  EXPECT_EQ(Glyphs(0, 9, 30, 5), "DRAWN");
  EXPECT_EQ(Glyphs(1, 9, 30, 5), "DRAWN");
  EXPECT_EQ(Glyphs(0, 7, 20, 5), "SHOWN");
}

TEST_F(PaintTest, ClearPagesBlanksTheDisplayedCellsOnly) {
  for (int i = 0; i < 4096; ++i) Memory()[4096 + i] = static_cast<std::uint8_t>(i * 7 + 1);
  // 25 rows of 80 two-byte cells fill 4000 of a page's 4096 bytes; the remaining 96 must survive,
  // so they are saved after the fill and before the clear.
  const auto tail = std::vector<std::uint8_t>(Memory() + 4096 + 4000, Memory() + 8192);
  Memory()[10] = 'Q';
  ClearPages(ctx, display::kDrawingPage);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(Glyph(1, row, column), 0x20);
      ASSERT_EQ(Colour(1, row, column), 0);
    }
  EXPECT_EQ(std::vector<std::uint8_t>(Memory() + 4096 + 4000, Memory() + 8192), tail);
  EXPECT_EQ(Memory()[10], 'Q');
}

}  // namespace
}  // namespace zantil
