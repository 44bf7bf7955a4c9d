// What a gamepad's buttons and stick stand for: the keys of the player who
// holds the pad. A pure translation of SDL2 game-controller events, with no
// device behind it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace zantil::platform {

// The d-pad and the left stick move (left, right, drop, suspend), the south
// button rotates, Start is Esc and Back is Ctrl+Q.
enum class PadAction { None, Left, Right, Drop, Suspend, Rotate, Escape, Quit };

// The stick's direction on each axis, -1, 0 or 1, as the last events left it.
struct StickState {
  int x = 0;
  int y = 0;
};

// The stick counts as pushed beyond this deflection and as back at rest
// below the lower one, so a stick held near the edge does not flicker.
inline constexpr int kStickPressed = 16000;
inline constexpr int kStickReleased = 8000;

// A held left or right repeats as a keyboard's key does: the first time
// after kRepeatDelayMs, then every kRepeatIntervalMs.
inline constexpr std::uint32_t kRepeatDelayMs = 300;
inline constexpr std::uint32_t kRepeatIntervalMs = 50;

class MoveRepeat {
 public:
  // The move held now (None when none) at `now` milliseconds: whether it
  // repeats now. A newly held move does not (its press gave its key).
  bool Update(PadAction held, std::uint32_t now);

 private:
  PadAction held_ = PadAction::None;
  std::uint32_t next_ = 0;
};

// The key an action gives player 1 (BLUE) or 2 (RED): for the five moves the
// key the player has bound to it (none when `keys` is empty), else Esc or
// Ctrl+Q.
KeyString PadActionKey(PadAction action, int player, const BoundKeys& keys);

// The keys one controller event of the pad held by `player` gives: one for a
// button pressed or the stick pushed over the edge on an axis, none for a
// release or any other event.
std::vector<KeyString> TranslatePadEvent(const SDL_Event& event, int player, StickState& stick,
                                         const BoundKeys& keys);

}  // namespace zantil::platform
