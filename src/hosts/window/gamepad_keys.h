// What a gamepad's buttons and stick stand for: the keys of the player who
// holds the pad. A pure translation of SDL2 game-controller events, with no
// device behind it.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/pad_keys.h"
#include "platform/platform.h"

namespace zantil::platform {

// The stick's direction on each axis, -1, 0 or 1, as the last events left it.
struct StickState {
  int x = 0;
  int y = 0;
};

// The keys one controller event of the pad held by `player` gives: one for a
// button pressed or the stick pushed over the edge on an axis, none for a
// release or any other event.
std::vector<KeyString> TranslatePadEvent(const SDL_Event& event, int player, StickState& stick,
                                         const BoundKeys& keys);

}  // namespace zantil::platform
