// The browser build has no PNG library: screenshots are a native feature.
#include "platform/png_writer.h"

#include "platform/keyscript.h"

namespace zantil::platform {

bool WritePng(const std::filesystem::path& path, int, int, const std::vector<std::uint32_t>&,
              std::string* error, PngAlpha) {
  if (error) *error = "cannot write " + ShownPath(path) + ": this build writes no PNG files";
  return false;
}

}  // namespace zantil::platform
