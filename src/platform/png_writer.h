// Writes 0xRRGGBB pixels as an 8-bit RGB PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zantil::platform {

bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint32_t>& pixels, std::string* error);

}  // namespace zantil::platform
