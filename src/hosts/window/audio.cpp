#include "hosts/window/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/sound/speaker.h"
#include "platform/sound/square_voice.h"

namespace zantil::platform {

namespace {

// Sends stderr to /dev/null for as long as it lives.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

class SdlSound final : public SpeakerSound {
 public:
  explicit SdlSound(AudioProbe* probe) : probe_(probe) {}
  ~SdlSound() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(int volume, bool filter, std::string* error) {
    // The audio libraries under SDL (ALSA above all) write their own
    // complaints to stderr when there is no device; the game says it once.
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (error) *error = std::string("no audio: ") + SDL_GetError();
      return false;
    }
    initialised_ = true;
    SDL_AudioSpec want{};
    want.freq = kSpeakerSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 256;  // 5.3 ms at 48 kHz
    want.callback = &SdlSound::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
      if (error) *error = std::string("no audio device: ") + SDL_GetError();
      return false;
    }
    // The device starts paused: the voice is ready before the first callback.
    voice_.emplace(have.freq, filter);
    voice_->SetGain(VolumeGain(volume));
    if (probe_) {
      probe_->rate = have.freq;
      probe_->bufferSamples = have.samples;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

 private:
  // Runs on SDL's audio thread: the voice belongs to it, and the lock-free
  // queue is its one link with the game.
  static void Callback(void* self, Uint8* stream, int len) {
    auto* sound = static_cast<SdlSound*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    const auto count = static_cast<std::size_t>(len) / sizeof(float);
    if (sound->probe_ == nullptr) {
      sound->voice_->Render(out, count, sound->queue_);
      return;
    }
    using Clock = std::chrono::steady_clock;
    auto begin = Clock::now();
    sound->voice_->Render(out, count, sound->queue_);
    auto end = Clock::now();
    AudioProbe& p = *sound->probe_;
    std::int64_t busy = std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count();
    p.callbacks.fetch_add(1);
    p.busyNanos.fetch_add(busy);
    if (busy > p.longestNanos.load()) p.longestNanos.store(busy);
    if (p.firstSoundAt.load() < 0 &&
        std::any_of(out, out + count, [](float v) { return v != 0.0f; })) {
      p.firstSoundAt.store(
          std::chrono::duration_cast<std::chrono::nanoseconds>(end.time_since_epoch()).count());
    }
  }

  AudioProbe* probe_;
  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::optional<SquareVoice> voice_;
};

}  // namespace

std::unique_ptr<SoundService> MakeSdlSound(int volume, std::string* error, bool speakerFilter,
                                           AudioProbe* probe) {
  auto sound = std::make_unique<SdlSound>(probe);
  if (!sound->Open(volume, speakerFilter, error)) return nullptr;
  return sound;
}

}  // namespace zantil::platform
