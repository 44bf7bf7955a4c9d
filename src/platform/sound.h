// The speaker as the game sees it: music strings and tones that queue and
// play in the background while the program goes on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zantil::platform {

class SoundService {
 public:
  virtual ~SoundService() = default;
  // Parses a music string into the note queue and returns at once.
  virtual void PlayMusic(std::string_view music) = 0;
  // Queues a tone of `hz` for `ticks` clock ticks (18.2065 per second)
  // behind whatever is queued.
  virtual void Tone(double hz, double ticks) = 0;
  // Virtual time has reached the start of `frame` at `hz` frames per second
  // (headless renderers produce that frame's samples here).
  virtual void AdvanceToFrame(std::uint64_t frame, double hz) {
    (void)frame;
    (void)hz;
  }
  // The run ends: flush whatever is written (a WAV file's header, say).
  virtual void Finish() {}
  // Why the speaker stays silent when no one asked for that ("no sound
  // device"); empty when it plays, or is silent by choice.
  virtual std::string_view Problem() const { return {}; }
};

// Accepts every call and plays nothing; `problem` says why, when no one
// asked for silence.
class SilentSound final : public SoundService {
 public:
  explicit SilentSound(std::string problem = {}) : problem_(std::move(problem)) {}
  void PlayMusic(std::string_view) override {}
  void Tone(double, double) override {}
  std::string_view Problem() const override { return problem_; }

 private:
  std::string problem_;
};

}  // namespace zantil::platform
