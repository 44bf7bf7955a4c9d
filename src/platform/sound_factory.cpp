/*
 * Chooses the sound of a headless run: a WAV recording when `audioOut` is set, at volume 0 if
 * muted, and otherwise, or on failure, silence.
 */
#include <iostream>

#include "platform/headless.h"
#include "platform/sound/speaker.h"

namespace zantil::platform {

std::unique_ptr<SoundService> MakeHeadlessSound(const RunConfig& config) {
  if (config.audioOut) {
    std::string error;
    auto sound = MakeWavSound(*config.audioOut, config.mute ? 0 : config.volume, &error);
    if (sound) return sound;
    std::cerr << "zantil: " << error << "\n";
  }
  return std::make_unique<SilentSound>();
}

}  // namespace zantil::platform
