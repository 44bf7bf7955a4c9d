#include <iostream>

#include "hosts/headless/headless.h"
#include "platform/sound/speaker.h"

namespace zantil::platform {

std::unique_ptr<SoundService> MakeHeadlessSound(const RunConfig& config) {
  if (!config.audioOut) return std::make_unique<SilentSound>();
  // --mute still writes the file, silent and of the run's length.
  std::string error;
  auto sound = MakeWavSound(*config.audioOut, config.mute ? 0 : config.volume, &error);
  if (!sound) {
    std::cerr << "zantil: " << error << "; the run goes on without it\n";
    return std::make_unique<SilentSound>();
  }
  return sound;
}

}  // namespace zantil::platform
