#include "platform/keymap.h"

#include <array>

namespace zantil::platform {

namespace {
std::string Extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

constexpr std::array<int, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
}  // namespace

int LetterScanCode(int letter) { return kLetterScan[static_cast<std::size_t>(letter)]; }

std::string MapHostKey(const HostKey& key) {
  switch (key.code) {
    case HostKeyCode::Text:
      // The PC keyboard delivered single bytes; characters beyond Latin-1
      // have no code in this font's character set.
      if (key.ch >= 32 && key.ch < 256 && key.ch != 127)
        return std::string(1, static_cast<char>(key.ch));
      return {};
    case HostKeyCode::Letter: {
      char32_t c = key.ch;
      if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
      if (c < 'a' || c > 'z') return {};
      const int letter = static_cast<int>(c - 'a');
      if (key.alt) return Extended(kLetterScan[letter]);
      if (key.ctrl) return std::string(1, static_cast<char>(letter + 1));
      return std::string(1, static_cast<char>(c));
    }
    case HostKeyCode::Enter:
      return "\r";
    case HostKeyCode::Escape:
      return "\x1b";
    case HostKeyCode::Backspace:
      return "\b";
    case HostKeyCode::Tab:
      return "\t";
    case HostKeyCode::Up:
      return Extended(72);
    case HostKeyCode::Down:
      return Extended(80);
    case HostKeyCode::Left:
      return Extended(75);
    case HostKeyCode::Right:
      return Extended(77);
    case HostKeyCode::Home:
      return Extended(71);
    case HostKeyCode::End:
      return Extended(79);
    case HostKeyCode::PageUp:
      return Extended(73);
    case HostKeyCode::PageDown:
      return Extended(81);
    case HostKeyCode::Insert:
      return Extended(82);
    case HostKeyCode::Delete:
      return Extended(83);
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
      return Extended(59 + (static_cast<int>(key.code) - static_cast<int>(HostKeyCode::F1)));
    case HostKeyCode::Keypad:
      if (key.ch >= '0' && key.ch <= '9') return std::string(1, static_cast<char>(key.ch));
      return {};
    case HostKeyCode::Other:
      break;
  }
  return {};
}

}  // namespace zantil::platform
