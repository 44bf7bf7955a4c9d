// The headless display: virtual time, no window and no sound of its own; a
// run goes as fast as the CPU allows and is the same every time.
#pragma once

#include <chrono>
#include <memory>

#include "platform/platform.h"

namespace zantil::platform {

class HeadlessDisplay final : public Display {
 public:
  // The clock reads startSeconds (since midnight) at frame 0.
  HeadlessDisplay(double hz, double startSeconds) : hz_(hz), start_(startSeconds) {}
  // Paced (--realtime), each wait sleeps to the frame's time on the steady
  // clock, one wake a frame; frames are never skipped, so a paced run gives
  // the same frames as an unpaced one, only at the real rate.
  void Pace(bool on) { pace_ = on; }
  std::uint64_t WaitForNextFrame(std::uint64_t frame) override;
  void Present(const Picture&) override {}
  void TakeInput(std::vector<KeyString>&, bool&) override {}
  double SecondsSinceMidnight(std::uint64_t frame) override;

 private:
  double hz_;
  double start_;
  bool pace_ = false;
  std::chrono::steady_clock::time_point due_{};
};

// A platform on the headless display (tests build one per case).
std::unique_ptr<Platform> MakeHeadlessPlatform(RunConfig config = {}, double startSeconds = 0,
                                               std::unique_ptr<SoundService> sound = nullptr);

}  // namespace zantil::platform

namespace zantil::platform {
// The sound of a headless run: a WAV file with --audio-out, else silence.
std::unique_ptr<SoundService> MakeHeadlessSound(const RunConfig& config);
}  // namespace zantil::platform
