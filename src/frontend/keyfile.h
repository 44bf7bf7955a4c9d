// The players' key bindings with the sound and SOLO/TEAM settings, kept in
// the key file between runs: three records of 10 bytes.
#pragma once

#include <array>

#include "platform/platform.h"

namespace zantil {
struct FrontendContext;

inline constexpr int KeyRecordLength = 10;

// The bindings of a first run: BLUE the cursor keys and the space bar, RED
// "4", "6", "2", "8" and "0". Indexed [player 1..2][LEFT..ROTATE].
std::array<std::array<platform::KeyString, 5>, 3> DefaultKeyBindings();

// Fills KeyBindings, SoundOn and PlayerMask from the key file, creating it
// empty when it is missing; a missing or short file gives the defaults.
void LoadKeyFile(FrontendContext& ctx);
// Writes the three records. A file that cannot be written is reported on
// standard error; the game goes on.
void SaveKeyFile(FrontendContext& ctx);

}  // namespace zantil
