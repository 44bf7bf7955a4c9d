#include "game/panels.h"

#include <string>
#include <vector>

#include "board_fixture.h"
#include "display/big_text.h"
#include "display/frame_clock.h"

namespace zantil {
namespace {

using testing::Codes;

class PanelsTest : public testing::BoardTest {
 protected:
  static constexpr int kMark = 0xEE;
  void MarkPanels() {
    for (int page : {0, 1})
      for (int r = 14; r <= 25; ++r)
        for (int c = 28; c <= 53; ++c) {
          Memory()[Offset(page, r, c)] = kMark;
          Memory()[Offset(page, r, c) + 1] = kMark;
        }
  }
  // The glyphs of count cells, checked equal on both pages.
  std::string Cells(int row, int column, int count) {
    std::string out[2];
    for (int page : {0, 1})
      for (int i = 0; i < count; ++i)
        out[page].push_back(static_cast<char>(Glyph(page, row, column + i)));
    EXPECT_EQ(out[0], out[1]) << "row " << row << " column " << column;
    return out[0];
  }
  bool Shows(const std::string& text, int row, int column) {
    return Cells(row, column, static_cast<int>(text.size())) == text;
  }
  void ShowAll(int mask) {
    ShowRoundPanel(ctx);
    ShowLinesLeftPanel(ctx);
    ShowLinesPanel(ctx, mask);
    ShowScorePanel(ctx, mask);
  }
  // Row `row` of the badge beside the BLUE well (columns 3..5) as shown:
  // glyph and colour of each cell.
  std::vector<int> Badge(int row) { return BadgeIn(machine->LastPicture(), row); }
  static std::vector<int> BadgeIn(const platform::Picture& picture, int row) {
    const auto& cells = picture.cells;
    std::vector<int> out;
    for (int c = 3; c <= 5; ++c) {
      const int at = (row - 1) * 160 + (c - 1) * 2;
      out.push_back(cells[at]);
      out.push_back(cells[at + 1]);
    }
    return out;
  }
  // Over the pictures shown since pictures[from - 1]: the number of each
  // picture (counted from 1) in which the badge row's glyphs changed, with
  // the new glyphs.
  std::vector<std::pair<int, std::vector<int>>> GlyphChanges(std::size_t from, int row) {
    std::vector<std::pair<int, std::vector<int>>> changes;
    auto glyphs = [&](std::size_t i) {
      const auto cells = BadgeIn(pictures[i], row);
      return std::vector<int>{cells[0], cells[2], cells[4]};
    };
    std::vector<int> last = glyphs(from - 1);
    for (std::size_t i = from; i < pictures.size(); ++i) {
      if (glyphs(i) != last) changes.push_back({static_cast<int>(i - from + 1), last = glyphs(i)});
    }
    return changes;
  }
  // Runs frames until `until` holds and returns, for every frame in which the
  // badge row changed, the frame's number (counted from 1) and the new cells.
  template <typename Until>
  std::vector<std::pair<int, std::vector<int>>> Watch(int row, Until until, int limit = 400) {
    std::vector<std::pair<int, std::vector<int>>> changes;
    std::vector<int> last = Badge(row);
    for (int frame = 1; frame <= limit && !until(); ++frame) {
      WaitFrames(ctx, 1);
      if (Badge(row) != last) changes.push_back({frame, last = Badge(row)});
    }
    return changes;
  }
};

TEST_F(PanelsTest, LabelsOnlyWhereTheyBelong) {
  struct Case {
    const char* what;
    int round, start, goal, left, lines1, lines2;
    float score1;
    int mask;
    bool roundLabel, leftLabel, linesLabel, scoreLabel;
  };
  const Case cases[] = {
      {"first round of a game", 1, 1, 5, 5, 0, 0, 0, 1, true, true, true, true},
      {"game continued at round 7", 7, 7, 15, 15, 0, 0, 0, 1, true, true, true, true},
      {"first round after a clear", 1, 1, 5, 4, 1, 0, 50, 1, true, false, false, false},
      {"a later round", 2, 1, 8, 8, 3, 0, 200, 3, false, false, false, false},
      {"RED only: no score label", 1, 1, 5, 5, 0, 0, 0, 2, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarkPanels();
    ctx.RoundNumber = c.round;
    ctx.StartRound = c.start;
    ctx.LinesGoal = c.goal;
    ctx.LinesLeft = c.left;
    ctx.panels.IndicatorValue = c.left;
    ctx.LinesCleared = {0, c.lines1, c.lines2};
    ctx.Score = {0, c.score1, 0};
    ShowAll(c.mask);
    EXPECT_EQ(Shows(BigGlyphs("ROUND"), 15, 36), c.roundLabel);
    EXPECT_EQ(Shows(BigGlyphs("LINES"), 19, 32) && Shows(BigGlyphs("LEFT"), 19, 42), c.leftLabel);
    EXPECT_EQ(Shows(BigGlyphs("LINES"), 22, 30), c.linesLabel);
    EXPECT_EQ(Shows(BigGlyphs("SCORE"), 22, 41), c.scoreLabel);
    // The numbers are painted every time.
    EXPECT_TRUE(Shows(BigGlyphs(" " + std::to_string(c.round) + " "), 16, 38));
    EXPECT_TRUE(Shows(BigGlyphs(" " + std::to_string(c.left) + " "), 20, 37 + (c.left < 10)));
    if (c.mask & 1) {
      EXPECT_TRUE(Shows(BigNumber(static_cast<float>(c.lines1)), 23, 30));
      const std::string score = BigNumber(c.score1);
      EXPECT_TRUE(Shows(score, 23, 51 - static_cast<int>(score.size())));
      EXPECT_EQ(Colour(0, 23, 50), 9 + 16 * 7);
    }
  }
}

TEST_F(PanelsTest, SoloLeavesRedsRowBlank) {
  ctx.LinesGoal = ctx.LinesLeft = ctx.panels.IndicatorValue = 5;
  MarkPanels();
  ShowAll(1);
  AwardPoints(ctx, 50, 24, 27, -1);
  ShowLinesPanel(ctx, 1);
  EXPECT_EQ(Cells(24, 30, 10), std::string(10, ' '));
  EXPECT_EQ(Cells(24, 38, 13), std::string(13, ' '));
  EXPECT_EQ(Colour(0, 24, 50), 15 + 16 * 7);
  EXPECT_EQ(Cells(23, 30, 2), BigNumber(0));
  EXPECT_EQ(Cells(23, 47, 4), BigNumber(50));
}

TEST_F(PanelsTest, NumbersMoveLeftFromTenAndWipeTheirSides) {
  ctx.RoundNumber = 10;
  ShowRoundPanel(ctx);
  EXPECT_EQ(Cells(16, 37, 8), BigGlyphs(" 10 "));
  ctx.RoundNumber = 9;
  ShowRoundPanel(ctx);
  EXPECT_EQ(Cells(16, 37, 8), " " + BigGlyphs(" 9 ") + " ");
  ctx.LinesLeft = -2;
  ctx.panels.IndicatorValue = -2;
  ShowLinesLeftPanel(ctx);
  EXPECT_EQ(Cells(20, 38, 6), BigGlyphs(" 0 "));
  EXPECT_EQ(Colour(1, 20, 40), 11 + 16 * 7);
}

TEST_F(PanelsTest, AwardGoesToTheCurrentPlayerWithItsFigure) {
  Team();
  ctx.CurrentPlayer = 2;
  AwardPoints(ctx, 40000, 24, 27, 6);  // more than 16 bits hold
  EXPECT_EQ(ctx.Score[2], 40000.0f);
  EXPECT_EQ(ctx.Score[1], 0.0f);
  EXPECT_EQ(ctx.panels.LastAward[2], 40000);
  const auto& popup = ctx.panels.popups[2];
  EXPECT_EQ(popup.Text, BigNumber(40000));
  EXPECT_EQ(popup.Length, 11);
  EXPECT_EQ(popup.Column, 17);
  EXPECT_EQ(popup.Countdown, 60);
  EXPECT_EQ(popup.Style, 6);
  // Written invisibly, grey on grey, into RED's well area only.
  for (int page : {0, 1}) {
    EXPECT_EQ(Glyph(page, 24, 73), BigNumber(0)[1] & 0xFF);
    EXPECT_EQ(Colour(page, 24, 63), 0x77);
    EXPECT_NE(Glyph(page, 24, 27), BigNumber(0)[1] & 0xFF);
  }
  EXPECT_EQ(Cells(24, 51 - 11, 11), BigNumber(40000));  // RED's score ends at column 50
}

TEST_F(PanelsTest, NewAwardTurnsTheRunningFigureGreyFirst) {
  AwardPoints(ctx, 1234, 24, 27, -1);  // columns 19..27
  WaitFrames(ctx, 3);
  EXPECT_EQ(Colour(0, 24, 19), 6 + 16 * 7);
  AwardPoints(ctx, 5, 24, 27, -1);  // columns 26..27
  EXPECT_EQ(ctx.Score[1], 1239.0f);
  for (int page : {0, 1}) {
    EXPECT_EQ(Colour(page, 24, 19), 0x77);
    EXPECT_EQ(Colour(page, 24, 25), 0x77);
    EXPECT_EQ(Glyph(page, 24, 26), 138);  // the big 5
  }
  EXPECT_EQ(ctx.panels.popups[1].Column, 26);
}

using Changes = std::vector<std::pair<int, std::vector<int>>>;
constexpr int kWhite = 15, kBlock = 15 + 16 * 7;

TEST_F(PanelsTest, BadgeSlidesInPulsesAndSlidesOut) {
  ctx.RoundNumber = 2;
  ctx.LinesGoal = 8;
  ctx.LinesLeft = ctx.panels.IndicatorValue = 7;
  ShowLinesLeftPanel(ctx);
  EXPECT_EQ(ctx.panels.indicator.Phase, 3);

  // Seven to three: the badge for three comes in at row 13, a column per six
  // frames, then pulses one step per six frames.
  ctx.LinesLeft = 3;
  const auto start = machine->Frame();
  ShowLinesLeftPanel(ctx);
  EXPECT_EQ(machine->Frame(), start);
  EXPECT_EQ(ctx.panels.indicator.Row, 13);
  const int g = 5 - 3;
  const int t0 = 64 + 3 * g, b0 = 96 + 3 * g;
  const Changes in = Watch(13, [&] { return machine->Frame() - start >= 19; });
  const Changes expectedIn = {
      {1, {t0, kWhite, 219, kBlock, 219, kBlock}},
      {7, {t0, kWhite, t0 + 1, kWhite, 219, kBlock}},
      {13, {t0, kWhite, t0 + 1, kWhite, t0 + 2, kWhite}},
  };
  EXPECT_EQ(in, expectedIn);
  EXPECT_EQ(Badge(14), (std::vector<int>{b0, kWhite, b0 + 1, kWhite, b0 + 2, kWhite}));
  EXPECT_EQ(ctx.panels.indicator.Phase, 1);
  // Pulse: white up to cycle 15, then 14, 6, 12, 4, 0, 4, ... one per 6 frames.
  const Changes pulse = Watch(13, [&] { return machine->Frame() - start >= 19 + 80; });
  ASSERT_GE(pulse.size(), 5u);
  const int colours[] = {14, 6, 12, 4, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pulse[i].second[1], colours[i]) << i;
    if (i > 0) {
      EXPECT_EQ(pulse[i].first - pulse[i - 1].first, 6) << i;
    }
  }

  // Three to one: the three slides out, a glyph column per 4 frames, then
  // the one comes in at row 21 and pulses every 2 frames.
  ctx.LinesLeft = 1;
  const std::size_t before = pictures.size();
  ShowLinesLeftPanel(ctx);
  EXPECT_EQ(ctx.LinesLeft, 1);
  EXPECT_EQ(ctx.panels.IndicatorValue, 1);
  EXPECT_EQ(ctx.panels.indicator.Row, 21);
  EXPECT_EQ(ctx.panels.indicator.Phase, 0);
  const Changes hide = GlyphChanges(before, 13);
  ASSERT_EQ(hide.size(), 3u);
  EXPECT_EQ(hide[0].second, (std::vector<int>{t0, t0 + 1, 219}));
  EXPECT_EQ(hide[1].second, (std::vector<int>{t0, 219, 219}));
  EXPECT_EQ(hide[2].second, (std::vector<int>{219, 219, 219}));
  EXPECT_EQ(hide[1].first - hide[0].first, 4);
  EXPECT_EQ(hide[2].first - hide[1].first, 4);
  EXPECT_EQ(static_cast<int>(pictures.size() - before), hide[2].first + 4);  // ends idle
  EXPECT_EQ(Badge(13), (std::vector<int>{219, kBlock, 219, kBlock, 219, kBlock}));
  const auto one = machine->Frame();
  const Changes inOne = Watch(21, [&] { return machine->Frame() - one >= 19 + 20; });
  ASSERT_GE(inOne.size(), 5u);
  EXPECT_EQ(inOne[0],
            (std::pair<int, std::vector<int>>{1, {76, kWhite, 219, kBlock, 219, kBlock}}));
  EXPECT_EQ(inOne[2].second[4], 78);
  for (std::size_t i = 4; i < inOne.size(); ++i) {
    EXPECT_EQ(inOne[i].first - inOne[i - 1].first, 2);
  }

  // One to none: the badge slides out and stays idle.
  ctx.LinesLeft = 0;
  ShowLinesLeftPanel(ctx);
  EXPECT_EQ(Badge(21), (std::vector<int>{219, kBlock, 219, kBlock, 219, kBlock}));
  EXPECT_EQ(ctx.panels.indicator.Phase, 3);
  EXPECT_EQ(ctx.panels.IndicatorValue, 0);
  EXPECT_TRUE(Watch(
                  21, [] { return false; }, 50)
                  .empty());
  // Nothing showing: returns at once, also with a value 1..5 left over.
  ctx.panels.IndicatorValue = 3;
  const auto idle = machine->Frame();
  RetireIndicator(ctx);
  EXPECT_EQ(machine->Frame(), idle);
}

}  // namespace
}  // namespace zantil
