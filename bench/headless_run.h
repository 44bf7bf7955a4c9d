// The whole program run in a benchmark's set-up: from the start to a given
// frame, with a key script, on a display of the benchmark's choice.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "hosts/headless/headless.h"
#include "platform/platform.h"
#include "shell/context.h"
#include "shell/program.h"

namespace zantil::bench {

// The values the glow gives palette register 8, a step at a time.
inline constexpr std::array<int, 9> kGlow = {0x00, 0x20, 0x04, 0x24, 0x3C, 0x3C, 0x24, 0x04, 0x20};

// Runs the program until `frames` on `display` (the headless one when
// null), its files in a folder of its own that is removed afterwards; the
// platform as the run left it.
inline std::unique_ptr<platform::Platform> RunProgram(
    const std::string& name, const std::string& keys, std::uint64_t frames, std::uint64_t seed,
    std::unique_ptr<platform::Display> display = nullptr) {
  const auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  platform::RunConfig config;
  config.seed = seed;
  config.date = "12-18-2026";
  config.dataDir = dir;
  config.assetsDir = ZANTIL_ASSETS_DIR;
  config.frames = frames;
  std::string error;
  platform::ParseKeyScript(keys, config.script, &error);
  auto machine = display ? std::make_unique<platform::Platform>(config, std::move(display), nullptr)
                         : platform::MakeHeadlessPlatform(config);
  Context ctx(*machine);
  try {
    ProgramMain(ctx);
  } catch (const platform::RunEnded&) {
  }
  std::filesystem::remove_all(dir);
  return machine;
}

}  // namespace zantil::bench
