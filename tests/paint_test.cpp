#include "display/paint.h"

#include "display/frame_clock.h"
#include "display_fixture.h"

namespace zantil {
namespace {

using testing::Codes;

class PaintTest : public testing::DisplayTest {};

TEST_F(PaintTest, PrimitivesWriteEachPageOfTheMask) {
  PaintText(ctx, "AB", 14, 1, 5, 10, 3);
  for (int page : {0, 1}) {
    EXPECT_EQ(Glyphs(page, 5, 10, 2), "AB");
    EXPECT_EQ(Colour(page, 5, 10), 14 + 16);
    EXPECT_EQ(Colour(page, 5, 11), 14 + 16);
  }
  EXPECT_EQ(Glyph(2, 5, 10), 0);

  // The masks follow the PageSet, not fixed page numbers.
  ShowPages(ctx, 1, 0);
  PaintText(ctx, "X", 2, 0, 1, 1, 1);
  PaintTextDown(ctx, "YZ", 3, 0, 24, 80, 2);
  EXPECT_EQ(Glyph(1, 1, 1), 'X');
  EXPECT_EQ(Glyph(0, 1, 1), 0);
  EXPECT_EQ(Glyph(0, 24, 80), 'Y');
  EXPECT_EQ(Glyph(0, 25, 80), 'Z');
  EXPECT_EQ(Colour(0, 25, 80), 3);
  EXPECT_EQ(Glyph(1, 24, 80), 0);
}

TEST_F(PaintTest, ColourRunsRecolourWithoutTouchingGlyphs) {
  PaintText(ctx, "HELLO", 15, 0, 3, 3, 3);
  PaintColourRun(ctx, 3, 4, 7, 3, 4, 1);
  EXPECT_EQ(Glyphs(0, 3, 3, 5), "HELLO");
  EXPECT_EQ(Colour(0, 3, 3), 15);
  EXPECT_EQ(Colour(0, 3, 4), 4 + 7 * 16);
  EXPECT_EQ(Colour(0, 3, 6), 4 + 7 * 16);
  EXPECT_EQ(Colour(0, 3, 7), 15);
  EXPECT_EQ(Colour(1, 3, 4), 15);

  PaintTextDown(ctx, "abcd", 15, 0, 10, 40, 2);
  PaintColourRunDown(ctx, 2, 9, 0, 11, 40, 2);
  EXPECT_EQ(Colour(1, 10, 40), 15);
  EXPECT_EQ(Colour(1, 11, 40), 9);
  EXPECT_EQ(Colour(1, 12, 40), 9);
  EXPECT_EQ(Colour(1, 13, 40), 15);
  EXPECT_EQ(Glyph(1, 12, 40), 'c');
}

TEST_F(PaintTest, EmptyTextZeroCountOrZeroMaskChangeNothing) {
  const auto before = Snapshot();
  PaintText(ctx, "", 15, 1, 5, 5, 3);
  PaintTextDown(ctx, "", 15, 1, 5, 5, 3);
  PaintColourRun(ctx, 0, 15, 1, 5, 5, 3);
  PaintColourRunDown(ctx, 0, 15, 1, 5, 5, 3);
  PaintText(ctx, "TEXT", 15, 1, 5, 5, 0);
  PaintColourRun(ctx, 4, 15, 1, 5, 5, 0);
  CopyCells(ctx, 0, 0, 4096);
  ClearPages(ctx, 0);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(PaintTest, WellWrappersFollowPlayerMaskAndCurrentPlayer) {
  struct Case {
    int playerMask, currentPlayer;
    bool wellsBlue, wellsRed, playerBlue, playerRed;
  };
  for (const Case& c : {Case{1, 1, true, false, true, false}, Case{3, 1, true, true, true, false},
                        Case{3, 2, true, true, false, true}}) {
    ClearPages(ctx, 3);
    ctx.PlayerMask = c.playerMask;
    ctx.CurrentPlayer = c.currentPlayer;
    PaintTextInWells(ctx, "W", 15, 0, 4, 10, 2);
    PaintTextInPlayerWell(ctx, "P", 15, 0, 5, 10, 2);
    PaintColourRunInPlayerWell(ctx, 1, 9, 0, 5, 10, 2);
    SCOPED_TRACE(c.playerMask * 10 + c.currentPlayer);
    EXPECT_EQ(Glyph(1, 4, 10) == 'W', c.wellsBlue);
    EXPECT_EQ(Glyph(1, 4, 56) == 'W', c.wellsRed);
    EXPECT_EQ(Glyph(1, 5, 10) == 'P' && Colour(1, 5, 10) == 9, c.playerBlue);
    EXPECT_EQ(Glyph(1, 5, 56) == 'P' && Colour(1, 5, 56) == 9, c.playerRed);
    EXPECT_EQ(Glyph(0, 4, 10), ' ');  // the shown page was not in the mask
  }
}

TEST_F(PaintTest, CopyCellsRunsForwardsByteByByte) {
  PaintText(ctx, "ABCD", 1, 0, 1, 1, 1);
  // The destination starts inside the source one cell higher: the first cell
  // is repeated along the whole run.
  CopyCells(ctx, 4, 0, 2);
  EXPECT_EQ(Glyphs(0, 1, 1, 5), "AAAAA");
  // Any page to any page.
  CopyCells(ctx, 2, 0, 2 * 4096 + 160);
  EXPECT_EQ(Glyphs(2, 2, 1, 3), Codes({'A', 'A', 0}));
}

TEST_F(PaintTest, CopyCellSpanReadsTheSelectedPage) {
  PaintText(ctx, "SHOWN", 15, 0, 7, 20, 1);
  PaintText(ctx, "DRAWN", 12, 0, 7, 20, 2);
  CopyCellSpan(ctx, 5, 7, 20, 1, 7, 20, 2);
  EXPECT_EQ(Glyphs(1, 7, 20, 5), "SHOWN");
  EXPECT_EQ(Colour(1, 7, 24), 15);

  PaintText(ctx, "DRAWN", 12, 0, 7, 20, 2);
  CopyCellSpan(ctx, 5, 7, 20, 2, 9, 30, 3);
  EXPECT_EQ(Glyphs(0, 9, 30, 5), "DRAWN");
  EXPECT_EQ(Glyphs(1, 9, 30, 5), "DRAWN");
  EXPECT_EQ(Glyphs(0, 7, 20, 5), "SHOWN");
}

TEST_F(PaintTest, ClearPagesBlanksTheDisplayedCellsOnly) {
  for (int i = 0; i < 4096; ++i) Memory()[4096 + i] = static_cast<std::uint8_t>(i * 7 + 1);
  const auto tail = std::vector<std::uint8_t>(Memory() + 4096 + 4000, Memory() + 8192);
  Memory()[10] = 'Q';
  ClearPages(ctx, 2);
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
