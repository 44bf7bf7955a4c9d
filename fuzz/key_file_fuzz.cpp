// The key file: any bytes load; what loaded saves to exactly the file's 30
// bytes and loads back to the same settings.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "frontend/keyfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zantil;
  const KeySettings loaded = DecodeKeyFile(std::span(data, size));
  const auto saved = EncodeKeyFile(loaded);
  if (saved.size() != KeyFileBytes) std::abort();
  KeySettings again = DecodeKeyFile(saved);
  // A damaged setting took its default, which the saved file holds plainly.
  again.badSound = loaded.badSound;
  again.badMode = loaded.badMode;
  if (!(again == loaded)) std::abort();
  return 0;
}
