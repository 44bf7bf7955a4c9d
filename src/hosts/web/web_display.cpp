#include "hosts/web/web_display.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <optional>

#include "platform/keymap.h"
#include "platform/overlay.h"
#include "platform/pad_keys.h"
#include "platform/real_time.h"
#include "platform/sound/speaker.h"
#include "platform/sound/square_voice.h"
#include "hosts/web/dom_keys.h"

// The page's side (page.js).
EM_JS(void, PageStarted, (void* display, std::uint8_t* rgba, std::uint8_t* cells, double* frame),
      { Module.zantilWeb.started(display, rgba, cells, frame); });
EM_JS(void, PageEnded, (), { Module.zantilWeb.ended(); });
EM_JS(void, PagePicture, (int x, int y, int w, int h), { Module.zantilWeb.picture(x, y, w, h); });
EM_JS(void, PageStatus, (const char* text), { Module.zantilWeb.status(UTF8ToString(text)); });
EM_JS(void, PageMessage, (const char* text), { Module.zantilWeb.message(UTF8ToString(text)); });
EM_JS(void, PageBlank, (), { Module.zantilWeb.blank(); });
EM_JS(void, PageSoundReady, (void* sound), { Module.zantilWeb.soundReady(sound); });
EM_JS(void, PageScreenKeys, (int keys), { Module.zantilWeb.screenKeys(keys); });
// A sleep that the page can end early (a hold ending, the page closing);
// listed in ASYNCIFY_IMPORTS.
EM_JS(void, PageSleep, (double ms), {
  Asyncify.handleSleep(function(wakeUp) { Module.zantilWeb.sleep(wakeUp, ms); });
});
EM_JS(int, PageHeld, (), { return Module.zantilWeb.held ? 1 : 0; });
EM_JS(int, PageHidden, (), { return document.hidden ? 1 : 0; });
EM_JS(int, PageClosing, (), { return Module.zantilWeb.closing ? 1 : 0; });
EM_JS(void, PageResume, (), { Module.zantilWeb.resumeSoon(); });
EM_JS(int, PageTouchReading, (), { return Module.zantilWeb.touchReading(); });
EM_JS(int, PagePadsSeen, (), { return Module.zantilWeb.padsSeen ? 1 : 0; });
EM_JS(void, PageFileSaved, (const char* path), { Module.zantilWeb.fileSaved(UTF8ToString(path)); });
EM_ASYNC_JS(void, PageLockFiles, (), { await Module.zantilWeb.lockFiles(); });
EM_ASYNC_JS(void, PageUnlockFiles, (), { await Module.zantilWeb.unlockFiles(); });

namespace zantil::platform {

namespace {

class WebDisplay final : public Display {
 public:
  explicit WebDisplay(const RunConfig& config) : frameMs_(1000.0 / config.hz) {
    pixels_.assign(static_cast<std::size_t>(kPictureWidth) * kPictureHeight, 0);
    rgba_.assign(pixels_.size() * 4, 0);
    PageStarted(this, rgba_.data(), last_.cells.data(), &shownFrame_);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true,
                                    &WebDisplay::OnKeyDown);
    start_ = emscripten_get_now();
  }

  ~WebDisplay() override {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    PageEnded();
  }

  // Paced by the clock from frame 0. A page that was held back (a busy
  // machine) goes on from where it is instead of skipping frames, so the
  // frame numbers stay those a key script counts. A page that holds (hidden,
  // or without the focus) lets no frame pass until it goes on, one frame
  // later; a closing page runs to its end at once.
  std::uint64_t WaitForNextFrame(std::uint64_t frame) override {
    const std::uint64_t next = frame + 1;
    for (;;) {
      if (PageClosing()) return next;
      if (Holding()) {
        Hold();
        start_ = emscripten_get_now() - static_cast<double>(frame) * frameMs_;
        continue;
      }
      double due = start_ + static_cast<double>(next) * frameMs_;
      const double now = emscripten_get_now();
      if (now > due + frameMs_) {
        start_ = now - static_cast<double>(next) * frameMs_;
        due = now;
      }
      if (now >= due) return next;
      PageSleep(std::ceil(due - now));
    }
  }

  void Present(const Picture& picture) override {
    CellRect changed{0, 0, kColumns, kRows};
    if (havePicture_) changed = ChangedCells(last_, picture);
    last_ = picture;
    havePicture_ = true;
    shownFrame_ = static_cast<double>(picture.frame);
    if (changed.Empty()) return;
    RenderCells(picture, pixels_, changed.left, changed.top, changed.right, changed.bottom);
    Show(changed);
  }

  void TakeInput(std::vector<KeyString>& keys, bool& quit) override {
    // A page closing is a window closing: the game files what it must.
    if (PageClosing()) quit = true;
    ReadButtons();
    for (auto& key : typed_) keys.push_back(std::move(key));
    typed_.clear();
  }

  double SecondsSinceMidnight(std::uint64_t) override { return LocalSecondsSinceMidnight(); }

  void SetStatus(std::string_view status) override {
    const std::string text(status);
    PageStatus(text.c_str());
  }

  void SetOverlay(std::span<const std::string> lines) override {
    overlay_.assign(lines.begin(), lines.end());
    if (!holding_) OverlayChanged();
  }

  void SetBoundKeys(BoundKeys keys) override { boundKeys_ = std::move(keys); }

  void SetScreenKeys(ScreenKeys keys) override {
    screenKeys_ = keys;
    if (keys == ScreenKeys::Initials) enterGiven_ = false;
    PageScreenKeys(static_cast<int>(keys));
  }

  // The game's files live in memory; the page keeps the data folder in the
  // browser's storage and copies it there after every save.
  void FileSaved(const std::filesystem::path& path) override {
    PageFileSaved(path.string().c_str());
  }

  // The page's tabs share the storage, not the files in memory: a save
  // takes the page's cross-tab lock and reads the stored files in again,
  // and lets go once its file is stored. A closing page cannot wait for
  // either; what it saves is stored as its next start finds it.
  void BeginSharedSave(const std::filesystem::path&) override {
    sharedSave_ = !PageClosing();
    if (sharedSave_) PageLockFiles();
  }
  void EndSharedSave(const std::filesystem::path&) override {
    if (sharedSave_) PageUnlockFiles();
    sharedSave_ = false;
  }

  void ShowMessage(std::string_view message) override {
    const std::string text(message);
    PageMessage(text.c_str());
  }

  void EndPicture() override {
    PageBlank();
    havePicture_ = false;
  }

  // A key from the page's buttons or its text input.
  void Give(KeyString key) {
    if (!key.empty()) typed_.push_back(std::move(key));
  }

 private:
  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* data) {
    auto* self = static_cast<WebDisplay*>(data);
    DomKeyEvent dom;
    dom.key = event->key;
    dom.code = event->code;
    dom.ctrl = event->ctrlKey;
    dom.alt = event->altKey;
    dom.meta = event->metaKey;
    auto mapped = MapHostKey(HostKeyFromDom(dom));
    if (!PageTakesKey(dom, mapped, [self](const KeyString& key) { return self->Bound(key); }))
      return EM_FALSE;
    if (PageHeld()) {
      // The key that ends a hold does not act.
      PageResume();
    } else {
      self->typed_.push_back(std::move(mapped));
    }
    return EM_TRUE;  // the page does not also scroll or move the focus
  }

  bool Bound(const KeyString& key) const {
    if (!boundKeys_) return false;
    for (int player = 1; player <= 2; ++player) {
      for (int action = 0; action < 5; ++action) {
        if (boundKeys_(player, action) == key) return true;
      }
    }
    return false;
  }

  // A hidden page during the initials files the score as it stands (Enter)
  // before it holds, as a closed one does.
  bool Holding() {
    if (!PageHeld()) return false;
    if (screenKeys_ != ScreenKeys::Initials || !PageHidden()) return true;
    if (!enterGiven_) typed_.emplace_back(1, '\r');
    enterGiven_ = true;
    return false;
  }

  // No frame passes until the page goes on (a tap, a key, a pad's button),
  // or closes; the page shows the notice and stops the sound meanwhile.
  void Hold() {
    holding_ = true;
    OverlayChanged();
    while (PageHeld() && !PageClosing()) {
      PageSleep(200);
      if (PagePadsSeen() && !ReadPads(false).empty()) PageResume();
    }
    holding_ = false;
    OverlayChanged();
  }

  // The lines over the picture now: the hold's, else the game's.
  std::span<const std::string> OverlayLines() const {
    if (holding_) return {&kHoldLines[0], 1};
    return overlay_;
  }

  void OverlayChanged() {
    if (havePicture_) Show({0, 0, kColumns, kRows});
  }

  // Hands the cells of `rect` to the page, with the band over them where
  // there is one.
  void Show(const CellRect& rect) {
    const auto lines = OverlayLines();
    const std::vector<std::uint32_t>* shown = &pixels_;
    if (!lines.empty()) {
      view_.resize(pixels_.size());
      const auto begin = static_cast<std::ptrdiff_t>(rect.top) * kScanLines * kPictureWidth;
      const auto end = static_cast<std::ptrdiff_t>(rect.bottom) * kScanLines * kPictureWidth;
      std::copy(pixels_.begin() + begin, pixels_.begin() + end, view_.begin() + begin);
      DrawOverlayBand(view_, last_.font, lines, rect.top, rect.bottom);
      shown = &view_;
    }
    const int x0 = rect.left * kCellWidth, x1 = rect.right * kCellWidth;
    const int y0 = rect.top * kScanLines, y1 = rect.bottom * kScanLines;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * kPictureWidth + x;
        const std::uint32_t rgb = (*shown)[at];
        rgba_[at * 4] = static_cast<std::uint8_t>(rgb >> 16);
        rgba_[at * 4 + 1] = static_cast<std::uint8_t>(rgb >> 8);
        rgba_[at * 4 + 2] = static_cast<std::uint8_t>(rgb);
        rgba_[at * 4 + 3] = 0xFF;
      }
    }
    PagePicture(x0, y0, x1 - x0, y1 - y0);
  }

  std::uint32_t Now() const { return static_cast<std::uint32_t>(emscripten_get_now()); }

  // The on-screen buttons and the gamepads, as keys.
  void ReadButtons() {
    const int touch = PageTouchReading();
    if (touch >= 0) {
      PadReading reading;
      reading.left = touch & 1;
      reading.right = touch & 2;
      reading.down = touch & 4;
      reading.up = touch & 8;
      reading.south = touch & 16;
      reading.start = touch & 32;
      reading.back = touch & 64;
      for (auto& key : touchPad_.Read(reading, Now(), 1, boundKeys_)) typed_.push_back(key);
    }
    if (PagePadsSeen()) {
      for (auto& key : ReadPads(true)) typed_.push_back(key);
    }
  }

  // The keys of the first two pads of the standard layout: the first BLUE,
  // the second RED. With `play` false, a key for any button newly down
  // (which the game never sees).
  std::vector<KeyString> ReadPads(bool play) {
    std::vector<KeyString> keys;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return keys;
    const int count = emscripten_get_num_gamepads();
    int player = 1;
    for (int i = 0; i < count && player <= 2; ++i) {
      EmscriptenGamepadEvent pad;
      if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected)
        continue;
      const auto button = [&](int n) { return n < pad.numButtons && pad.digitalButton[n]; };
      const auto axis = [&](int n) {
        return n < pad.numAxes ? static_cast<int>(pad.axis[n] * 32767.0) : 0;
      };
      PadReading reading;
      reading.south = button(0);
      reading.back = button(8);
      reading.start = button(9);
      reading.up = button(12);
      reading.down = button(13);
      reading.left = button(14);
      reading.right = button(15);
      reading.stickX = axis(0);
      reading.stickY = axis(1);
      PolledPad& state = pads_[player - 1];
      if (play) {
        for (auto& key : state.Read(reading, Now(), player, boundKeys_)) keys.push_back(key);
      } else {
        const BoundKeys any = [](int, int) { return KeyString("*"); };
        for (auto& key : state.Read(reading, Now(), player, any)) keys.push_back(key);
      }
      ++player;
    }
    return keys;
  }

  double frameMs_;
  double start_ = 0;
  static inline const std::string kHoldLines[1] = {"PAUSED - tap or press a key"};
  std::vector<std::uint32_t> pixels_;
  std::vector<std::uint32_t> view_;  // pixels_ with the band over them
  std::vector<std::uint8_t> rgba_;
  std::vector<std::string> overlay_;
  bool holding_ = false;
  Picture last_;
  bool havePicture_ = false;
  double shownFrame_ = 0;
  std::vector<KeyString> typed_;
  BoundKeys boundKeys_;
  ScreenKeys screenKeys_ = ScreenKeys::Menu;
  bool enterGiven_ = false;
  bool sharedSave_ = false;
  PolledPad touchPad_;
  std::array<PolledPad, 2> pads_;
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

// Called by the page.
extern "C" {
EMSCRIPTEN_KEEPALIVE void zantil_web_audio_open(void* sound, int rate) {
  static_cast<WebSound*>(sound)->Open(rate);
}
EMSCRIPTEN_KEEPALIVE const float* zantil_web_audio_render(void* sound, int count) {
  return static_cast<WebSound*>(sound)->Render(count);
}

// A key (one or two bytes) from the page's buttons or its text input.
EMSCRIPTEN_KEEPALIVE void zantil_web_key(void* display, int first, int second) {
  KeyString key(1, static_cast<char>(first));
  if (second >= 0) key += static_cast<char>(second);
  static_cast<WebDisplay*>(display)->Give(std::move(key));
}
}

}  // namespace zantil::platform
