// The headless display: virtual time, no window and no sound of its own; a
// run goes as fast as the CPU allows and is the same every time.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace zantil::platform {

class HeadlessDisplay final : public Display {
 public:
  // The clock reads startSeconds (since midnight) at frame 0.
  HeadlessDisplay(double hz, double startSeconds) : hz_(hz), start_(startSeconds) {}
  std::uint64_t WaitForNextFrame(std::uint64_t frame) override { return frame + 1; }
  void Present(const Picture&) override {}
  void TakeInput(std::vector<KeyString>&, bool&) override {}
  double SecondsSinceMidnight(std::uint64_t frame) override;

 private:
  double hz_;
  double start_;
};

// A platform on the headless display (tests build one per case).
std::unique_ptr<Platform> MakeHeadlessPlatform(RunConfig config = {}, double startSeconds = 0,
                                               std::unique_ptr<SoundService> sound = nullptr);

}  // namespace zantil::platform

namespace zantil::platform {
// The sound of a headless run: a WAV file with --audio-out, else silence.
std::unique_ptr<SoundService> MakeHeadlessSound(const RunConfig& config);
}  // namespace zantil::platform
