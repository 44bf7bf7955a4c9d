#include "play/line_clear.h"

#include <string>
#include <vector>

#include "board_fixture.h"
#include "display/big_text.h"
#include "game/panels.h"
#include "play/drawing.h"

namespace zantil {
namespace {

class LineClearTest : public testing::BoardTest {
 protected:
  LineClearTest() {
    ctx.RoundNumber = 2;
    ctx.StartRound = 1;
    ctx.LinesGoal = ctx.LinesLeft = ctx.panels.IndicatorValue = 20;
  }
  // Both pages show the Well as the data holds it.
  void ShowWell() {
    for (int r = 1; r <= WellHeight; ++r) DrawWellRow(ctx, r, display::kBothPages);
  }
  void ExpectScreenMatchesWell() {
    for (int page : {0, 1})
      for (int r = 1; r <= WellHeight; ++r)
        for (int c = 1; c <= WellWidth; ++c) {
          const int p = ctx.well.WellPiece[r][c];
          if (p >= 0) {
            EXPECT_EQ(At(page, 1, r, c), Block(ctx.well.WellLink[r][c], PieceColour(p)))
                << "page " << page << " cell " << r << "," << c;
          } else {
            EXPECT_EQ(At(page, 1, r, c).leftColour, 0)
                << "page " << page << " cell " << r << "," << c;
          }
        }
  }
  // The first picture in which a screen row shows the white flash.
  int FirstFlash(int screenRow) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const int at = (screenRow - 1) * 160 + (BlueWellLeft + 2 - 1) * 2;
      if (pictures[i].cells[at] == 224 && pictures[i].cells[at + 1] == 15 + 16 * 7) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
};

TEST_F(LineClearTest, TwoRowsApartGoUpperFirstAndTheBlocksBetweenFallOnce) {
  FillRow(18);
  FillRow(20);
  Fill(19, 2, 5);
  Fill(17, 3, 6);
  Fill(16, 4, 4);
  ShowWell();
  EXPECT_EQ(ClearFullRows(ctx), 2);
  EXPECT_EQ(ctx.well.WellPiece[20][2], 5);  // between the rows: down once
  EXPECT_EQ(ctx.well.WellPiece[19][3], 6);  // above both: down twice
  EXPECT_EQ(ctx.well.WellPiece[18][4], 4);
  int blocks = 0;
  for (int r = 1; r <= WellHeight; ++r) {
    EXPECT_EQ(ctx.well.WellPiece[r][0], 0) << "flag of row " << r;
    for (int c = 1; c <= WellWidth; ++c) blocks += ctx.well.WellPiece[r][c] >= 0;
  }
  EXPECT_EQ(blocks, 3);
  ExpectScreenMatchesWell();
  const int upper = FirstFlash(WellTop + 18 - 1), lower = FirstFlash(WellTop + 20 - 1);
  EXPECT_GE(upper, 0);
  EXPECT_GT(lower, upper);
}

TEST_F(LineClearTest, ACutBarShowsClosedEnds) {
  // The standing bar in column 5, rows 17..20 (B F F D); row 19 full.
  for (int r = 17; r <= 20; ++r) Fill(r, 5, 1, ctx.catalogue.PieceCatalogue[1].grid[1][r - 16][2]);
  for (int c = 1; c <= WellWidth; ++c)
    if (c != 5) Fill(19, c, 3, 1);
  ShowWell();
  EXPECT_EQ(ClearFullRows(ctx), 1);
  // Above the cut: B over D, a two-block bar closed at the bottom; below: A.
  EXPECT_EQ(ctx.well.WellLink[18][5], 2);
  EXPECT_EQ(ctx.well.WellLink[19][5], 4);
  EXPECT_EQ(ctx.well.WellLink[20][5], 1);
  for (int r : {18, 19, 20}) EXPECT_EQ(ctx.well.WellPiece[r][5], 1);
  ExpectScreenMatchesWell();
}

TEST_F(LineClearTest, TopAndBottomRowsRelinkNothingOutsideTheWell) {
  FillRow(1);
  FillRow(20);
  Fill(2, 6, 2, 4);  // joined upwards into row 1
  EXPECT_EQ(ClearFullRows(ctx), 2);
  for (int c = 1; c <= WellWidth; ++c) {
    EXPECT_EQ(ctx.well.WellLink[0][c], 0);
    EXPECT_EQ(ctx.well.WellLink[WellHeight + 1][c], 0);
    EXPECT_EQ(ctx.well.WellPiece[WellHeight + 1][c], 1);
  }
  // The block that joined row 1 lost its join and moved down one row.
  EXPECT_EQ(ctx.well.WellPiece[3][6], 2);
  EXPECT_EQ(ctx.well.WellLink[3][6], 1);
}

TEST_F(LineClearTest, FlickerFramesAndSweepsDependOnSound) {
  struct Case {
    bool sound;
    int rows;
    std::uint64_t frames;  // per row: the flicker flips and one collapse flip
  };
  for (const Case& c : {Case{true, 1, 8}, Case{false, 1, 15}, Case{true, 4, 32}}) {
    SCOPED_TRACE(std::to_string(c.sound) + " " + std::to_string(c.rows));
    for (int r = 1; r <= WellHeight; ++r) ctx.well.WellPiece[r].fill(-1);
    for (int r = 0; r < c.rows; ++r) FillRow(WellHeight - r);
    ctx.SoundOn = c.sound;
    ctx.LinesLeft = ctx.panels.IndicatorValue = 20;
    music.clear();
    const auto frame = machine->Frame();
    EXPECT_EQ(ClearFullRows(ctx), c.rows);
    EXPECT_EQ(machine->Frame() - frame, c.frames);
    if (!c.sound) {
      EXPECT_TRUE(music.empty());
      continue;
    }
    // The first row: 18 notes from 70 down to a rest; later rows play
    // closer, longer runs, the fourth 39 notes ending 16, 12, 8.
    std::vector<std::string> first = {"MBMLT255L64"};
    for (int note : {70, 60, 50, 60, 50, 40, 50, 40, 30, 40, 30, 20, 30, 20, 10, 20, 10, 0})
      first.push_back("N" + std::to_string(note));
    EXPECT_EQ(std::vector<std::string>(music.begin(), music.begin() + 19), first);
    if (c.rows == 4) {
      EXPECT_EQ(music.size(), 4u + 18u + 21u + 27u + 39u);
      EXPECT_EQ(music[music.size() - 40], "MBMLT255L64");
      EXPECT_EQ(music.back(), "N8");
    }
  }
}

TEST_F(LineClearTest, LinesLeftStopsAtZero) {
  ctx.LinesLeft = 2;
  ctx.panels.IndicatorValue = 0;
  ShowLinesLeftPanel(ctx);  // the badge for two comes in
  for (int r = 18; r <= 20; ++r) FillRow(r);
  EXPECT_EQ(ClearFullRows(ctx), 3);
  EXPECT_EQ(ctx.LinesLeft, 0);
  EXPECT_EQ(ctx.Score[1], 450.0f);
  EXPECT_EQ(ctx.LinesCleared[1], 3);
  for (int page : {0, 1}) {
    EXPECT_EQ(Glyph(page, 20, 40), 128);  // the big 0
  }
  EXPECT_EQ(ctx.panels.indicator.Phase, 3);
}

TEST_F(LineClearTest, PointsGoToThePlayerWhosePieceLocked) {
  Team();
  ctx.CurrentPlayer = 2;
  for (int r : {19, 20})
    for (int c = 1; c <= WellWidth; ++c) Fill(r, c, c <= 5 ? 4 : 6);  // both players' blocks
  Place(1, 0, 0, 3, 2);  // BLUE's square falling at Well rows 5..6, columns 4..5
  ShowWell();
  RefreshFallingPieces(ctx);
  EXPECT_EQ(ClearFullRows(ctx), 2);
  EXPECT_EQ(ctx.Score[2], 150.0f);
  EXPECT_EQ(ctx.LinesCleared[2], 2);
  EXPECT_EQ(ctx.Score[1], 0.0f);
  EXPECT_EQ(ctx.LinesCleared[1], 0);
  EXPECT_EQ(ctx.panels.popups[2].Column, 73 - 6 + 1 - WellDistance);
  EXPECT_LT(ctx.panels.popups[1].Countdown, 1);
  // The caption stood in RED's well and is gone again.
  bool captionSeen = false;
  for (const auto& picture : pictures) {
    const int at = (24 - 1) * 160 + (9 + WellDistance - 1) * 2;
    captionSeen |= picture.cells[at] == static_cast<unsigned char>(BigGlyphs("DOUBLE")[0]) &&
                   picture.cells[at + 1] == 10 + 16 * 7;
  }
  EXPECT_TRUE(captionSeen);
  EXPECT_EQ(Glyph(ctx.screen.pages.shown, 24, 9 + WellDistance), ' ');
  // BLUE's falling piece stands where it was on the shown page, neither
  // copied down nor dropped, and the data holds no trace of it.
  const int shown = ctx.screen.pages.shown;
  EXPECT_EQ(At(shown, 1, 5, 4), Block(11, PieceColour(0)));
  EXPECT_EQ(At(shown, 2, 6, 5), Block(9, 8));
  EXPECT_EQ(At(shown, 1, 7, 4).leftColour, 0);
  EXPECT_EQ(ctx.well.WellPiece[5][4], -1);
}

}  // namespace
}  // namespace zantil
