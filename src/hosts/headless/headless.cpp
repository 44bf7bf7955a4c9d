#include "hosts/headless/headless.h"

#include <cmath>
#include <thread>

namespace zantil::platform {

std::uint64_t HeadlessDisplay::WaitForNextFrame(std::uint64_t frame) {
  if (pace_) {
    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz_));
    // Late by more than two frames (a stopped process): the clock starts
    // again from now rather than running the missed frames at once.
    const auto now = Clock::now();
    if (due_ == Clock::time_point{} || now > due_ + 2 * period) due_ = now;
    due_ += period;
    std::this_thread::sleep_until(due_);
  }
  return frame + 1;
}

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
