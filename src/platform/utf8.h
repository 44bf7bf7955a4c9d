// UTF-8, the text of terminals, windows and browsers: one character encoded
// or decoded at a time. Decoding is strict: overlong forms, surrogates,
// code points past U+10FFFF, stray continuation bytes and cut-off sequences
// are no character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zantil::platform::utf8 {

inline constexpr char32_t kReplacement = U'\uFFFD';

// Appends the bytes of a code point; one that UTF-8 cannot hold (a
// surrogate or past U+10FFFF) as U+FFFD.
inline void Append(std::string& out, char32_t ch) {
  if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) ch = kReplacement;
  const auto byte = [&out](char32_t b) { out += static_cast<char>(b); };
  if (ch < 0x80) {
    byte(ch);
  } else if (ch < 0x800) {
    byte(0xC0 | (ch >> 6));
    byte(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    byte(0xE0 | (ch >> 12));
    byte(0x80 | ((ch >> 6) & 0x3F));
    byte(0x80 | (ch & 0x3F));
  } else {
    byte(0xF0 | (ch >> 18));
    byte(0x80 | ((ch >> 12) & 0x3F));
    byte(0x80 | ((ch >> 6) & 0x3F));
    byte(0x80 | (ch & 0x3F));
  }
}

// The character at the start of `text`, and how many bytes it took. When
// the bytes there are no character, `valid` is false and `length` is how
// many to pass over: the lead byte and the continuation bytes that did
// fit, never a byte that could start the next character. An empty text
// gives length 0.
struct Decoded {
  char32_t ch = 0;
  std::size_t length = 0;
  bool valid = false;
};
Decoded DecodeFirst(std::string_view text);

// The code point of a text that is exactly one character, else nothing.
std::optional<char32_t> SingleCharacter(std::string_view text);

}  // namespace zantil::platform::utf8
