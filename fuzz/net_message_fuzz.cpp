// The session protocol's decoder: any bytes decode or are refused with a
// reason; a decoded message stays within its bounds and writes back as the
// very bytes it came from (a hello of another protocol only says its
// number, so it is not written back).
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "hosts/net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zantil::net;
  const std::span<const std::uint8_t> bytes(data, size);
  std::string error;
  const auto message = Decode(bytes, &error);
  if (!message) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (const auto* hello = std::get_if<Hello>(&*message); hello && hello->protocol != kProtocolVersion)
    return 0;
  if (const auto* keys = std::get_if<Keys>(&*message)) {
    if (keys->at.size() > kMaxFramesPerMessage) std::abort();
    for (std::size_t i = 0; i < keys->at.size(); ++i) {
      const auto& at = keys->at[i];
      if (at.keys.empty() || at.keys.size() > kMaxKeysPerFrame || at.frame > keys->frame ||
          (i > 0 && at.frame <= keys->at[i - 1].frame))
        std::abort();
    }
  }
  const auto again = Encode(*message);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  return 0;
}
