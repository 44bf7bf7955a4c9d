/*
 * Checks the large lettering built from pairs of text-mode glyphs. The first tests compare strings
 * of glyph codes without touching a screen; the later ones paint through a display context and
 * read glyph and colour bytes back from page memory. Page 0 is the shown page and page 1 the
 * drawing page, so reading the right page also proves where the paint went.
 */
#include "display/big_text.h"

#include "display/paint.h"
#include "display_fixture.h"

namespace zantil {
namespace {

using testing::Codes;

TEST(BigGlyphs, TranslatesEachCharacter) {
  struct Case {
    std::string text;
    std::string glyphs;
  };
  const Case cases[] = {
      {"I DID IT!", Codes({176, 32, 32, 166, 167, 176, 166, 167, 32, 32, 176, 198, 199, 152})},
      {"GAME PLAY.", Codes({172, 173, 160, 161, 183, 184, 168, 169, 32, 32, 189, 190, 181, 182, 160,
                            161, 208, 209, 148})},
      {"game play.", Codes({172, 173, 160, 161, 183, 184, 168, 169, 32, 32, 189, 190, 181, 182, 160,
                            161, 208, 209, 148})},
      {"AHJPQZ", Codes({160, 161, 174, 175, 177, 178, 189, 190, 192, 193, 210, 211})},
      {"09", Codes({128, 129, 146, 147})},
      {"|:,;`'-", Codes({32, 149, 150, 151, 155, 156, 157})},
      {"?/()", Codes({153, 154, 158, 159, 212, 213})},
      {Codes({24, 25, 26, 27}), Codes({115, 116, 117, 118, 111, 112, 113, 114})},
      {Codes({0, 'K'}), Codes({224, 225, 179, 180})},
      {"+\xe9", Codes({224, 225, 224, 225})},
  };
  for (const Case& c : cases) EXPECT_EQ(BigGlyphs(c.text), c.glyphs) << c.text;
}

TEST(BigNumber, GroupsDigitsInThrees) {
  struct Case {
    float value;
    std::string glyphs;
  };
  // Digit d is the pair 128 + 2d, 129 + 2d, and 150 is the comma. So 1234 gives 130, 131 for the
  // 1, then 150, then the pairs for 2, 3 and 4.
  const Case cases[] = {
      {0, Codes({128, 129})},
      {5, Codes({138, 139})},
      {1234, Codes({130, 131, 150, 132, 133, 134, 135, 136, 137})},
      {123456, Codes({130, 131, 132, 133, 134, 135, 150, 136, 137, 138, 139, 140, 141})},
      {1234567,
       Codes({130, 131, 150, 132, 133, 134, 135, 136, 137, 150, 138, 139, 140, 141, 142, 143})},
  };
  for (const Case& c : cases) EXPECT_EQ(BigNumber(c.value), c.glyphs) << c.value;
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(1234567), "1234567");
}

TEST(BigNumber, LargeValuesKeepAllTheirDigits) {
  // The number text writes these in exponent form; the figure shows digits.
  EXPECT_EQ(NumberText(12345678), "12345678");
  // A float holds 1e9 exactly, so the expected digits carry no rounding error.
  EXPECT_EQ(NumberText(1e9f), "1000000000");
  EXPECT_EQ(BigNumber(12345678), Codes({130, 131, 132, 133, 150, 134, 135, 136, 137, 138, 139, 150,
                                        140, 141, 142, 143, 144, 145}));
}

class BigTextTest : public testing::DisplayTest {};

TEST_F(BigTextTest, PaintBigTextAndItsWellVariants) {
  PaintBigText(ctx, "Go", kLightCyan, kBlack, At{4, 10}, display::kDrawingPage);
  EXPECT_EQ(Glyphs(1, 4, 10, 4), Codes({172, 173, 187, 188}));
  EXPECT_EQ(Colour(1, 4, 13), 11);

  ctx.PlayerMask = 3;
  ctx.CurrentPlayer = 2;
  // With both players in the game, column 12 is painted there and again 46 columns to the right,
  // at 58. The single-well variant follows CurrentPlayer, so its A appears only at 58.
  PaintBigTextInWells(ctx, "I", kLightBlue, kBlack, At{6, 12}, display::kShownPage);
  PaintBigTextInPlayerWell(ctx, "A", kLightRed, kBlack, At{7, 12}, display::kShownPage);
  EXPECT_EQ(Glyph(0, 6, 12), 176);
  EXPECT_EQ(Glyph(0, 6, 58), 176);
  EXPECT_EQ(Glyph(0, 7, 12), 0);
  EXPECT_EQ(Glyphs(0, 7, 58, 2), Codes({160, 161}));
}

TEST_F(BigTextTest, BoxedKeyIsFramedAndClearsItsCells) {
  // The red cells make leftovers visible: the box must replace both their glyphs and their
  // colours.
  PaintText(ctx, "####", kRed, kRed, At{10, 20}, display::kBothPages);
  PaintBoxedBigText(ctx, "I", kYellow, At{10, 20}, display::kBothPages);
  for (int page : {0, 1}) {
    EXPECT_EQ(Glyphs(page, 9, 19, 4), Codes({47, 48, 48, 49}));
    EXPECT_EQ(Glyphs(page, 10, 19, 4), Codes({56, 176, 32, 57}));
    EXPECT_EQ(Glyphs(page, 11, 19, 4), Codes({50, 51, 51, 52}));
    EXPECT_EQ(Glyph(page, 10, 23), '#');  // nothing right of the frame
    for (int row = 9; row <= 11; ++row)
      for (int column = 19; column <= 22; ++column) EXPECT_EQ(Colour(page, row, column), 14);
  }
  EXPECT_EQ(Glyph(0, 8, 19), 0);
  EXPECT_EQ(Glyph(0, 12, 19), 0);
}

}  // namespace
}  // namespace zantil
