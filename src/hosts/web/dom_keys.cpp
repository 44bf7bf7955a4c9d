#include "hosts/web/dom_keys.h"

#include <array>
#include <utility>

#include "platform/utf8.h"

namespace zantil::platform {

namespace {

// The code point of a key text that is exactly one UTF-8 character, else 0.
char32_t SingleCharacter(std::string_view text) { return utf8::SingleCharacter(text).value_or(0); }

constexpr std::array<std::pair<std::string_view, HostKeyCode>, 24> kNamedKeys = {{
    {"Enter", HostKeyCode::Enter},
    {"Escape", HostKeyCode::Escape},
    {"Backspace", HostKeyCode::Backspace},
    {"Tab", HostKeyCode::Tab},
    {"ArrowUp", HostKeyCode::Up},
    {"ArrowDown", HostKeyCode::Down},
    {"ArrowLeft", HostKeyCode::Left},
    {"ArrowRight", HostKeyCode::Right},
    {"Home", HostKeyCode::Home},
    {"End", HostKeyCode::End},
    {"PageUp", HostKeyCode::PageUp},
    {"PageDown", HostKeyCode::PageDown},
    {"Insert", HostKeyCode::Insert},
    {"Delete", HostKeyCode::Delete},
    {"F1", HostKeyCode::F1},
    {"F2", HostKeyCode::F2},
    {"F3", HostKeyCode::F3},
    {"F4", HostKeyCode::F4},
    {"F5", HostKeyCode::F5},
    {"F6", HostKeyCode::F6},
    {"F7", HostKeyCode::F7},
    {"F8", HostKeyCode::F8},
    {"F9", HostKeyCode::F9},
    {"F10", HostKeyCode::F10},
}};

}  // namespace

HostKey HostKeyFromDom(const DomKeyEvent& event) {
  HostKey key;
  if (event.meta) return key;
  const bool enter = event.key == "Enter";
  if (event.alt && enter) return key;
  // Ctrl or Alt with a letter key: the letter of the layout, else of the
  // key's place on the keyboard.
  if (event.ctrl || event.alt) {
    char32_t letter = SingleCharacter(event.key);
    if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
    if ((letter < 'a' || letter > 'z') && event.code.size() == 4 &&
        event.code.substr(0, 3) == "Key")
      letter = static_cast<char32_t>(event.code[3] - 'A' + 'a');
    if (letter >= 'a' && letter <= 'z') {
      key.code = HostKeyCode::Letter;
      key.ch = letter;
      key.alt = event.alt;
      key.ctrl = event.ctrl && !event.alt;
      return key;
    }
  }
  // A keypad digit without Num Lock reports a cursor key name; the game
  // wants the digit, as the window gives it.
  if (event.code.size() == 7 && event.code.substr(0, 6) == "Numpad" && event.code[6] >= '0' &&
      event.code[6] <= '9') {
    key.code = HostKeyCode::Keypad;
    key.ch = static_cast<char32_t>(event.code[6]);
    return key;
  }
  for (const auto& [name, code] : kNamedKeys) {
    if (event.key == name) {
      key.code = code;
      return key;
    }
  }
  if (const char32_t ch = SingleCharacter(event.key); ch != 0) {
    key.code = HostKeyCode::Text;
    key.ch = ch;
  }
  return key;
}

bool PageTakesKey(const DomKeyEvent& event, const std::string& key,
                  const std::function<bool(const std::string&)>& bound) {
  if (key.empty()) return false;
  if (key == std::string(1, ControlKey('Q')) || key == ExtendedKey(LetterScanCode('Q' - 'A')))
    return true;
  if (bound && bound(key)) return true;
  if (event.ctrl || event.alt || event.meta) return false;
  // F1 shows the game's key help; the other function keys are the browser's.
  const bool functionKey = event.key.size() >= 2 && event.key[0] == 'F' && event.key[1] >= '1' &&
                           event.key[1] <= '9' && event.key != "F1";
  return event.key != "Tab" && !functionKey;
}

}  // namespace zantil::platform
