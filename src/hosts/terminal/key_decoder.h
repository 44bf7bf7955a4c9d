// Turns the bytes a terminal sends for key presses into the PC's KeyStrings.
#pragma once

#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace zantil::platform {

struct DecodedKeys {
  std::vector<KeyString> keys;
  bool quit = false;  // Ctrl+C: the user asked the program to end
};

// Decodes one read's worth of bytes. Cursor and editing keys come in their
// xterm (CSI and SS3) and vt220 (CSI n ~) forms; ESC before a letter is Alt;
// an ESC with nothing after it in the same read is the Esc key.
DecodedKeys DecodeTerminalKeys(std::string_view bytes);

}  // namespace zantil::platform
