// The speaker as the game sees it: music strings and tones that queue and
// play in the background while the program goes on.
#pragma once

#include <cstdint>
#include <string_view>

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
};

// Accepts every call and plays nothing.
class SilentSound final : public SoundService {
 public:
  void PlayMusic(std::string_view) override {}
  void Tone(double, double) override {}
};

}  // namespace zantil::platform
