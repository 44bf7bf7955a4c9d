// The window host as the program loads it: the module zantil-window.so,
// opened only when a window is to be shown, so that SDL2 is never loaded
// for the headless and terminal displays. Its one exported function gives
// the host's makers.
#pragma once

#include <memory>
#include <string>

#include "hosts/window/window_options.h"
#include "platform/platform.h"

namespace zantil::platform {

struct WindowHost {
  const char* version;  // of the ZANTIL the module was built with
  std::unique_ptr<Display> (*makeDisplay)(const WindowOptions& options, double hz,
                                          std::string* error);
  std::unique_ptr<SoundService> (*makeSound)(const RunConfig& config);
};

// The file name of the module, and the name of its function. The number in
// the name changes whenever WindowHost or what it passes does, so that a
// module of another build fails to load rather than misbehaves.
inline constexpr const char kWindowModuleFile[] = "zantil-window.so";
inline constexpr const char kWindowHostEntry[] = "zantil_window_host_1";

}  // namespace zantil::platform

extern "C" const zantil::platform::WindowHost* zantil_window_host_1();
