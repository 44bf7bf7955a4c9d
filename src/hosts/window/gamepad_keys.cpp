/*
 * Turns one SDL controller event into the keys it gives a player. A button maps straight to an
 * action, stick motion is first reduced to a direction per axis, and PadActionKey turns the action
 * into a key. The caller keeps one StickState per pad, since a push shows only against the
 * direction stored before.
 */
#include "hosts/window/gamepad_keys.h"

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

}  // namespace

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
      const int direction = StickDirection(stick.x, value);
      // Only a change to a side gives a key: 0 to -1 gives Left, further motion at -1 gives
      // nothing, and -1 straight to 1 gives Right.
      if (direction != stick.x && direction != 0)
        give(direction < 0 ? PadAction::Left : PadAction::Right);
      // Stored even when 0, so that the next push counts as new.
      stick.x = direction;
    } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
      // SDL's y axis grows downwards.
      const int direction = StickDirection(stick.y, value);
      if (direction != stick.y && direction != 0)
        give(direction > 0 ? PadAction::Drop : PadAction::Suspend);
      stick.y = direction;
    }
  }
  return out;
}

}  // namespace zantil::platform
