// The command line (arguments split at zero bytes): any arguments parse or
// are refused with a short message that holds no control byte; parsing is
// the same every time.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/options.h"

namespace {
bool Printable(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  zantil::Options options, again;
  std::string error, errorAgain;
  const bool parsed = zantil::ParseOptions(args, options, &error);
  if (!parsed && (!Printable(error) || error.size() > 200)) std::abort();
  if (zantil::ParseOptions(args, again, &errorAgain) != parsed || errorAgain != error) std::abort();
  if (parsed && (again.run.commandLine != options.run.commandLine ||
                 again.run.date != options.run.date || again.run.seed != options.run.seed))
    std::abort();
  return 0;
}
