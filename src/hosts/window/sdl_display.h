// The game window: SDL2 video and keyboard.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "hosts/window/window_options.h"

namespace zantil::platform {

// Opens the window; nullptr with a message when there is no video.
std::unique_ptr<Display> MakeWindowDisplay(const WindowOptions& options, double hz,
                                           std::string* error);
// The sound of a window run: the speaker through SDL2 audio, or silence when
// muted or when no audio device opens.
std::unique_ptr<SoundService> MakeWindowSound(const RunConfig& config);

}  // namespace zantil::platform
