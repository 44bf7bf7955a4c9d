#include "platform/sound/square_voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zantil::platform {

namespace {

// Notes above this share of the sample rate would need edges closer than
// the step's band allows; they are inaudible anyway and stay silent.
constexpr double kHighestPitch = 0.45;
// Cut-off of the band-limited step, in cycles per sample.
constexpr double kStepCutoff = 0.42;

}  // namespace

float VolumeGain(int volume) {
  float v = static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f;
  return 0.35f * v * v;
}

SquareVoice::SquareVoice(int sampleRate, bool speakerFilter)
    : rate_(sampleRate), filter_(speakerFilter) {
  rampStep_ = static_cast<float>(1.0 / (kRampSeconds * rate_));
  const double dt = 1.0 / rate_;
  const double pi = std::numbers::pi;
  hpCoeff_ = static_cast<float>(1.0 / (1.0 + 2 * pi * 120.0 * dt));
  lpCoeff_ = static_cast<float>(1.0 - std::exp(-2 * pi * 6000.0 * dt));

  // The integral of a Blackman-windowed sinc, from -kStepHalfWidth to
  // +kStepHalfWidth samples, scaled to end at exactly 1.
  const int n = 2 * kStepHalfWidth * kOversample;
  std::array<double, 2 * kStepHalfWidth * kOversample + 1> pulse{};
  for (int k = 0; k <= n; ++k) {
    double x = static_cast<double>(k - kStepHalfWidth * kOversample) / kOversample;
    double sinc = x == 0 ? 2 * kStepCutoff : std::sin(2 * pi * kStepCutoff * x) / (pi * x);
    double w = 0.42 + 0.5 * std::cos(pi * x / kStepHalfWidth) +
               0.08 * std::cos(2 * pi * x / kStepHalfWidth);
    pulse[k] = sinc * w;
  }
  std::array<double, 2 * kStepHalfWidth * kOversample + 1> sum{};
  for (int k = 1; k <= n; ++k) sum[k] = sum[k - 1] + 0.5 * (pulse[k - 1] + pulse[k]);
  for (int k = 0; k <= n; ++k) step_[k] = static_cast<float>(sum[k] / sum[n]);
  step_[n + 1] = 1.0f;
}

float SquareVoice::StepIntegral(double x) const {
  double f = (x + kStepHalfWidth) * kOversample;
  if (f <= 0) return 0.0f;
  if (f >= 2 * kStepHalfWidth * kOversample) return 1.0f;
  int k = static_cast<int>(f);
  float frac = static_cast<float>(f - k);
  return step_[k] + (step_[k + 1] - step_[k]) * frac;
}

void SquareVoice::AddStep(double when, float height) {
  // The naive wave already jumps at the first sample after `when`; add the
  // difference between the band-limited step and that jump.
  auto first = static_cast<std::int64_t>(std::ceil(when - kStepHalfWidth));
  auto last = static_cast<std::int64_t>(std::floor(when + kStepHalfWidth));
  for (std::int64_t j = first; j <= last; ++j) {
    double x = static_cast<double>(j) - when;
    float jump = x >= 0 ? 1.0f : 0.0f;
    wave_[j & (kRing - 1)] += height * (StepIntegral(x) - jump);
  }
}

void SquareVoice::Begin(const SoundEvent& event, double start) {
  active_ = true;
  end_ = start + event.seconds * rate_;
  sounding_ = event.hz > 0 && event.hz < kHighestPitch * rate_;
  if (sounding_) inc_ = event.hz / rate_;
}

bool SquareVoice::Silent() const {
  return !active_ && quietSamples_ >= kRing && hpOut_ == 0 && lpOut_ == 0;
}

void SquareVoice::Render(float* out, std::size_t count, NoteQueue& queue) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t n = pos_++;
    const auto now = static_cast<double>(n);
    SoundEvent event;
    if (!active_ && queue.Pop(event)) Begin(event, now);
    while (active_ && now >= end_) {
      if (queue.Pop(event)) {
        Begin(event, end_);
      } else {
        active_ = false;
        sounding_ = false;
      }
    }

    if (!active_ && quietSamples_ >= kRing && hpOut_ == 0 && lpOut_ == 0) {
      out[i] = 0.0f;  // silence: nothing in the pipeline
      continue;
    }

    // Envelope towards full level while a note sounds, towards 0 otherwise.
    if (sounding_) {
      env_ = std::min(1.0f, env_ + rampStep_);
    } else {
      env_ = std::max(0.0f, env_ - rampStep_);
    }
    quietSamples_ = (env_ == 0 && !sounding_) ? quietSamples_ + 1 : 0;

    // Oscillator: runs while anything of the note is heard.
    float naive = 0.0f;
    if (env_ > 0 || sounding_) {
      naive = phase_ < 0.5 ? 1.0f : -1.0f;
      double next = phase_ + inc_;
      if (phase_ < 0.5) {
        if (next >= 0.5) AddStep(now + (0.5 - phase_) / inc_, -2.0f);
      } else if (next >= 1.0) {
        AddStep(now + (1.0 - phase_) / inc_, 2.0f);
        next -= 1.0;
      }
      phase_ = next;
    }
    wave_[n & (kRing - 1)] += naive;
    envelope_[n & (kRing - 1)] = env_;

    // Send out the sample kStepHalfWidth behind, now complete.
    const std::int64_t m = n - kStepHalfWidth;
    float y = m >= 0 ? wave_[m & (kRing - 1)] * envelope_[m & (kRing - 1)] * gain_ : 0.0f;
    wave_[m & (kRing - 1)] = 0.0f;
    if (filter_) {
      hpOut_ = hpCoeff_ * (hpOut_ + y - hpIn_);
      hpIn_ = y;
      lpOut_ += lpCoeff_ * (hpOut_ - lpOut_);
      y = lpOut_;
      if (quietSamples_ >= kRing && std::abs(hpOut_) < 1e-9f && std::abs(lpOut_) < 1e-9f) {
        hpOut_ = lpOut_ = hpIn_ = 0.0f;
      }
    }
    out[i] = std::clamp(y, -1.0f, 1.0f);
  }
}

}  // namespace zantil::platform
