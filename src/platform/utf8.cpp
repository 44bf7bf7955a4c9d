#include "platform/utf8.h"

namespace zantil::platform::utf8 {

Decoded DecodeFirst(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1, true};
  // The length a lead byte announces, its payload bits, and the range the
  // second byte must fall in: that range alone rules out overlong forms,
  // surrogates and code points past U+10FFFF.
  std::size_t length = 0;
  char32_t ch = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, ch = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, ch = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, ch = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1, false};  // a continuation byte, C0, C1 or F5..FF
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k == text.size()) return {0, k, false};  // cut off
    const auto next = static_cast<unsigned char>(text[k]);
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return {0, k, false};
    ch = (ch << 6) | (next & 0x3F);
  }
  return {ch, length, true};
}

std::optional<char32_t> SingleCharacter(std::string_view text) {
  const Decoded first = DecodeFirst(text);
  if (!first.valid || first.length != text.size()) return std::nullopt;
  return first.ch;
}

}  // namespace zantil::platform::utf8
