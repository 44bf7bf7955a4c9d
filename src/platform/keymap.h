// How host keys become the KeyString values the PC keyboard service gave.
// The window translates its events into HostKey; this mapping is shared by
// every display that reads a real keyboard.
#pragma once

#include <string>
#include <string_view>

namespace zantil::platform {

// The PC keyboard's extended keys: a KeyString of a zero byte, then one of
// these scan codes. Alt with a letter is extended too (LetterScanCode).
namespace scan {
inline constexpr int F1 = 59;  // F1..F10 are 59..68
inline constexpr int F10 = 68;
inline constexpr int Home = 71;
inline constexpr int Up = 72;
inline constexpr int PageUp = 73;
inline constexpr int Left = 75;
inline constexpr int Right = 77;
inline constexpr int End = 79;
inline constexpr int Down = 80;
inline constexpr int PageDown = 81;
inline constexpr int Insert = 82;
inline constexpr int Delete = 83;
}  // namespace scan

// The keys that are one control character.
inline constexpr char kEnterKey = '\r';
inline constexpr char kEscapeKey = '\x1b';
inline constexpr char kBackspaceKey = '\b';
inline constexpr char kTabKey = '\t';

// The KeyString of an extended key.
inline std::string ExtendedKey(int scanCode) { return {'\0', static_cast<char>(scanCode)}; }
// The same as a constant, for tables.
template <int ScanCode>
inline constexpr char kExtendedBytes[2] = {'\0', static_cast<char>(ScanCode)};
template <int ScanCode>
inline constexpr std::string_view kExtendedKey{kExtendedBytes<ScanCode>, 2};

// The character of Ctrl with a letter ('A'..'Z'): 1..26.
constexpr char ControlKey(char upper) { return static_cast<char>(upper - 'A' + 1); }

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
// The KeyString of Alt with a letter ('A'..'Z').
inline std::string AltKey(char upper) { return ExtendedKey(LetterScanCode(upper - 'A')); }

// The KeyString of a host key, or "" when the PC keyboard had no such key.
std::string MapHostKey(const HostKey& key);

}  // namespace zantil::platform
