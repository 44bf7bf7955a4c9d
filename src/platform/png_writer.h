// Writes 0xRRGGBB pixels as an 8-bit RGB PNG, or 0xAARRGGBB pixels as an
// RGBA one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zantil::platform {

enum class PngAlpha { None, Kept };
bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint32_t>& pixels, std::string* error,
              PngAlpha alpha = PngAlpha::None);

}  // namespace zantil::platform
