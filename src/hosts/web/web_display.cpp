#include "hosts/web/web_display.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <optional>

#include "platform/keymap.h"
#include "platform/real_time.h"
#include "platform/sound/speaker.h"
#include "platform/sound/square_voice.h"
#include "hosts/web/dom_keys.h"

// The page's side (page.js).
EM_JS(void, PageStarted, (std::uint8_t * rgba, std::uint8_t* cells, double* frame),
      { Module.zantilWeb.started(rgba, cells, frame); });
EM_JS(void, PageEnded, (), { Module.zantilWeb.ended(); });
EM_JS(void, PagePicture, (int x, int y, int w, int h), { Module.zantilWeb.picture(x, y, w, h); });
EM_JS(void, PageStatus, (const char* text), { Module.zantilWeb.status(UTF8ToString(text)); });
EM_JS(void, PageMessage, (const char* text), { Module.zantilWeb.message(UTF8ToString(text)); });
EM_JS(void, PageBlank, (), { Module.zantilWeb.blank(); });
EM_JS(void, PageSaveFiles, (), { Module.zantilWeb.saveFiles(); });
EM_JS(void, PageSoundReady, (void* sound), { Module.zantilWeb.soundReady(sound); });

namespace zantil::platform {

namespace {

class WebDisplay final : public Display {
 public:
  explicit WebDisplay(const RunConfig& config) : frameMs_(1000.0 / config.hz) {
    pixels_.assign(static_cast<std::size_t>(kPictureWidth) * kPictureHeight, 0);
    rgba_.assign(pixels_.size() * 4, 0);
    PageStarted(rgba_.data(), last_.cells.data(), &shownFrame_);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true,
                                    &WebDisplay::OnKeyDown);
    start_ = emscripten_get_now();
  }

  ~WebDisplay() override {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    PageEnded();
  }

  // Paced by the clock from frame 0. A page that was held back (a hidden
  // tab, a busy machine) goes on from where it is instead of skipping
  // frames, so the frame numbers stay those a key script counts.
  std::uint64_t WaitForNextFrame(std::uint64_t frame) override {
    const std::uint64_t next = frame + 1;
    double due = start_ + static_cast<double>(next) * frameMs_;
    double now = emscripten_get_now();
    if (now > due + frameMs_) {
      start_ = now - static_cast<double>(next) * frameMs_;
      due = now;
    }
    while (now < due) {
      emscripten_sleep(static_cast<unsigned>(std::ceil(due - now)));
      now = emscripten_get_now();
    }
    return next;
  }

  void Present(const Picture& picture) override {
    CellRect changed{0, 0, kColumns, kRows};
    if (havePicture_) changed = ChangedCells(last_, picture);
    last_ = picture;
    havePicture_ = true;
    shownFrame_ = static_cast<double>(picture.frame);
    if (changed.Empty()) return;
    RenderCells(picture, pixels_, changed.left, changed.top, changed.right, changed.bottom);
    const int x0 = changed.left * kCellWidth, x1 = changed.right * kCellWidth;
    const int y0 = changed.top * kScanLines, y1 = changed.bottom * kScanLines;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * kPictureWidth + x;
        const std::uint32_t rgb = pixels_[at];
        rgba_[at * 4] = static_cast<std::uint8_t>(rgb >> 16);
        rgba_[at * 4 + 1] = static_cast<std::uint8_t>(rgb >> 8);
        rgba_[at * 4 + 2] = static_cast<std::uint8_t>(rgb);
        rgba_[at * 4 + 3] = 0xFF;
      }
    }
    PagePicture(x0, y0, x1 - x0, y1 - y0);
  }

  void TakeInput(std::vector<KeyString>& keys, bool& /*quit*/) override {
    for (auto& key : typed_) keys.push_back(std::move(key));
    typed_.clear();
  }

  double SecondsSinceMidnight(std::uint64_t) override { return LocalSecondsSinceMidnight(); }

  void SetStatus(std::string_view status) override {
    const std::string text(status);
    PageStatus(text.c_str());
  }

  // The game's files live in memory; the page copies the data folder into
  // the browser's storage, in one transaction.
  void FileSaved(const std::filesystem::path&) override { PageSaveFiles(); }

  void ShowMessage(std::string_view message) override {
    const std::string text(message);
    PageMessage(text.c_str());
  }

  void EndPicture() override {
    PageBlank();
    havePicture_ = false;
  }

 private:
  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* self) {
    DomKeyEvent dom;
    dom.key = event->key;
    dom.code = event->code;
    dom.ctrl = event->ctrlKey;
    dom.alt = event->altKey;
    dom.meta = event->metaKey;
    auto mapped = MapHostKey(HostKeyFromDom(dom));
    if (mapped.empty()) return EM_FALSE;
    static_cast<WebDisplay*>(self)->typed_.push_back(std::move(mapped));
    return EM_TRUE;  // the page does not also scroll or move the focus
  }

  double frameMs_;
  double start_ = 0;
  std::vector<std::uint32_t> pixels_;
  std::vector<std::uint8_t> rgba_;
  Picture last_;
  bool havePicture_ = false;
  double shownFrame_ = 0;
  std::vector<KeyString> typed_;
};

// The voice renders on the page's thread when Web Audio asks for samples;
// until the sound starts, notes are dropped frame by frame instead of
// piling up to play all at once.
class WebSound final : public SpeakerSound {
 public:
  explicit WebSound(int volume) : volume_(volume) { PageSoundReady(this); }
  ~WebSound() override { PageSoundReady(nullptr); }

  void Open(int rate) {
    voice_.emplace(rate, true);
    voice_->SetGain(VolumeGain(volume_));
  }

  const float* Render(int count) {
    buffer_.resize(static_cast<std::size_t>(count));
    if (voice_) {
      voice_->Render(buffer_.data(), buffer_.size(), queue_);
    } else {
      std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    }
    return buffer_.data();
  }

  void AdvanceToFrame(std::uint64_t, double) override {
    if (voice_) return;
    SoundEvent event;
    while (queue_.Pop(event)) {
    }
  }

 private:
  int volume_;
  std::optional<SquareVoice> voice_;
  std::vector<float> buffer_;
};

}  // namespace

std::unique_ptr<Display> MakeWebDisplay(const RunConfig& config) {
  return std::make_unique<WebDisplay>(config);
}

std::unique_ptr<SoundService> MakeWebSound(const RunConfig& config) {
  if (config.mute) return std::make_unique<SilentSound>();
  return std::make_unique<WebSound>(config.volume);
}

// Called by the page's audio code.
extern "C" {
EMSCRIPTEN_KEEPALIVE void zantil_web_audio_open(void* sound, int rate) {
  static_cast<WebSound*>(sound)->Open(rate);
}
EMSCRIPTEN_KEEPALIVE const float* zantil_web_audio_render(void* sound, int count) {
  return static_cast<WebSound*>(sound)->Render(count);
}
}

}  // namespace zantil::platform
