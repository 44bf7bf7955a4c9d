// The UTF-8 codec the hosts share: what is a character, what is not, and
// how far past the bytes that are not one the reader moves on.
#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace {

using namespace zantil::platform;

struct Case {
  const char* what;
  std::string bytes;
  bool valid;
  char32_t ch;  // when valid
  // Bytes to move past, set for bad input too: as many as could still begin a character, but at
  // least 1 unless the input is empty. E2 82 41 gives 2, as the 41 may start a character of its
  // own; E0 80 AF gives 1, because 80 cannot follow E0.
  std::size_t length;
};

TEST(Utf8, DecodesCharactersAndPassesOverWhatIsNone) {
  // The literal before "A" is split because a hex escape would otherwise take the A as another
  // digit.
  const Case cases[] = {
      {"ASCII", "A", true, U'A', 1},
      {"two bytes", "\xC3\xA9", true, U'\u00E9', 2},
      {"three bytes", "\xE2\x82\xAC", true, U'\u20AC', 3},
      {"four bytes", "\xF0\x9F\x98\x80", true, U'\U0001F600', 4},
      {"the last code point", "\xF4\x8F\xBF\xBF", true, U'\U0010FFFF', 4},
      {"just below the surrogates", "\xED\x9F\xBF", true, U'\uD7FF', 3},
      {"just above them", "\xEE\x80\x80", true, U'\uE000', 3},
      {"only the first character", "ab", true, U'a', 1},
      {"empty", "", false, 0, 0},
      {"lone continuation byte", "\x80", false, 0, 1},
      {"another", "\xBF\x41", false, 0, 1},
      {"overlong NUL", "\xC0\x80", false, 0, 1},
      {"overlong DEL", "\xC1\xBF", false, 0, 1},
      {"overlong three", "\xE0\x80\xAF", false, 0, 1},
      {"overlong four", "\xF0\x80\x80\xAF", false, 0, 1},
      {"surrogate", "\xED\xA0\x80", false, 0, 1},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false, 0, 1},
      {"lead alone", "\xC3", false, 0, 1},
      {"three cut to two", "\xE2\x82", false, 0, 2},
      {"four cut to three", "\xF0\x9F\x98", false, 0, 3},
      {"broken by ASCII",
       "\xE2\x82"
       "A",
       false, 0, 2},
      {"broken by a lead", "\xF0\x9F\xC3\xA9", false, 0, 2},
  };
  for (const Case& c : cases) {
    const utf8::Decoded d = utf8::DecodeFirst(c.bytes);
    EXPECT_EQ(d.valid, c.valid) << c.what;
    EXPECT_EQ(d.length, c.length) << c.what;
    if (c.valid) {
      EXPECT_EQ(d.ch, c.ch) << c.what;
      // Encoding the character again must give back the bytes it was read from; substr drops what
      // follows it, such as the b of "ab".
      std::string again;
      utf8::Append(again, c.ch);
      EXPECT_EQ(again, c.bytes.substr(0, c.length)) << c.what;
    }
  }
  // No character starts with F5 to FF. Three continuation bytes follow, so the lead alone is at
  // fault and only it is passed over.
  for (int b = 0xF5; b <= 0xFF; ++b) {
    const utf8::Decoded d =
        utf8::DecodeFirst(std::string{static_cast<char>(b), '\x80', '\x80', '\x80'});
    EXPECT_FALSE(d.valid) << "lead " << b;
    EXPECT_EQ(d.length, 1u) << "lead " << b;
  }
}

TEST(Utf8, WhatUtf8CannotHoldIsWrittenAsTheReplacement) {
  for (const char32_t ch : {U'\xD800', U'\xDFFF', static_cast<char32_t>(0x110000)}) {
    std::string out;
    utf8::Append(out, ch);
    EXPECT_EQ(out, "\xEF\xBF\xBD") << static_cast<unsigned>(ch);
  }
}

TEST(Utf8, SingleCharacterIsExactlyOne) {
  EXPECT_EQ(utf8::SingleCharacter("\xC3\xA9"), U'\u00E9');
  EXPECT_EQ(utf8::SingleCharacter("z"), U'z');
  // More than one character, no bytes at all and a character cut short each give an empty result.
  EXPECT_FALSE(utf8::SingleCharacter("\xC3\xA9z"));
  EXPECT_FALSE(utf8::SingleCharacter(""));
  EXPECT_FALSE(utf8::SingleCharacter("\xE2\x82"));
}

}  // namespace
