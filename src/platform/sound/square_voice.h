// The speaker's one voice: a band-limited square wave that plays the note
// queue sample by sample.
//
// Every edge of the wave is drawn with a band-limited step (a windowed-sinc
// step spread over 32 samples), so the high notes do not alias. The phase
// runs on across notes, so consecutive notes of one pitch join seamlessly and
// a change of pitch has no jump; notes begin and end with a short ramp. The
// output lags the queue by half the step's width (16 samples, a third of a
// millisecond at 48 kHz). An optional filter gives the thin sound of a small
// speaker: a gentle cut below 120 Hz and above 6 kHz.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/sound/note_queue.h"

namespace zantil::platform {

// Peak level of the voice at `volume` 0..100 (a square wave sounds loud: 100
// gives -9 dB of full scale, 70 about -15 dB).
float VolumeGain(int volume);

class SquareVoice {
 public:
  static constexpr int kStepHalfWidth = 16;  // samples each side of an edge
  static constexpr double kRampSeconds = 0.0015;

  SquareVoice(int sampleRate, bool speakerFilter);

  void SetGain(float gain) { gain_ = gain; }
  int SampleRate() const { return rate_; }
  // Samples rendered so far.
  std::int64_t Position() const { return pos_; }

  // Renders `count` samples. A note starts where the one before it ends, or
  // at the current sample when nothing was playing.
  void Render(float* out, std::size_t count, NoteQueue& queue);

  // No note plays and the last one has died away (the rendering from here
  // on is silence until the next note arrives).
  bool Silent() const;

 private:
  static constexpr int kRing = 64;  // > 2 * kStepHalfWidth + 1, a power of two
  static constexpr int kOversample = 64;

  void Begin(const SoundEvent& event, double start);
  void AddStep(double when, float height);
  float StepIntegral(double x) const;  // band-limited unit step at x samples

  int rate_;
  bool filter_;
  float gain_ = 0;
  std::int64_t pos_ = 0;

  // The event that is playing.
  bool active_ = false;
  bool sounding_ = false;
  double end_ = 0;  // in samples

  // Oscillator and envelope.
  double phase_ = 0;
  double inc_ = 0;
  float env_ = 0;
  float rampStep_;
  std::int64_t quietSamples_ = kRing;

  // Square wave and envelope of the samples still to be sent out.
  std::array<float, kRing> wave_{};
  std::array<float, kRing> envelope_{};

  // Small-speaker filter.
  float hpCoeff_, lpCoeff_;
  float hpIn_ = 0, hpOut_ = 0, lpOut_ = 0;

  std::array<float, 2 * kStepHalfWidth * kOversample + 2> step_{};
};

}  // namespace zantil::platform
