/*
 * Turns successive readings of a gamepad into the keys a player would have typed. PolledPad::Read
 * merges d-pad and stick into actions, compares them with those held at the last reading to find
 * new presses, and asks MoveRepeat whether a held move is due again. Both keep state between
 * calls, so each pad needs its own object.
 */
#include "platform/pad_keys.h"

#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "platform/keymap.h"

namespace zantil::platform {

int StickDirection(int previous, int value) {
  if (value <= -kStickPressed) return -1;
  if (value >= kStickPressed) return 1;
  // Between the two limits the last direction stands: 17000 gives 1, 12000 then keeps it, and 7000
  // ends it.
  if (std::abs(value) < kStickReleased) return 0;
  return previous;
}

bool MoveRepeat::Update(PadAction held, std::uint32_t now) {
  if (held != held_) {
    held_ = held;
    // Any change, a release included, starts the wait anew. A move held from 1000 on repeats at
    // 1300, then at 1350.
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
      // Left gives 0, Drop 2 and Rotate 4, which holds only while these five stay next to each
      // other in the enum.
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

std::vector<KeyString> PolledPad::Read(const PadReading& reading, std::uint32_t now, int player,
                                       const BoundKeys& keys) {
  stickX_ = StickDirection(stickX_, reading.stickX);
  stickY_ = StickDirection(stickY_, reading.stickY);
  const bool left = reading.left || stickX_ < 0;
  const bool right = reading.right || stickX_ > 0;
  const std::pair<PadAction, bool> actions[] = {
      {PadAction::Left, left},
      {PadAction::Right, right},
      {PadAction::Drop, reading.down || stickY_ > 0},
      {PadAction::Suspend, reading.up || stickY_ < 0},
      {PadAction::Rotate, reading.south},
      {PadAction::Escape, reading.start},
      {PadAction::Quit, reading.back},
  };
  std::vector<KeyString> out;
  const auto give = [&](PadAction action) {
    KeyString key = PadActionKey(action, player, keys);
    if (!key.empty()) out.push_back(std::move(key));
  };
  std::uint8_t held = 0;
  for (const auto& [action, on] : actions) {
    // The actions' values run up to 7, so a byte just holds them all.
    const auto bit = static_cast<std::uint8_t>(1u << static_cast<int>(action));
    if (!on) continue;
    held |= bit;
    // held_ is still the last reading's here; it must not be replaced before the loop ends.
    if ((held_ & bit) == 0) give(action);
  }
  held_ = held;
  // Left and right together cancel out, and the repeat starts over when one is let go.
  const PadAction move = left == right ? PadAction::None : left ? PadAction::Left : PadAction::Right;
  // Called at every reading, even with None, so that a release is noticed. On the reading of a
  // press it returns false, so the key is not given twice.
  if (repeat_.Update(move, now)) give(move);
  return out;
}

}  // namespace zantil::platform
