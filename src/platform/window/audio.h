// The speaker through an SDL2 audio device (the window build only).
#pragma once

#include <memory>
#include <string>

#include "platform/sound.h"

namespace zantil::platform {

// Opens the default audio device (48 kHz mono, 256-sample buffers of about
// 5 ms) and plays the note queue on SDL's audio thread. The game's calls only
// parse and queue; they never wait for the device. Returns nullptr and a
// message when no device can be opened; the game then runs silent.
std::unique_ptr<SoundService> MakeSdlSound(int volume, std::string* error,
                                           bool speakerFilter = true);

}  // namespace zantil::platform
