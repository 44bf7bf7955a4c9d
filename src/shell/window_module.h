// The window host, opened from its module only when it is needed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "hosts/window/window_module.h"
#include "platform/platform.h"

namespace zantil {

// The module's path: ZANTIL_WINDOW_MODULE_PATH taken from the folder of the
// executable (the same in the build tree and in an installed one).
std::filesystem::path WindowModulePath(const std::filesystem::path& exeDir);

// Loads the module (once; later calls find it loaded). nullptr, and in
// `error` what went wrong, when it is missing, cannot be loaded or is of
// another build.
const platform::WindowHost* LoadWindowHost(const std::filesystem::path& exeDir, std::string* error);

// The terminal's sound: silence when muted; otherwise the window module's
// audio, loaded when the first note is played, so that a run that plays
// nothing (sound off, or no note yet) never has SDL2 in the process.
std::unique_ptr<platform::SoundService> MakeTerminalSound(const platform::RunConfig& config);

}  // namespace zantil
