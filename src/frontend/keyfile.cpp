/*
 * Turns the key bindings and the sound and player settings into the bytes of the key file and
 * back, and moves them between that file and the game's context. Records 1 and 2 hold the players'
 * five keys in 2-byte fields, and record 3 holds the settings. LoadKeyFile also notes whether the
 * file was unreadable, and SaveKeyFile then leaves it alone. DecodeKeyFile and EncodeKeyFile touch
 * no file, and FieldKey serves both decoding and the test of whether a key can be stored.
 */
#include "frontend/keyfile.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "frontend/frontend_context.h"
#include "platform/keymap.h"
#include "platform/keyscript.h"
#include "platform/record_file.h"

namespace zantil {
namespace {

constexpr int kDigitZero = 48;  // settings are stored as 48 + value

void Report(const std::string& message) { std::cerr << "zantil: " << message << "\n"; }

// The key of a 2-byte field: a character, or a zero byte and a scan code.
platform::KeyString FieldKey(std::span<const std::uint8_t> field) {
  const auto first = static_cast<char>(field[0]);
  const auto second = static_cast<char>(field[1]);
  // A first byte other than zero decides alone, and the second is ignored: bytes 52 and 32 give
  // "4". With a zero first byte both are kept, so the key is two bytes long.
  if (first != '\0') return std::string(1, first);
  return std::string{first, second};
}

}  // namespace

KeyTable DefaultKeyBindings() {
  // Players count from 1, so index 0 stays empty.
  KeyTable keys;  // every binding empty
  using platform::ExtendedKey;
  namespace scan = platform::scan;
  keys[1] = {ExtendedKey(scan::Left), ExtendedKey(scan::Right), ExtendedKey(scan::Down),
             ExtendedKey(scan::Up), " "};
  keys[2] = {"4", "6", "2", "8", "0"};
  return keys;
}

KeySettings DecodeKeyFile(std::span<const std::uint8_t> bytes) {
  KeySettings settings;
  bool defaultsNeeded = false;
  for (int p = 1; p <= 2; ++p) {
    const auto record = platform::GetRecord(bytes, p, KeyRecordLength);  // zero bytes past the end
    // One player's empty LEFT field is enough to put both players back on the default keys.
    if (record[0] == 0 && record[1] == 0) defaultsNeeded = true;
    for (int k = 0; k < 5; ++k)
      settings.bindings[p][k] = FieldKey(std::span(record).subspan(2 * k, 2));
  }
  if (defaultsNeeded) {
    settings.bindings = DefaultKeyBindings();
    // Record 3 is not looked at here, so sound stays on, the mode stays SOLO and neither bad flag
    // is set. An empty file therefore brings no complaint about its settings.
    return settings;
  }
  // Only -1/0 and 1/3 come from a saved file; anything else takes the
  // default of that setting (a stray player mode would break the game).
  const auto record = platform::GetRecord(bytes, 3, KeyRecordLength);
  // Byte 47 gives -1, sound on, and byte 48 gives 0, sound off. For the mode, byte 49 gives 1,
  // SOLO, and byte 51 gives 3, TEAM.
  const int sound = record[0] - kDigitZero;
  const int mode = record[2] - kDigitZero;
  settings.badSound = sound != -1 && sound != 0;
  settings.soundOn = settings.badSound || sound != 0;
  settings.badMode = mode != 1 && mode != 3;
  settings.playerMask = settings.badMode ? kBlueWell : mode;
  return settings;
}

std::vector<std::uint8_t> EncodeKeyFile(const KeySettings& settings) {
  std::vector<std::uint8_t> bytes(KeyFileBytes);
  for (int p = 1; p <= 2; ++p) {
    for (int k = 0; k < 5; ++k) {
      // The fields lie one after another: player 2's fourth key, k = 3, starts at byte 10 + 6 =
      // 16.
      platform::SetField(std::span(bytes).subspan((p - 1) * KeyRecordLength + 2 * k, 2),
                         settings.bindings[p][k]);
    }
  }
  const auto record = std::span(bytes).subspan(2 * KeyRecordLength);
  // This covers the whole record, so the two settings bytes must be written after it.
  platform::SetField(record, "");
  record[0] = static_cast<std::uint8_t>(kDigitZero + (settings.soundOn ? -1 : 0));
  record[2] = static_cast<std::uint8_t>(kDigitZero + settings.playerMask);
  return bytes;
}

bool KeyFileCanStore(const platform::KeyString& key) {
  // Two zero bytes would pass the comparison below, yet as a LEFT key they mark the record as
  // missing.
  if (key.empty() || std::all_of(key.begin(), key.end(), [](char c) { return c == '\0'; }))
    return false;
  std::array<std::uint8_t, 2> field{};
  platform::SetField(field, key);
  // FieldKey gives at most two bytes, and only one when the first is not zero, so "AB" or a longer
  // key fails here.
  return FieldKey(field) == key;
}

void LoadKeyFile(FrontendContext& ctx) {
  const auto path = ctx.platform.DataPath(ctx.KeyFileName);
  const std::string shown = platform::ShownPath(path);
  std::vector<std::uint8_t> bytes;
  std::string reason;
  const auto outcome = platform::ReadRecordFile(path, KeyFileBytes, true, bytes, &reason);
  // Set on every load, so a later load that succeeds lets SaveKeyFile write again.
  ctx.KeyFileUnreadable = outcome == platform::ReadOutcome::CannotRead;
  if (ctx.KeyFileUnreadable) {
    Report("cannot read " + shown + ": " + reason +
           "; the default keys are used, and the file is left as it is");
    ctx.platform.NoteSave(path, "it cannot be read (" + reason + ")");
  } else if (outcome == platform::ReadOutcome::CannotCreate) {
    Report("cannot create " + shown + ": " + reason + "; the default keys are used");
  }
  const KeySettings settings = DecodeKeyFile(bytes);
  ctx.KeyBindings = settings.bindings;
  ctx.SoundOn = settings.soundOn;
  ctx.PlayerMask = settings.playerMask;
  if (settings.badSound) Report(shown + " holds no valid sound setting; sound is on");
  if (settings.badMode) Report(shown + " holds no valid player setting; SOLO is chosen");
}

void SaveKeyFile(FrontendContext& ctx) {
  // What the file held was never read, so it is not replaced.
  if (ctx.KeyFileUnreadable) return;
  const auto path = ctx.platform.DataPath(ctx.KeyFileName);
  KeySettings settings;
  settings.bindings = ctx.KeyBindings;
  settings.soundOn = ctx.SoundOn;
  settings.playerMask = ctx.PlayerMask;
  std::string reason;
  // A file that cannot be read is not saved; anything else failed to write.
  const char* failed = "cannot write ";
  platform::FileLock lock;
  // The lock is taken before the cleaning up, the check and the write, so that all three happen
  // under it. If it cannot be had, the file is not touched and reason says why.
  bool written = lock.Acquire(ctx.platform.DataPath(platform::kDataLockName), &reason);
  if (written) {
    platform::RemoveLeftoverTemporaries(path);
    // A file that became unreadable since it was read is left as it is too.
    std::vector<std::uint8_t> bytes;
    std::string unreadable;
    // The false here, where LoadKeyFile passes true, asks for no file to be created: this read is
    // only a check, and its bytes are not used.
    if (platform::ReadRecordFile(path, KeyFileBytes, false, bytes, &unreadable) ==
        platform::ReadOutcome::CannotRead) {
      written = false;
      failed = "cannot save ";
      reason = "it cannot be read (" + unreadable + ")";
    } else {
      written = ctx.platform.SaveFile(path, EncodeKeyFile(settings), &reason);
    }
  }
  lock.Release();
  ctx.platform.NoteSave(path, written ? "" : reason);
  if (!written)
    Report(failed + platform::ShownPath(path) + ": " + reason +
           "; the keys and settings were not saved");
}

}  // namespace zantil
