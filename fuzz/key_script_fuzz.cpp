// Key scripts: any text parses or is refused with a one-line message that
// holds no control byte; a parsed script written back parses to the same
// lines and items.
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
  KeyScript again;
  if (!ParseKeyScript(KeyScriptText(script), again, &error)) std::abort();
  if (again.lines.size() != script.lines.size()) std::abort();
  for (std::size_t i = 0; i < script.lines.size(); ++i) {
    if (again.lines[i].frame != script.lines[i].frame) std::abort();
    if (again.lines[i].items != script.lines[i].items) std::abort();
  }
  return 0;
}
