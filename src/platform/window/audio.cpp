#include "platform/window/audio.h"

#include <SDL.h>

#include <optional>

#include "platform/sound/speaker.h"
#include "platform/sound/square_voice.h"

namespace zantil::platform {

namespace {

class SdlSound final : public SpeakerSound {
 public:
  SdlSound() = default;
  ~SdlSound() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(int volume, bool filter, std::string* error) {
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
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
      if (error) *error = std::string("no audio device: ") + SDL_GetError();
      return false;
    }
    // The device starts paused: the voice is ready before the first callback.
    voice_.emplace(have.freq, filter);
    voice_->SetGain(VolumeGain(volume));
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

 private:
  // Runs on SDL's audio thread: the voice belongs to it, and the lock-free
  // queue is its one link with the game.
  static void Callback(void* self, Uint8* stream, int len) {
    auto* sound = static_cast<SdlSound*>(self);
    sound->voice_->Render(reinterpret_cast<float*>(stream),
                          static_cast<std::size_t>(len) / sizeof(float), sound->queue_);
  }

  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::optional<SquareVoice> voice_;
};

}  // namespace

std::unique_ptr<SoundService> MakeSdlSound(int volume, std::string* error,
                                           bool speakerFilter) {
  auto sound = std::make_unique<SdlSound>();
  if (!sound->Open(volume, speakerFilter, error)) return nullptr;
  return sound;
}

}  // namespace zantil::platform
