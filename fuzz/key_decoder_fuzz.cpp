// The terminal's key bytes: any bytes decode; every key is a key string the
// game knows (one character, or a zero byte and a scan code), and the
// recording writes it as an item that reads back as the same key.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/keyscript.h"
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
  return 0;
}
