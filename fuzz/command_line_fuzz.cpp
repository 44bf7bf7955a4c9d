// The command line (arguments split at zero bytes): any arguments parse or
// are refused with a short message that holds no control byte; parsing is
// the same every time.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "shell/options.h"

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
  if (!parsed && (!zantil::fuzz::Printable(error) || error.size() > 200)) std::abort();
  if (zantil::ParseOptions(args, again, &errorAgain) != parsed || errorAgain != error) std::abort();
  if (parsed && (again.run.commandLine != options.run.commandLine ||
                 again.run.date != options.run.date || again.run.seed != options.run.seed))
    std::abort();
  return 0;
}
