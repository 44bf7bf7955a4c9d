// What the fuzz targets check of the messages they get.
#pragma once

#include <string>

namespace zantil::fuzz {

// A message reaches a terminal safely: no control byte in it.
inline bool Printable(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace zantil::fuzz
