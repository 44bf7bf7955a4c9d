/*
 * Plays the dialog that asks each player in turn whether to change keys and then takes five new
 * ones. Type lines up the keystrokes beforehand, KeysDialog uses them up, and the tests look at
 * the bindings, the tones and the screen it left. If the keystrokes run out first, the dialog ends
 * with a RunEnded exception.
 */
#include "frontend/keys_dialog.h"

#include "front_fixture.h"
#include "platform/glyphs.h"

namespace zantil {
namespace {

using testing::kRefusal;

class KeysDialogTest : public testing::FrontTest {};

const std::string kEsc = "\x1b";
const std::string kF1("\0;", 2);
const std::string kRight("\0M", 2);

TEST_F(KeysDialogTest, NoAndEscapeKeepTheKeysAndOtherAnswersAreRefused) {
  const auto before = ctx->KeyBindings;
  // The x is refused with tones and the same question stands, n then answers for the first player
  // and Esc for RED.
  Type({"x", "n", kEsc});
  KeysDialog(*ctx);
  EXPECT_EQ(ctx->KeyBindings, before);
  EXPECT_EQ(tones, kRefusal);
  // RED's question: RED's keys listed in BLUE's well, RED's question in its own.
  EXPECT_TRUE(ShowsBig("RED", 5, 15 + WellDistance));
  EXPECT_TRUE(ShowsBig("LEFT", 6, 13));
  EXPECT_TRUE(ShowsBig("4", 6, 10));
  EXPECT_TRUE(ShowsBig("ROTATE", 18, 13));
  EXPECT_TRUE(ShowsBig("0", 18, 10));

  ctx->SoundOn = false;
  tones.clear();
  Type({"?", "N", "N"});
  KeysDialog(*ctx);
  EXPECT_TRUE(tones.empty());
}

TEST_F(KeysDialogTest, TheSpaceBarsBoxSaysSp) {
  ctx->KeyBindings[2][4] = " ";
  Type({"n", "n"});
  KeysDialog(*ctx);
  EXPECT_EQ(Glyph(Shown(), 18, 10), glyph::SmallLetter('S'));
  EXPECT_EQ(Glyph(Shown(), 18, 11), glyph::SmallLetter('P'));
  EXPECT_EQ(Glyph(Shown(), 17, 9), glyph::KeyFrameTopLeft) << "in the box of a one-letter key";
  EXPECT_EQ(Glyph(Shown(), 18, 12), glyph::KeyFrameRight);
}

TEST_F(KeysDialogTest, NewKeysAreHeldAsCapitalsAndAnyKeyIsTaken) {
  // The second "a" repeats a key of the same player and "4" is one of RED's defaults; both are
  // taken without a tone.
  Type({"y", "a", kRight, kF1, "a", "4", "Y", "q", "w", "e", "r", "t"});
  KeysDialog(*ctx);
  EXPECT_EQ(ctx->KeyBindings[1], (std::array<std::string, 5>{"A", kRight, kF1, "A", "4"}));
  EXPECT_EQ(ctx->KeyBindings[2], (std::array<std::string, 5>{"Q", "W", "E", "R", "T"}));
  EXPECT_EQ(ctx->CurrentPlayer, 1);
  EXPECT_TRUE(tones.empty());
  EXPECT_TRUE(ShowsBig("THANK", 12, 13 + WellDistance));
  EXPECT_TRUE(ShowsBig("T", 18, 10));
}

TEST_F(KeysDialogTest, AKeyOfZeroBytesIsRefusedForTheKeyFileCannotKeepIt) {
  const std::string nul(1, '\0'), extendedNul(2, '\0');
  // Each refused key sounds two tones and uses up no place, so the five letters still fill the
  // five bindings in order.
  Type({"Y", nul, "a", extendedNul, "b", "c", "d", "e", "N"});
  KeysDialog(*ctx);
  EXPECT_EQ(ctx->KeyBindings[1], (std::array<std::string, 5>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(tones, (std::vector<int>{1666, 1333, 1666, 1333}));
}

TEST_F(KeysDialogTest, TheNewKeysCountOnlyOnceAllFiveAreIn) {
  const auto before = ctx->KeyBindings;
  // One key too few: the exception leaves the dialog while it waits for the fifth, and the four
  // already typed must not have reached the bindings.
  Type({"Y", "a", "b", "c", "d"});
  EXPECT_THROW(KeysDialog(*ctx), platform::RunEnded);
  EXPECT_EQ(ctx->KeyBindings, before);
  // The fifth key is asked for: ROTATE in BLUE's well, its line yellow in RED's.
  EXPECT_TRUE(ShowsBig("ROTATE", 15, 12));
  EXPECT_EQ(Colour(Shown(), 18, 56), 0x0E);
  EXPECT_TRUE(ShowsBig("D", 15, 56));
  EXPECT_TRUE(ShowsBig("C", 12, 56));
}

}  // namespace
}  // namespace zantil
