#include "frontend/keyfile.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "frontend/frontend_context.h"
#include "platform/record_file.h"

namespace zantil {
namespace {

constexpr int kDigitZero = 48;  // settings are stored as 48 + value

platform::KeyString Extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

void Report(const std::string& message) { std::cerr << "zantil: " << message << "\n"; }

// The key of a 2-byte field: a character, or a zero byte and a scan code.
platform::KeyString FieldKey(const std::vector<std::uint8_t>& record, int field) {
  const auto first = static_cast<char>(record[2 * field]);
  const auto second = static_cast<char>(record[2 * field + 1]);
  if (first != '\0') return std::string(1, first);
  return std::string{first, second};
}

}  // namespace

std::array<std::array<platform::KeyString, 5>, 3> DefaultKeyBindings() {
  std::array<std::array<platform::KeyString, 5>, 3> keys{};
  keys[1] = {Extended(75), Extended(77), Extended(80), Extended(72), " "};
  keys[2] = {"4", "6", "2", "8", "0"};
  return keys;
}

void LoadKeyFile(FrontendContext& ctx) {
  const auto path = ctx.platform.DataPath(ctx.KeyFileName);
  platform::RecordFile file;
  std::string error;
  if (!file.Open(path, KeyRecordLength, &error)) Report(error + "; the default keys are used");

  bool defaultsNeeded = false;
  std::array<std::array<platform::KeyString, 5>, 3> keys{};
  for (int p = 1; p <= 2; ++p) {
    const auto record = file.Get(p);  // zero bytes where the file ends
    if (record[0] == 0 && record[1] == 0) defaultsNeeded = true;
    for (int k = 0; k < 5; ++k) keys[p][k] = FieldKey(record, k);
  }

  if (defaultsNeeded) {
    ctx.KeyBindings = DefaultKeyBindings();
    ctx.SoundOn = true;
    ctx.PlayerMask = 1;
    return;
  }
  ctx.KeyBindings = keys;
  // Only -1/0 and 1/3 come from a saved file; anything else takes the
  // default of that setting (a stray player mode would break the game).
  const auto settings = file.Get(3);
  const int sound = settings[0] - kDigitZero;
  const int mode = settings[2] - kDigitZero;
  if (sound == -1 || sound == 0) {
    ctx.SoundOn = sound != 0;
  } else {
    ctx.SoundOn = true;
    Report(path.string() + " holds no valid sound setting; sound is on");
  }
  if (mode == 1 || mode == 3) {
    ctx.PlayerMask = mode;
  } else {
    ctx.PlayerMask = 1;
    Report(path.string() + " holds no valid player setting; SOLO is chosen");
  }
}

void SaveKeyFile(FrontendContext& ctx) {
  const auto path = ctx.platform.DataPath(ctx.KeyFileName);
  platform::RecordFile file;
  std::string error;
  bool written = file.Open(path, KeyRecordLength, &error);
  std::vector<std::uint8_t> record(KeyRecordLength);
  for (int p = 1; p <= 2 && written; ++p) {
    for (int k = 0; k < 5; ++k)
      platform::SetField(std::span(record).subspan(2 * k, 2), ctx.KeyBindings[p][k]);
    written = file.Put(p, record, &error);
  }
  if (written) {
    platform::SetField(record, "");
    record[0] = static_cast<std::uint8_t>(kDigitZero + (ctx.SoundOn ? -1 : 0));
    record[2] = static_cast<std::uint8_t>(kDigitZero + ctx.PlayerMask);
    written = file.Put(3, record, &error);
  }
  file.Close();
  if (!written) {
    Report(error + "; the keys and settings were not saved");
    return;
  }
  // The file is exactly the three records, whatever it held before.
  std::error_code ec;
  if (std::filesystem::file_size(path, ec) > 3u * KeyRecordLength && !ec)
    std::filesystem::resize_file(path, 3u * KeyRecordLength, ec);
}

}  // namespace zantil
