/*
 * Keeps up to two open controllers in fixed places and turns their input into keys, the place
 * deciding the player. Handle opens and closes pads and passes presses and stick motion on for
 * translation, which updates each pad's stored stick. Repeat then reads that stick and the live
 * D-pad, so it belongs after the events.
 */
#include "hosts/window/gamepads.h"

namespace zantil::platform {

Gamepads::Gamepads() {
  // Without the subsystem there are simply no pads; the keyboard plays.
  initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::~Gamepads() {
  for (Pad& pad : pads_) {
    if (pad.controller) SDL_GameControllerClose(pad.controller);
  }
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::Handle(const SDL_Event& event, std::vector<KeyString>& keys) {
  if (!initialised_) return;
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:  // also sent for the pads present at the start
      Add(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      Remove(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION: {
      const SDL_JoystickID id =
          event.type == SDL_CONTROLLERBUTTONDOWN ? event.cbutton.which : event.caxis.which;
      if (Pad* pad = Find(id)) {
        for (auto& key : TranslatePadEvent(event, PlayerOf(*pad), pad->stick, keys_))
          keys.push_back(std::move(key));
      }
      break;
    }
    default:
      break;
  }
}

void Gamepads::Repeat(std::vector<KeyString>& keys) {
  const std::uint32_t now = SDL_GetTicks();
  for (Pad& pad : pads_) {
    if (!pad.controller) continue;
    const bool left = pad.stick.x < 0 ||
                      SDL_GameControllerGetButton(pad.controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    const bool right = pad.stick.x > 0 || SDL_GameControllerGetButton(
                                              pad.controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    // Opposite sides cancel: the stick left with the D-pad right counts as nothing held.
    const PadAction held = left == right ? PadAction::None
                           : left        ? PadAction::Left
                                         : PadAction::Right;
    if (!pad.repeat.Update(held, now)) continue;
    KeyString key = PadActionKey(held, PlayerOf(pad), keys_);
    if (!key.empty()) keys.push_back(std::move(key));
  }
}

// An arrival event carries a device index, while later events carry the instance id, so the id is
// looked up here and kept.
void Gamepads::Add(int deviceIndex) {
  // A third pad, or one already open, changes nothing.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (Find(id)) return;
  // The first empty place is taken: if BLUE's pad leaves, RED's stays player 2 and the next
  // arrival plays BLUE.
  for (Pad& pad : pads_) {
    if (pad.controller) continue;
    pad.controller = SDL_GameControllerOpen(deviceIndex);
    if (!pad.controller) return;
    pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.controller));
    pad.stick = {};
    return;
  }
}

void Gamepads::Remove(SDL_JoystickID id) {
  if (Pad* pad = Find(id)) {
    // Closed before the reset drops the pointer; the reset also clears the stick and repeat for
    // the next pad.
    SDL_GameControllerClose(pad->controller);
    *pad = Pad{};
  }
}

Gamepads::Pad* Gamepads::Find(SDL_JoystickID id) {
  for (Pad& pad : pads_) {
    // An empty place has id -1, which SDL also returns for a failed lookup, so the controller is
    // tested too.
    if (pad.controller && pad.id == id) return &pad;
  }
  return nullptr;
}

}  // namespace zantil::platform
