// What a gamepad's buttons and stick give, as keys of the player holding it:
// SDL controller events made by hand, no device needed.
#include "hosts/window/gamepad_keys.h"
#include "hosts/window/gamepads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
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

TEST(MoveRepeat, AHeldMoveRepeatsAsAKeyboardsKeyDoes) {
  const struct {
    PadAction held;
    std::uint32_t now;
    bool repeats;
  } steps[] = {
      {PadAction::None, 0, false},
      {PadAction::Left, 100, false},  // the press gave its key
      {PadAction::Left, 399, false},
      {PadAction::Left, 400, true},  // after the delay
      {PadAction::Left, 420, false},
      {PadAction::Left, 450, true},  // then every interval
      {PadAction::Left, 900, true},
      {PadAction::Left, 910, false},   // one at a time after a stall
      {PadAction::Right, 920, false},  // a new move starts over
      {PadAction::Right, 1219, false},
      {PadAction::Right, 1220, true},
      {PadAction::None, 1300, false},
      {PadAction::None, 2000, false},
  };
  MoveRepeat repeat;
  for (const auto& step : steps)
    EXPECT_EQ(repeat.Update(step.held, step.now), step.repeats) << "at " << step.now;
}

#if SDL_VERSION_ATLEAST(2, 24, 0)
// Pads plugged in and out, made by SDL's virtual joysticks.
class VirtualPads : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real pad is plugged in";
    pads_.SetBoundKeys(Bound);
  }
  void TearDown() override {
    for (auto& [index, stick] : attached_) {
      if (stick) SDL_JoystickClose(stick);
    }
  }
  // Plugs in a pad; the number Press and Unplug know it by.
  int Plug() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    attached_.emplace_back(index, SDL_JoystickOpen(index));
    Pump();
    return static_cast<int>(attached_.size()) - 1;
  }
  // Unplugs a pad (by its device index of the time it came: the test
  // unplugs before plugging in more).
  void Unplug(int pad) {
    SDL_JoystickClose(attached_[pad].second);
    attached_[pad].second = nullptr;
    SDL_JoystickDetachVirtual(attached_[pad].first);
    Pump();
  }
  // Presses buttons of a pad; the keys the pads then give.
  std::vector<KeyString> Press(int pad, std::initializer_list<int> buttons) {
    for (int button : buttons) SDL_JoystickSetVirtualButton(attached_[pad].second, button, 1);
    SDL_JoystickUpdate();
    return Pump();
  }
  std::vector<KeyString> Pump() {
    std::vector<KeyString> keys;
    SDL_PumpEvents();
    for (SDL_Event event; SDL_PollEvent(&event);) pads_.Handle(event, keys);
    return keys;
  }

  Gamepads pads_;
  std::vector<std::pair<int, SDL_Joystick*>> attached_;
};

TEST_F(VirtualPads, PadsTakeTheFreePlacesAsTheyComeAndGo) {
  const int first = Plug();
  EXPECT_EQ(Press(first, {SDL_CONTROLLER_BUTTON_A}), std::vector<KeyString>{"e"});  // BLUE
  const int second = Plug();
  EXPECT_EQ(Press(second, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}), std::vector<KeyString>{"B"});
  Unplug(first);
  EXPECT_EQ(Press(second, {SDL_CONTROLLER_BUTTON_START}), std::vector<KeyString>{"\x1b"});
  // The next pad plays BLUE, in the place the first left.
  const int third = Plug();
  EXPECT_EQ(Press(third, {SDL_CONTROLLER_BUTTON_DPAD_DOWN}), std::vector<KeyString>{"c"});
}
#endif

}  // namespace
}  // namespace zantil::platform
