/*
 * Translates one host key into the bytes the game reads: a single byte for characters and control
 * keys, a zero byte and a scan code for extended keys, an empty string for keys without a
 * counterpart. It keeps no state between keys.
 */
#include "platform/keymap.h"

#include <array>

namespace zantil::platform {

namespace {
// Indexed from A, but the codes follow the keyboard's rows: Q, W and E are 16, 17 and 18.
constexpr std::array<int, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
}  // namespace

// The index is not checked, so AltKey must be given a capital letter.
int LetterScanCode(int letter) { return kLetterScan[static_cast<std::size_t>(letter)]; }

std::string MapHostKey(const HostKey& key) {
  switch (key.code) {
    case HostKeyCode::Text:
      // The PC keyboard delivered single bytes; characters beyond Latin-1
      // have no code in this font's character set.
      if (key.ch >= 32 && key.ch < 256 && key.ch != 127)
        return std::string(1, static_cast<char>(key.ch));
      // Control characters in a Text key end here too; Enter, Escape, Backspace and Tab have codes
      // of their own.
      return {};
    case HostKeyCode::Letter: {
      char32_t c = key.ch;
      if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
      if (c < 'a' || c > 'z') return {};
      const int letter = static_cast<int>(c - 'a');
      // Alt is tested first, so it wins when Ctrl is held as well. Ctrl with C has letter 2 and
      // gives byte 3.
      if (key.alt) return ExtendedKey(kLetterScan[letter]);
      if (key.ctrl) return std::string(1, static_cast<char>(letter + 1));
      return std::string(1, static_cast<char>(c));
    }
    case HostKeyCode::Enter:
      return std::string(1, kEnterKey);
    case HostKeyCode::Escape:
      return std::string(1, kEscapeKey);
    case HostKeyCode::Backspace:
      return std::string(1, kBackspaceKey);
    case HostKeyCode::Tab:
      return std::string(1, kTabKey);
    case HostKeyCode::Up:
      return ExtendedKey(scan::Up);
    case HostKeyCode::Down:
      return ExtendedKey(scan::Down);
    case HostKeyCode::Left:
      return ExtendedKey(scan::Left);
    case HostKeyCode::Right:
      return ExtendedKey(scan::Right);
    case HostKeyCode::Home:
      return ExtendedKey(scan::Home);
    case HostKeyCode::End:
      return ExtendedKey(scan::End);
    case HostKeyCode::PageUp:
      return ExtendedKey(scan::PageUp);
    case HostKeyCode::PageDown:
      return ExtendedKey(scan::PageDown);
    case HostKeyCode::Insert:
      return ExtendedKey(scan::Insert);
    case HostKeyCode::Delete:
      return ExtendedKey(scan::Delete);
    case HostKeyCode::F1:
    case HostKeyCode::F2:
    case HostKeyCode::F3:
    case HostKeyCode::F4:
    case HostKeyCode::F5:
    case HostKeyCode::F6:
    case HostKeyCode::F7:
    case HostKeyCode::F8:
    case HostKeyCode::F9:
    case HostKeyCode::F10:
      // This relies on F1 to F10 standing in order in HostKeyCode: F3 gives 59 + 2 = 61.
      return ExtendedKey(scan::F1 +
                         (static_cast<int>(key.code) - static_cast<int>(HostKeyCode::F1)));
    case HostKeyCode::Keypad:
      if (key.ch >= '0' && key.ch <= '9') return std::string(1, static_cast<char>(key.ch));
      return {};
    case HostKeyCode::Other:
      break;
  }
  return {};
}

}  // namespace zantil::platform
