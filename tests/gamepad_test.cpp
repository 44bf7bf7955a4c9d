// What a gamepad's buttons and stick give, as keys of the player holding it:
// SDL controller events made by hand, no device needed.
#include "platform/window/gamepad_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zantil::platform {
namespace {

// BLUE's and RED's keys, one letter per action so each shows which it is.
KeyString Bound(int player, int action) {
  return std::string(1, static_cast<char>((player == 1 ? 'a' : 'A') + action));
}

SDL_Event Button(Uint32 type, int button) {
  SDL_Event event{};
  event.type = type;
  event.cbutton.button = static_cast<Uint8>(button);
  return event;
}

SDL_Event Axis(int axis, int value) {
  SDL_Event event{};
  event.type = SDL_CONTROLLERAXISMOTION;
  event.caxis.axis = static_cast<Uint8>(axis);
  event.caxis.value = static_cast<Sint16>(value);
  return event;
}

struct PadCase {
  const char* name;
  int player;
  std::vector<SDL_Event> events;  // in order, on one pad
  std::vector<KeyString> keys;    // all the keys they give
};

void PrintTo(const PadCase& c, std::ostream* out) { *out << c.name; }

class PadTranslation : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadTranslation, EventsGiveThePlayersKeys) {
  const PadCase& c = GetParam();
  StickState stick;
  std::vector<KeyString> keys;
  for (const SDL_Event& event : c.events) {
    for (auto& key : TranslatePadEvent(event, c.player, stick, Bound)) keys.push_back(key);
  }
  EXPECT_EQ(keys, c.keys);
}

constexpr Uint32 kDown = SDL_CONTROLLERBUTTONDOWN;
constexpr Uint32 kUp = SDL_CONTROLLERBUTTONUP;
constexpr int kX = SDL_CONTROLLER_AXIS_LEFTX;
constexpr int kY = SDL_CONTROLLER_AXIS_LEFTY;

INSTANTIATE_TEST_SUITE_P(
    Pads, PadTranslation,
    ::testing::Values(
        // LEFT, RIGHT, DROP, SUSPEND, ROTATE are bindings 0..4.
        PadCase{
            "DpadAndSouthButtonAreBlueKeys",
            1,
            {Button(kDown, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
             Button(kDown, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
             Button(kDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
             Button(kDown, SDL_CONTROLLER_BUTTON_DPAD_UP), Button(kDown, SDL_CONTROLLER_BUTTON_A)},
            {"a", "b", "c", "d", "e"}},
        PadCase{"TheSecondPadGivesRedKeys",
                2,
                {Button(kDown, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                 Button(kDown, SDL_CONTROLLER_BUTTON_A)},
                {"A", "E"}},
        PadCase{
            "StartIsEscAndBackIsCtrlQ",
            2,
            {Button(kDown, SDL_CONTROLLER_BUTTON_START), Button(kDown, SDL_CONTROLLER_BUTTON_BACK)},
            {"\x1b", "\x11"}},
        PadCase{"ReleasesAndOtherButtonsGiveNothing",
                1,
                {Button(kUp, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                 Button(kDown, SDL_CONTROLLER_BUTTON_B), Button(kDown, SDL_CONTROLLER_BUTTON_X),
                 Button(kDown, SDL_CONTROLLER_BUTTON_LEFTSHOULDER),
                 Axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768)},
                {}},
        PadCase{"TheStickGivesOneKeyEachTimeItIsPushedOver",
                1,
                {Axis(kX, -10000), Axis(kX, -20000), Axis(kX, -32768), Axis(kX, -12000),
                 Axis(kX, -20000), Axis(kX, 0), Axis(kX, -20000), Axis(kX, 32767)},
                {"a", "a", "b"}},
        PadCase{"TheStickDownDropsAndUpSuspends",
                1,
                {Axis(kY, 30000), Axis(kY, 0), Axis(kY, -30000), Axis(kY, 30000)},
                {"c", "d", "c"}},
        PadCase{"BothAxesAtOnceGiveBothMoves", 2, {Axis(kX, 20000), Axis(kY, 20000)}, {"B", "C"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PadActionKey, WithoutBindingsOnlyEscAndCtrlQ) {
  EXPECT_EQ(PadActionKey(PadAction::Left, 1, nullptr), "");
  EXPECT_EQ(PadActionKey(PadAction::Escape, 1, nullptr), "\x1b");
  EXPECT_EQ(PadActionKey(PadAction::Quit, 2, nullptr), "\x11");
  EXPECT_EQ(PadActionKey(PadAction::None, 1, Bound), "");
}

}  // namespace
}  // namespace zantil::platform
