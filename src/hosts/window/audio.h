// The speaker through an SDL2 audio device (the window build only).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound.h"

namespace zantil::platform {

// What the audio thread did, for the audio bench: steady-clock nanoseconds.
struct AudioProbe {
  int rate = 0;           // of the opened device
  int bufferSamples = 0;  // per callback
  std::atomic<std::int64_t> callbacks{0};
  std::atomic<std::int64_t> busyNanos{0};      // inside the callbacks
  std::atomic<std::int64_t> longestNanos{0};   // the longest callback
  std::atomic<std::int64_t> firstSoundAt{-1};  // end of the first callback with sound
};

// Opens the default audio device (48 kHz mono, 256-sample buffers of about
// 5 ms) and plays the note queue on SDL's audio thread. The game's calls only
// parse and queue; they never wait for the device. Returns nullptr and a
// message when no device can be opened; the game then runs silent.
std::unique_ptr<SoundService> MakeSdlSound(int volume, std::string* error,
                                           bool speakerFilter = true, AudioProbe* probe = nullptr);

}  // namespace zantil::platform
