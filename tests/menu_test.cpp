#include "frontend/menu.h"

#include "display/big_text.h"
#include "front_fixture.h"

namespace zantil {
namespace {

using testing::kRefusal;

class MenuTest : public testing::FrontTest {
 protected:
  int Run(int menuResult = 0) {
    MainMenu(*ctx, menuResult);
    return menuResult;
  }
  // Some picture shows the key's box in grey at (row, column).
  bool BlinkedGrey(std::string_view key, int row, int column) {
    const auto glyph = static_cast<std::uint8_t>(BigGlyphs(key)[0]);
    const int at = (row - 1) * 160 + (column - 1) * 2;
    for (const auto& picture : pictures)
      if (picture.cells[at] == glyph && picture.cells[at + 1] == 0x07) return true;
    return false;
  }
};

TEST_F(MenuTest, ContinueIsOfferedOnlyAfterARealGameBeyondRoundOne) {
  struct Case {
    int reached;
    bool lastWasDemo;
    bool offered;
    int result;  // of C, then Q when C leaves the menu open
    bool refused;
  };
  for (const Case& c : {Case{3, false, true, 2, false}, Case{1, false, false, -1, true},
                        Case{3, true, false, -1, true}, Case{0, false, false, -1, false}}) {
    SCOPED_TRACE(c.reached * 10 + c.lastWasDemo);
    tones.clear();
    pictures.clear();
    ctx->ReachedRound = c.reached;
    ctx->LastSkill = c.reached == 0 ? 0 : 2;
    ctx->StartRound = 1;
    ctx->LastWasDemo = c.lastWasDemo;
    while (!machine->PollKey().empty()) {
    }
    Type({"c", "Q"});
    EXPECT_EQ(Run(), c.result);
    EXPECT_EQ(tones, c.refused ? kRefusal : std::vector<int>{});
    EXPECT_EQ(ShowsBig("CONTINUE", 18, 13), c.offered);
    EXPECT_TRUE(ShowsBig("NOVICE", c.offered ? 6 : 7, 13));
    EXPECT_TRUE(ShowsBig("7 PCS.", c.offered ? 7 : 8, 13));
    if (c.offered) {
      EXPECT_EQ(ctx->StartRound, 3);
      EXPECT_EQ(ctx->SkillLevel, 2);
    }
    // With no game played yet C is taken: its box blinks where the item would be.
    if (c.reached == 0) {
      EXPECT_TRUE(BlinkedGrey("C", 19, 10));
    }
  }
}

TEST_F(MenuTest, SoundAndGamesSwitchAndTheMenuShowsTheNewSetting) {
  ctx->SoundOn = true;
  ctx->PlayerMask = 1;
  Type({"x", "s", "x", "g", "Q"});
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(tones, kRefusal);  // the second x comes with the sound off
  EXPECT_FALSE(ctx->SoundOn);
  EXPECT_EQ(ctx->PlayerMask, 3);
  EXPECT_EQ(ctx->PlayerCount, 2);
  EXPECT_TRUE(ShowsBig("OFF", 16, 59));
  EXPECT_TRUE(ShowsBig("TEAM", 12, 59));
  EXPECT_TRUE(ShowsBig("GAMES", 13, 59));

  Type({"G", "S", "q"});
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(ctx->SoundOn);
  EXPECT_EQ(ctx->PlayerMask, 1);
  EXPECT_EQ(ctx->PlayerCount, 1);
  EXPECT_TRUE(ShowsBig("ON ", 16, 59));
  EXPECT_TRUE(ShowsBig("SOLO", 12, 59));
}

TEST_F(MenuTest, BlankLeavesAtOnceAndAChoiceBlinksItsKey) {
  ctx->RoundNumber = 5;
  auto start = machine->Frame();
  Type({" "});
  EXPECT_EQ(Run(), -2);
  EXPECT_EQ(ctx->RoundNumber, 1);
  // Wells cleared with two flips, nine items 4 frames apart, the key's frame.
  EXPECT_EQ(machine->Frame() - start, 2u + 9 * 4 + 1);

  // -2 on entry: the menu is on screen and is not drawn again.
  const int shown = Shown();
  start = machine->Frame();
  Type({" "});
  EXPECT_EQ(Run(-2), -2);
  EXPECT_EQ(machine->Frame() - start, 1u);
  EXPECT_EQ(Shown(), shown);

  pictures.clear();
  start = machine->Frame();
  Type({"3"});
  EXPECT_EQ(Run(-2), 3);
  EXPECT_EQ(ctx->SkillLevel, 3);
  EXPECT_EQ(ctx->StartRound, 1);
  EXPECT_FALSE(ctx->DemoMode);
  EXPECT_EQ(machine->Frame() - start, 1u + 6 * (1 + 5) + 20);
  EXPECT_TRUE(BlinkedGrey("3", 13, 10));
  EXPECT_EQ(Shown(), shown);
  EXPECT_EQ(Colour(shown, 13, 10), 0x0F);
}

TEST_F(MenuTest, TheDemoMenuTakesOnlySkillsContinueAndEscape) {
  ctx->ReachedRound = 4;
  ctx->LastSkill = 3;
  Type({"D", "k", " ", "2"});
  EXPECT_EQ(Run(), 2);
  EXPECT_TRUE(ctx->DemoMode);
  EXPECT_EQ(ctx->StartRound, 1);
  EXPECT_EQ(tones, (std::vector<int>{1666, 1333, 1666, 1333}));
  EXPECT_TRUE(ShowsBig("PLEASE", 10, 58));
  EXPECT_TRUE(ShowsBig("LEVEL.", 13, 59));

  Type({"d", "C"});
  EXPECT_EQ(Run(), 3);
  EXPECT_EQ(ctx->SkillLevel, 3);
  EXPECT_TRUE(ctx->DemoMode);
  EXPECT_EQ(ctx->StartRound, 4);

  // Escape drops the demonstration and redraws; a second one quits.
  Type({"D", "\x1b", "\x1b"});
  EXPECT_EQ(Run(), -1);
  EXPECT_FALSE(ctx->DemoMode);
  EXPECT_TRUE(ShowsBig("DEMO", 6, 59));
}

TEST_F(MenuTest, KeysOpensTheDialogAndComesBackToTheMenu) {
  Type({"k", "N", "\x1b", "Q"});
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(ShowsBig("KEYS", 9, 59));
  EXPECT_TRUE(ShowsBig("NOVICE", 7, 13));
  EXPECT_TRUE(tones.empty());
}

}  // namespace
}  // namespace zantil
