// Memory images (the font and the title page): any bytes are taken or
// refused with a message; what is taken is the count the header gives, and
// an image made of that header and those bytes gives them again.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zantil::platform;
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!DecodeMemoryImage(std::span(data, size), "IMAGE", bytes, &error)) {
    if (error.find("IMAGE") == std::string::npos) std::abort();
    return 0;
  }
  if (bytes.size() != static_cast<std::size_t>(data[5] | (data[6] << 8))) std::abort();
  std::vector<std::uint8_t> image(data, data + 7);
  image.insert(image.end(), bytes.begin(), bytes.end());
  std::vector<std::uint8_t> again;
  if (!DecodeMemoryImage(image, "IMAGE", again, nullptr) || again != bytes) std::abort();
  return 0;
}
