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

HostKey Letter(char32_t ch, bool alt, bool ctrl) {
  HostKey key = Code(HostKeyCode::Letter);
  key.ch = ch;
  key.alt = alt;
  key.ctrl = ctrl;
  return key;
}

// Reads one read's bytes a key at a time.
class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : bytes_(bytes) {}

  DecodedKeys Run() {
    while (at_ < bytes_.size()) {
      const auto b = static_cast<unsigned char>(bytes_[at_]);
      if (b == kEscapeKey) {
        if (!Escape()) break;  // a sequence cut off: nothing more to decode
      } else if (b < 0x80) {
        ++at_;
        Single(b);
      } else {
        Utf8Character();
      }
    }
    return std::move(out_);
  }

 private:
  void Add(const HostKey& key) {
    auto mapped = MapHostKey(key);
    if (!mapped.empty()) out_.keys.push_back(std::move(mapped));
  }

  // At an ESC: the Esc key, a CSI or SS3 sequence or Alt with a key. False
  // when a CSI sequence is cut off.
  bool Escape() {
    const std::size_t n = bytes_.size();
    if (at_ + 1 == n) {
      Add(Code(HostKeyCode::Escape));
      ++at_;
      return true;
    }
    const auto c = static_cast<unsigned char>(bytes_[at_ + 1]);
    if (c == '[') return Csi();
    if (c == 'O') {
      if (at_ + 2 == n) {  // Alt+O on its own
        Add(Letter('o', true, false));
        at_ += 2;
        return true;
      }
      if (auto key = Ss3Key(bytes_[at_ + 2])) Add(*key);
      at_ += 3;
      return true;
    }
    if (IsLetter(c)) {
      Add(Letter(c, true, false));
      at_ += 2;
    } else if (c >= 0x20 && c < 0x7F) {
      at_ += 2;  // Alt with a key that is not a letter: the PC had no such key
    } else {
      // ESC ESC, or ESC before a control byte: the Esc key, then the rest.
      Add(Code(HostKeyCode::Escape));
      ++at_;
    }
    return true;
  }

  // ESC [, an optional '[' (the Linux console's F1..F5), parameters and a
  // final byte. False when the final byte has not come.
  bool Csi() {
    const std::size_t n = bytes_.size();
    std::size_t j = at_ + 2;
    bool console = false;
    if (j < n && bytes_[j] == '[') {
      console = true;
      ++j;
    }
    int params[2] = {0, 0};
    int count = 0;
    while (j < n && ((bytes_[j] >= '0' && bytes_[j] <= '9') || bytes_[j] == ';' ||
                     bytes_[j] == '?' || bytes_[j] == '<' || bytes_[j] == '>')) {
      if (bytes_[j] == ';') {
        ++count;
      } else if (bytes_[j] >= '0' && bytes_[j] <= '9' && count < 2) {
        params[count] = std::min(params[count] * 10 + (bytes_[j] - '0'), 10000);
      }
      ++j;
    }
    if (j == n) return false;
    const char final = bytes_[j];
    at_ = j + 1;
    if (console) {
      if (final >= 'A' && final <= 'E')
        Add(Code(static_cast<HostKeyCode>(static_cast<int>(HostKeyCode::F1) + (final - 'A'))));
    } else if (auto code = CsiKey(params[0], final)) {
      Add(Code(*code));
    }
    return true;
  }

  // A byte below 0x80 other than ESC: Ctrl+C, a control key or a character.
  void Single(unsigned char b) {
    if (b == 0x03) {
      out_.quit = true;
    } else if (b == '\r' || b == '\n') {
      Add(Code(HostKeyCode::Enter));
    } else if (b == '\t') {
      Add(Code(HostKeyCode::Tab));
    } else if (b == 0x7F || b == 0x08) {
      Add(Code(HostKeyCode::Backspace));
    } else if (b >= 1 && b <= 26) {
      Add(Letter(static_cast<char32_t>('a' + b - 1), false, true));
    } else if (b >= 0x20) {
      HostKey key = Code(HostKeyCode::Text);
      key.ch = b;
      Add(key);
    }
    // Ctrl with a key that is not a letter gives nothing.
  }

  // UTF-8: one character of two to four bytes; what is not one is passed over.
  void Utf8Character() {
    const utf8::Decoded decoded = utf8::DecodeFirst(bytes_.substr(at_));
    at_ += decoded.length;
    if (!decoded.valid) return;
    HostKey key = Code(HostKeyCode::Text);
    key.ch = decoded.ch;
    Add(key);
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  DecodedKeys out_;
};

}  // namespace

DecodedKeys DecodeTerminalKeys(std::string_view bytes) { return Decoder(bytes).Run(); }

}  // namespace zantil::platform
