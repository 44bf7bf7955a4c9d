// What a gamepad's buttons and stick stand for, for every host that reads
// pads: the keys of the player who holds the pad. The d-pad and the left
// stick move (left, right, drop, suspend), the south button rotates, Start is
// Esc and Back is Ctrl+Q; a held left or right repeats as a keyboard's key.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace zantil::platform {

enum class PadAction { None, Left, Right, Drop, Suspend, Rotate, Escape, Quit };

// The stick counts as pushed beyond this deflection (of 32767) and as back
// at rest below the lower one, so a stick held near the edge does not flicker.
inline constexpr int kStickPressed = 16000;
inline constexpr int kStickReleased = 8000;

// An axis's new direction, -1, 0 or 1, from its deflection and the last one.
int StickDirection(int previous, int value);

// The first repeat of a held left or right comes after kRepeatDelayMs, then
// one every kRepeatIntervalMs.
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

// A pad as one reading of it finds it (a host that polls its pads, or
// on-screen buttons standing in for one): what is held, and the left stick
// in -32767..32767, y growing downwards.
struct PadReading {
  bool left = false, right = false, down = false, up = false;
  bool south = false, start = false, back = false;
  int stickX = 0, stickY = 0;
};

// Turns the readings of one pad, one after the other, into keys: one for
// each action newly held, and the repeats of a held left or right.
class PolledPad {
 public:
  std::vector<KeyString> Read(const PadReading& reading, std::uint32_t now, int player,
                              const BoundKeys& keys);

 private:
  int stickX_ = 0, stickY_ = 0;
  std::uint8_t held_ = 0;  // bit n: PadAction n
  MoveRepeat repeat_;
};

}  // namespace zantil::platform
