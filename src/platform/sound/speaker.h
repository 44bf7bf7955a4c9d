// The PC speaker behind SoundService: music strings and tones become notes
// of one bounded queue, which a square-wave voice plays.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound.h"
#include "platform/sound/music.h"
#include "platform/sound/note_queue.h"

namespace zantil::platform {

// The sample rate of the rendered file and the one asked of audio devices.
inline constexpr int kSpeakerSampleRate = 48000;

// Parses and queues; the subclass's voice empties the queue. Strings with
// unknown commands, tones out of range and notes that find the queue full
// are dropped; debug builds say so on standard error.
class SpeakerSound : public SoundService {
 public:
  void PlayMusic(std::string_view music) override;
  void Tone(double hz, double ticks) override;

  // Whether dropped input is reported on standard error.
  void SetReportProblems(bool on) { report_ = on; }

 protected:
  SpeakerSound() = default;

  NoteQueue queue_;

 private:
  void Report(const std::string& message) const;
  void Queue(const std::vector<SoundEvent>& events);

  MusicParser parser_;
  std::vector<SoundEvent> events_;
  bool fullReported_ = false;
#ifdef NDEBUG
  bool report_ = false;
#else
  bool report_ = true;
#endif
};

// Renders the run's sound in virtual time (frame / hz) into a 16-bit mono
// WAV file at kSpeakerSampleRate: each frame's samples are produced when the
// next frame begins, so the same run gives the same file, sample for sample.
// Notes still queued when the run ends play out at the end of the file.
// Returns nullptr and a message when the file cannot be created.
std::unique_ptr<SoundService> MakeWavSound(const std::filesystem::path& path, int volume,
                                           std::string* error, bool speakerFilter = true);

}  // namespace zantil::platform
