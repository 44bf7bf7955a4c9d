#include "hosts/window/gamepad_keys.h"

#include <cstdlib>

#include "platform/keymap.h"

namespace zantil::platform {

namespace {

PadAction ButtonAction(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadAction::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadAction::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadAction::Drop;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadAction::Suspend;
    case SDL_CONTROLLER_BUTTON_A:  // the south button, whatever its label
      return PadAction::Rotate;
    case SDL_CONTROLLER_BUTTON_START:
      return PadAction::Escape;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadAction::Quit;
    default:
      return PadAction::None;
  }
}

// The new direction of an axis from its deflection, with hysteresis.
int AxisDirection(int previous, int value) {
  if (value <= -kStickPressed) return -1;
  if (value >= kStickPressed) return 1;
  if (std::abs(value) < kStickReleased) return 0;
  return previous;
}

}  // namespace

bool MoveRepeat::Update(PadAction held, std::uint32_t now) {
  if (held != held_) {
    held_ = held;
    next_ = now + kRepeatDelayMs;
    return false;
  }
  if (held_ == PadAction::None || now < next_) return false;
  // One repeat at most: after a stall the keys do not come in a burst.
  next_ = now + kRepeatIntervalMs;
  return true;
}

KeyString PadActionKey(PadAction action, int player, const BoundKeys& keys) {
  switch (action) {
    case PadAction::Left:
    case PadAction::Right:
    case PadAction::Drop:
    case PadAction::Suspend:
    case PadAction::Rotate:
      // The actions' order is the order of the bindings.
      if (!keys) return {};
      return keys(player, static_cast<int>(action) - static_cast<int>(PadAction::Left));
    case PadAction::Escape:
      return KeyString(1, kEscapeKey);
    case PadAction::Quit:
      return KeyString(1, ControlKey('Q'));
    case PadAction::None:
      break;
  }
  return {};
}

std::vector<KeyString> TranslatePadEvent(const SDL_Event& event, int player, StickState& stick,
                                         const BoundKeys& keys) {
  std::vector<KeyString> out;
  const auto give = [&](PadAction action) {
    KeyString key = PadActionKey(action, player, keys);
    if (!key.empty()) out.push_back(std::move(key));
  };
  if (event.type == SDL_CONTROLLERBUTTONDOWN) {
    give(ButtonAction(event.cbutton.button));
  } else if (event.type == SDL_CONTROLLERAXISMOTION) {
    const int value = event.caxis.value;
    if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
      const int direction = AxisDirection(stick.x, value);
      if (direction != stick.x && direction != 0)
        give(direction < 0 ? PadAction::Left : PadAction::Right);
      stick.x = direction;
    } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
      // SDL's y axis grows downwards.
      const int direction = AxisDirection(stick.y, value);
      if (direction != stick.y && direction != 0)
        give(direction > 0 ? PadAction::Drop : PadAction::Suspend);
      stick.y = direction;
    }
  }
  return out;
}

}  // namespace zantil::platform
