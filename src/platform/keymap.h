// How host keys become the KeyString values the PC keyboard service gave.
// The window translates its events into HostKey; this mapping is shared by
// every display that reads a real keyboard.
#pragma once

#include <string>

namespace zantil::platform {

enum class HostKeyCode {
  Text,    // a typed character, case and shift already applied (HostKey::ch)
  Letter,  // a letter key pressed with Ctrl or Alt (HostKey::ch is 'a'..'z')
  Enter,
  Escape,
  Backspace,
  Tab,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  Keypad,  // a keypad digit (HostKey::ch is '0'..'9')
  Other,
};

struct HostKey {
  HostKeyCode code = HostKeyCode::Other;
  char32_t ch = 0;
  bool ctrl = false;
  bool alt = false;
};

// Scan code of the letter key 'A' + letter (letter 0..25).
int LetterScanCode(int letter);

// The KeyString of a host key, or "" when the PC keyboard had no such key.
std::string MapHostKey(const HostKey& key);

}  // namespace zantil::platform
