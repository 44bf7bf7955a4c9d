// Key scripts: any text parses or is refused with a one-line message that
// holds no control byte; a parsed script written back parses to the same
// lines and items, and so does the text after a UTF-8 byte-order mark.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/keyscript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zantil::platform;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  KeyScript script;
  std::string error;
  if (!ParseKeyScript(text, script, &error)) {
    if (!zantil::fuzz::Printable(error)) std::abort();
    return 0;
  }
  const auto same = [&](const KeyScript& other) {
    if (other.lines.size() != script.lines.size()) return false;
    for (std::size_t i = 0; i < script.lines.size(); ++i) {
      if (other.lines[i].frame != script.lines[i].frame) return false;
      if (other.lines[i].items != script.lines[i].items) return false;
    }
    return true;
  };
  KeyScript again;
  if (!ParseKeyScript(KeyScriptText(script), again, &error) || !same(again)) std::abort();
  // (Only one mark is skipped: a text with its own is left alone.)
  KeyScript marked;
  if (!text.starts_with("\xEF\xBB\xBF") &&
      (!ParseKeyScript("\xEF\xBB\xBF" + std::string(text), marked, &error) || !same(marked)))
    std::abort();
  return 0;
}
