#include "hosts/terminal/key_decoder.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "platform/keymap.h"
#include "platform/utf8.h"

namespace zantil::platform {

namespace {

HostKey Code(HostKeyCode code) {
  HostKey key;
  key.code = code;
  return key;
}

// The key of a CSI sequence: its numeric parameters and final byte.
std::optional<HostKeyCode> CsiKey(int first, char final) {
  switch (final) {
    case 'A':
      return HostKeyCode::Up;
    case 'B':
      return HostKeyCode::Down;
    case 'C':
      return HostKeyCode::Right;
    case 'D':
      return HostKeyCode::Left;
    case 'H':
      return HostKeyCode::Home;
    case 'F':
      return HostKeyCode::End;
    case 'P':
      return HostKeyCode::F1;  // xterm with modifiers: CSI 1;2P
    case 'Q':
      return HostKeyCode::F2;
    case 'R':
      return HostKeyCode::F3;
    case 'S':
      return HostKeyCode::F4;
    case '~':
      switch (first) {
        case 1:
        case 7:
          return HostKeyCode::Home;
        case 2:
          return HostKeyCode::Insert;
        case 3:
          return HostKeyCode::Delete;
        case 4:
        case 8:
          return HostKeyCode::End;
        case 5:
          return HostKeyCode::PageUp;
        case 6:
          return HostKeyCode::PageDown;
        case 11:
          return HostKeyCode::F1;
        case 12:
          return HostKeyCode::F2;
        case 13:
          return HostKeyCode::F3;
        case 14:
          return HostKeyCode::F4;
        case 15:
          return HostKeyCode::F5;
        case 17:
          return HostKeyCode::F6;
        case 18:
          return HostKeyCode::F7;
        case 19:
          return HostKeyCode::F8;
        case 20:
          return HostKeyCode::F9;
        case 21:
          return HostKeyCode::F10;
        default:
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

// The key of an SS3 sequence (ESC O x): application cursor and keypad keys.
std::optional<HostKey> Ss3Key(char final) {
  // The cursor keys and F1-F4 end as their CSI forms do.
  if (const auto code = CsiKey(0, final)) return Code(*code);
  if (final == 'M') return Code(HostKeyCode::Enter);
  if (final >= 'p' && final <= 'y') {
    HostKey key = Code(HostKeyCode::Keypad);
    key.ch = static_cast<char32_t>('0' + (final - 'p'));
    return key;
  }
  return std::nullopt;
}

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

DecodedKeys DecodeTerminalKeys(std::string_view bytes) {
  DecodedKeys out;
  const auto add = [&out](const HostKey& key) {
    auto mapped = MapHostKey(key);
    if (!mapped.empty()) out.keys.push_back(std::move(mapped));
  };
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      if (i + 1 == n) {
        add(Code(HostKeyCode::Escape));
        ++i;
        continue;
      }
      const auto c = static_cast<unsigned char>(bytes[i + 1]);
      if (c == '[') {
        // CSI: optional '[' (the Linux console's F1..F5), parameters, final byte.
        std::size_t j = i + 2;
        bool console = false;
        if (j < n && bytes[j] == '[') {
          console = true;
          ++j;
        }
        int params[2] = {0, 0};
        int count = 0;
        while (j < n && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';' ||
                         bytes[j] == '?' || bytes[j] == '<' || bytes[j] == '>')) {
          if (bytes[j] == ';') {
            ++count;
          } else if (bytes[j] >= '0' && bytes[j] <= '9' && count < 2) {
            params[count] = std::min(params[count] * 10 + (bytes[j] - '0'), 10000);
          }
          ++j;
        }
        if (j == n) break;  // cut off: nothing to decode
        const char final = bytes[j];
        i = j + 1;
        if (console) {
          if (final >= 'A' && final <= 'E')
            add(Code(static_cast<HostKeyCode>(static_cast<int>(HostKeyCode::F1) + (final - 'A'))));
          continue;
        }
        if (auto code = CsiKey(params[0], final)) add(Code(*code));
        continue;
      }
      if (c == 'O') {
        if (i + 2 == n) {  // Alt+O on its own
          HostKey key = Code(HostKeyCode::Letter);
          key.ch = 'o';
          key.alt = true;
          add(key);
          i += 2;
          continue;
        }
        if (auto key = Ss3Key(bytes[i + 2])) add(*key);
        i += 3;
        continue;
      }
      if (IsLetter(c)) {
        HostKey key = Code(HostKeyCode::Letter);
        key.ch = c;
        key.alt = true;
        add(key);
        i += 2;
        continue;
      }
      if (c >= 0x20 && c < 0x7F) {
        i += 2;  // Alt with a key that is not a letter: the PC had no such key
        continue;
      }
      // ESC ESC, or ESC before a control byte: the Esc key, then the rest.
      add(Code(HostKeyCode::Escape));
      ++i;
      continue;
    }
    ++i;
    if (b == 0x03) {
      out.quit = true;
    } else if (b == '\r' || b == '\n') {
      add(Code(HostKeyCode::Enter));
    } else if (b == '\t') {
      add(Code(HostKeyCode::Tab));
    } else if (b == 0x7F || b == 0x08) {
      add(Code(HostKeyCode::Backspace));
    } else if (b >= 1 && b <= 26) {
      HostKey key = Code(HostKeyCode::Letter);
      key.ch = static_cast<char32_t>('a' + b - 1);
      key.ctrl = true;
      add(key);
    } else if (b < 0x20) {
      // Ctrl with a key that is not a letter
    } else if (b < 0x80) {
      HostKey key = Code(HostKeyCode::Text);
      key.ch = b;
      add(key);
    } else {
      // UTF-8: one character of two to four bytes; what is not one is
      // passed over.
      const utf8::Decoded decoded = utf8::DecodeFirst(bytes.substr(i - 1));
      i += decoded.length - 1;
      if (!decoded.valid) continue;
      HostKey key = Code(HostKeyCode::Text);
      key.ch = decoded.ch;
      add(key);
    }
  }
  return out;
}

}  // namespace zantil::platform
