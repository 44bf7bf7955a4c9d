// The gamepads of a window run, through SDL2's game-controller interface:
// the first pad plugged in plays BLUE and the second RED; pads may come and
// go at any time.
#pragma once

#include <SDL.h>

#include <array>
#include <vector>

#include "platform/platform.h"
#include "hosts/window/gamepad_keys.h"

namespace zantil::platform {

class Gamepads {
 public:
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  void SetBoundKeys(BoundKeys keys) { keys_ = std::move(keys); }
  // Takes a pad's arrival, departure, buttons and stick; appends the keys
  // they stand for. Other events are left alone.
  void Handle(const SDL_Event& event, std::vector<KeyString>& keys);
  // After the events: a held left or right repeats, as a keyboard's does.
  void Repeat(std::vector<KeyString>& keys);

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    StickState stick;
    MoveRepeat repeat;
  };
  void Add(int deviceIndex);
  void Remove(SDL_JoystickID id);
  Pad* Find(SDL_JoystickID id);
  // 1 (BLUE) for the first place, 2 (RED) for the second.
  int PlayerOf(const Pad& pad) const { return &pad == &pads_[0] ? 1 : 2; }

  bool initialised_ = false;
  std::array<Pad, 2> pads_{};  // [0] BLUE, [1] RED
  BoundKeys keys_;
};

}  // namespace zantil::platform
