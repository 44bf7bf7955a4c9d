// A pad read by polling (the browser's pads, the page's buttons): each
// reading gives the keys of what is newly held, and a held left or right
// repeats.
#include "platform/pad_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zantil::platform {
namespace {

// BLUE's and RED's keys, one letter per action so each shows which it is.
KeyString Bound(int player, int action) {
  // Actions run from 0 to 4 as left, right, down, up and the south button, so player 1's left is
  // "a" and player 2's south is "E".
  return std::string(1, static_cast<char>((player == 1 ? 'a' : 'A') + action));
}

struct Step {
  PadReading reading;
  std::uint32_t now;
};

struct PollCase {
  const char* name;
  int player;
  std::vector<Step> steps;
  std::vector<KeyString> keys;  // all the keys the readings give
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would show the bytes of
// the struct.
void PrintTo(const PollCase& c, std::ostream* out) { *out << c.name; }

class PolledPads : public ::testing::TestWithParam<PollCase> {};

TEST_P(PolledPads, ReadingsGiveThePlayersKeys) {
  const PollCase& c = GetParam();
  // One pad serves all steps of a case, because it compares each reading with what was held
  // before.
  PolledPad pad;
  std::vector<KeyString> keys;
  for (const Step& step : c.steps) {
    // The keys are joined in order, so a case checks the whole sequence and not which reading gave
    // a key.
    for (auto& key : pad.Read(step.reading, step.now, c.player, Bound)) keys.push_back(key);
  }
  EXPECT_EQ(keys, c.keys);
}

PadReading Held(bool PadReading::*button) {
  PadReading reading;
  reading.*button = true;
  return reading;
}
// Negative x is left and positive y is down: the cases expect "a" for x -20000 and "c" for y
// 30000.
PadReading Stick(int x, int y) {
  PadReading reading;
  reading.stickX = x;
  reading.stickY = y;
  return reading;
}
const PadReading kRest;

// A held left gives a key at 0, repeats at 300 and again at 350, and counts as a new press at 700
// after the rest at 360. The stick counts as pushed at -20000 but not at -10000; once pushed it
// stays so at -12000, which keeps a stick near the edge from giving a second key. Start and back
// give Esc and Ctrl-Q, which do not come from Bound.
INSTANTIATE_TEST_SUITE_P(
    Pads, PolledPads,
    ::testing::Values(
        PollCase{"EachButtonOnceWhileHeld",
                 1,
                 {{Held(&PadReading::left), 0},
                  {Held(&PadReading::left), 20},
                  {kRest, 40},
                  {Held(&PadReading::right), 60},
                  {Held(&PadReading::down), 80},
                  {Held(&PadReading::up), 100},
                  {Held(&PadReading::south), 120},
                  {Held(&PadReading::start), 140},
                  {Held(&PadReading::back), 160}},
                 {"a", "b", "c", "d", "e", "\x1b", "\x11"}},
        PollCase{"TheSecondPadGivesRedKeys",
                 2,
                 {{Held(&PadReading::left), 0}, {Held(&PadReading::south), 20}},
                 {"A", "E"}},
        PollCase{"AHeldLeftRepeatsAfterTheDelay",
                 1,
                 {{Held(&PadReading::left), 0},
                  {Held(&PadReading::left), 299},
                  {Held(&PadReading::left), 300},
                  {Held(&PadReading::left), 320},
                  {Held(&PadReading::left), 350},
                  {kRest, 360},
                  {Held(&PadReading::left), 700}},
                 {"a", "a", "a", "a"}},
        PollCase{"LeftAndRightTogetherDoNotRepeat",
                 1,
                 {{[] {
                     PadReading both;
                     both.left = both.right = true;
                     return both;
                   }(),
                   0},
                  {[] {
                     // Both sides are still held 1000 later, long past the delay of 300, yet
                     // neither repeats.
                     PadReading both;
                     both.left = both.right = true;
                     return both;
                   }(),
                   1000}},
                 {"a", "b"}},
        PollCase{"TheStickMovesWithAMarginAtTheEdge",
                 1,
                 {{Stick(-10000, 0), 0},
                  {Stick(-20000, 0), 20},
                  {Stick(-12000, 0), 40},  // still pushed
                  {Stick(-20000, 0), 60},
                  {Stick(0, 0), 80},
                  {Stick(0, 30000), 100},
                  {Stick(0, -30000), 120}},
                 {"a", "c", "d"}},
        PollCase{"TheStickAndTheDpadAreOneLeft",
                 1,
                 {{Stick(-20000, 0), 0}, {[] {
                                            // The d-pad joins a stick already pushed left; the two
                                            // make one left, so nothing is newly held.
                                            PadReading both = Stick(-20000, 0);
                                            both.left = true;
                                            return both;
                                          }(),
                                          20}},
                 {"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zantil::platform
