#include "hosts/headless/headless.h"

#include <cmath>

namespace zantil::platform {

double HeadlessDisplay::SecondsSinceMidnight(std::uint64_t frame) {
  return std::fmod(start_ + static_cast<double>(frame) / hz_, 86400.0);
}

std::unique_ptr<Platform> MakeHeadlessPlatform(RunConfig config, double startSeconds,
                                               std::unique_ptr<SoundService> sound) {
  const double hz = config.hz;
  return std::make_unique<Platform>(
      std::move(config), std::make_unique<HeadlessDisplay>(hz, startSeconds), std::move(sound));
}

}  // namespace zantil::platform
