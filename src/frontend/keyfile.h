// The players' key bindings with the sound and SOLO/TEAM settings, kept in
// the key file between runs: three records of 10 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/platform.h"
#include "play/play_context.h"

namespace zantil {
struct FrontendContext;

inline constexpr int KeyRecordLength = 10;
inline constexpr std::size_t KeyFileBytes = 3 * KeyRecordLength;

// The bindings of a first run: BLUE the cursor keys and the space bar, RED
// "4", "6", "2", "8" and "0".
KeyTable DefaultKeyBindings();

// What a key file holds.
struct KeySettings {
  KeyTable bindings;  // every binding empty
  bool soundOn = true;
  int playerMask = kBlueWell;
  // A setting the file holds no valid value for, which took its default.
  bool badSound = false;
  bool badMode = false;
  bool operator==(const KeySettings&) const = default;
};

// The settings of a key file's bytes: the defaults when a player's record
// is missing (its LEFT field two zero bytes).
KeySettings DecodeKeyFile(std::span<const std::uint8_t> bytes);
// The 30 bytes of a key file holding the settings.
std::vector<std::uint8_t> EncodeKeyFile(const KeySettings& settings);
// Whether a key survives the file: a key made only of zero bytes does not
// (it would read back as another key, or as a missing record).
bool KeyFileCanStore(const platform::KeyString& key);

// Fills KeyBindings, SoundOn and PlayerMask from the key file, creating it
// empty when it is missing; a missing or short file gives the defaults.
void LoadKeyFile(FrontendContext& ctx);
// Replaces the file whole, at once. A file that cannot be written is
// reported and shown; the game goes on.
void SaveKeyFile(FrontendContext& ctx);

}  // namespace zantil
