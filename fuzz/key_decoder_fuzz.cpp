// The terminal's key bytes: any bytes decode; every key is a key string the
// game knows (one character, or a zero byte and a scan code), and the
// recording writes it as an item that reads back as the same key. The same
// bytes read as UTF-8 move on by one to four bytes at a time, and every
// character read writes back as the bytes it came from.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/keyscript.h"
#include "platform/utf8.h"
#include "hosts/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zantil::platform;
  const DecodedKeys decoded =
      DecodeTerminalKeys(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& key : decoded.keys) {
    if (key.empty() || key.size() > 2 || (key.size() == 2 && key[0] != '\0')) std::abort();
    KeyScript script;
    if (!ParseKeyScript("1 " + KeyItemText(key), script, nullptr)) std::abort();
    if (script.lines.size() != 1 || script.lines[0].items.size() != 1 ||
        script.lines[0].items[0].key != key)
      std::abort();
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::size_t at = 0; at < size;) {
    const utf8::Decoded d = utf8::DecodeFirst(text.substr(at));
    if (d.length < 1 || d.length > 4 || at + d.length > size) std::abort();
    if (d.valid) {
      std::string again;
      utf8::Append(again, d.ch);
      if (again != text.substr(at, d.length)) std::abort();
    }
    at += d.length;
  }
  return 0;
}
