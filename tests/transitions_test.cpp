/*
 * Checks the dissolve from page 1 to page 0 and the reveal and wipe of the logo, frame by frame on
 * the headless machine. Dissolve follows the order that BuildDissolveOrder has stored in the
 * context beforehand, while the logo tests set logoSweep by hand and let RevealLogo or WipeLogo
 * run it. Results are read back from video memory, the frame count and the pictures gathered on
 * the way.
 */
#include "display/transitions.h"

#include <algorithm>
#include <set>

#include "display/frame_clock.h"
#include "display/paint.h"
#include "display_fixture.h"

namespace zantil {
namespace {

using testing::Codes;

class TransitionsTest : public testing::DisplayTest {
 protected:
  // The tick rises by one a frame and a negative one holds the sweep, so this start keeps the logo
  // out of the dissolve's pictures.
  TransitionsTest() { ctx.screen.logoSweep.Tick = -100000; }
  static platform::RunConfig Seeded(std::uint64_t seed) {
    platform::RunConfig config;
    config.seed = seed;
    return config;
  }
};

TEST_F(TransitionsTest, DissolveOrderCoversEveryUnitInBands) {
  BuildDissolveOrder(ctx);
  const auto& order = ctx.screen.DissolveOrder;
  // A unit is four bytes, two cells of glyph and colour, named by its byte offset; 1000 different
  // multiples of 4 from 0 to 3996 leave none out.
  std::set<int> units(order.begin(), order.end());
  ASSERT_EQ(units.size(), 1000u);
  EXPECT_EQ(*units.begin(), 0);
  EXPECT_EQ(*units.rbegin(), 3996);
  for (int unit : units) EXPECT_EQ(unit % 4, 0);
  // The first band draws only from the top three rows or so; the order is
  // shuffled.
  for (int i = 0; i < 40; ++i) EXPECT_LT(order[i], 4 * 160);
  EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
}

TEST_F(TransitionsTest, DissolveOrderFollowsTheSeed) {
  auto orderFor = [](std::uint64_t seed) {
    auto machine = platform::MakeHeadlessPlatform(Seeded(seed));
    Context context(*machine);
    BuildDissolveOrder(context);
    return context.screen.DissolveOrder;
  };
  EXPECT_EQ(orderFor(7), orderFor(7));
  EXPECT_NE(orderFor(7), orderFor(8));
}

TEST_F(TransitionsTest, DissolveCopiesSixteenUnitsPerFrameOver63Frames) {
  BuildDissolveOrder(ctx);
  const auto before = ctx.screen.DissolveOrder;
  for (int i = 0; i < 4096; ++i) Memory()[4096 + i] = static_cast<std::uint8_t>(i % 251 + 1);
  // Guard bytes past the visible 4000: the source holds 236 to 251 and 1 to 80 there, so copying
  // too far would replace 0x77 (119).
  for (int i = 4000; i < 4096; ++i) Memory()[i] = 0x77;
  pictures.clear();
  Dissolve(ctx);
  EXPECT_EQ(machine->Frame(), 63u);
  EXPECT_TRUE(std::equal(Memory(), Memory() + 4000, Memory() + 4096));
  EXPECT_TRUE(std::all_of(Memory() + 4000, Memory() + 4096, [](auto b) { return b == 0x77; }));
  EXPECT_EQ(ctx.screen.pages.shown, 0);

  // Each frame's picture shows 16 more units than the one before: every batch
  // is copied right after a retrace began.
  WaitFrames(ctx, 1);
  // 62 full batches make 992 units and the 63rd brings the last 8; with the first picture, which
  // shows none, that is 64.
  ASSERT_EQ(pictures.size(), 64u);
  auto unitsShown = [&](const platform::Picture& picture) {
    int units = 0;
    for (int unit = 0; unit < 1000; ++unit)
      if (std::equal(picture.cells.begin() + 4 * unit, picture.cells.begin() + 4 * unit + 4,
                     Memory() + 4096 + 4 * unit))
        ++units;
    return units;
  };
  for (int frame = 0; frame < 64; ++frame)
    ASSERT_EQ(unitsShown(pictures[frame]), std::min(16 * frame, 1000)) << frame;

  // A second dissolve uses the same order.
  EXPECT_EQ(ctx.screen.DissolveOrder, before);
}

TEST_F(TransitionsTest, RevealLogoDrawsBehindARunningCursor) {
  auto& sweep = ctx.screen.logoSweep;
  sweep = {0, 9, 4, 8, 32};
  // Column c lands on screen column c + 31, one code to a row: c = 9 gives 9, 41, 73, 105 at
  // column 40.
  for (int c = 1; c <= 17; ++c) ctx.screen.LogoColumns[c] = Codes({c, c + 32, c + 64, c + 96});
  // The x's span columns 25 to 54, wider than the reveal, so those left at 30 and 51 mark its
  // edges.
  PaintText(ctx, std::string(30, 'x'), kRed, kRed, At{8, 25}, display::kBothPages);
  RevealLogo(ctx);
  EXPECT_EQ(machine->Frame(), 21u);
  for (int page : {0, 1})
    for (int row = 8; row <= 11; ++row) {
      for (int column : {31, 49, 50}) {
        EXPECT_EQ(Glyph(page, row, column), ' ');
        EXPECT_EQ(Colour(page, row, column), 15);
      }
      for (int column = 32; column <= 48; ++column) {
        EXPECT_EQ(Glyph(page, row, column), column - 31 + 32 * (row - 8));
        EXPECT_EQ(Colour(page, row, column), 15);
      }
      EXPECT_EQ(Glyph(page, row, 30), row == 8 ? 'x' : 0);
      EXPECT_EQ(Glyph(page, row, 51), row == 8 ? 'x' : 0);
    }
  EXPECT_EQ(sweep.Tick, -60);  // set again after the last frame
  EXPECT_EQ(sweep.Column, 1);
  EXPECT_EQ(sweep.ColourStep, 1);
}

TEST_F(TransitionsTest, WipeLogoCoversTheLogoWithBlocks) {
  ctx.screen.logoSweep = {0, 5, 2, 8, 32};
  WipeLogo(ctx);
  EXPECT_EQ(machine->Frame(), 21u);
  EXPECT_EQ(ctx.screen.logoSweep.Tick, -1000 + 21);  // held, still counting
  for (int page : {0, 1})
    for (int row = 8; row <= 11; ++row)
      for (int column = 31; column <= 50; ++column) {
        EXPECT_EQ(Glyph(page, row, column), 219);
        EXPECT_EQ(Colour(page, row, column), 15 + 7 * 16);
      }
  EXPECT_EQ(Glyph(0, 8, 51), 0);
}

}  // namespace
}  // namespace zantil
