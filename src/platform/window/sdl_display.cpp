#include "platform/window/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <ctime>
#include <thread>

#include "platform/keymap.h"
#include "platform/window/audio.h"

namespace zantil::platform {

namespace {

using Clock = std::chrono::steady_clock;

HostKeyCode SpecialKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return HostKeyCode::Enter;
    case SDLK_ESCAPE: return HostKeyCode::Escape;
    case SDLK_BACKSPACE: return HostKeyCode::Backspace;
    case SDLK_TAB: return HostKeyCode::Tab;
    case SDLK_UP: return HostKeyCode::Up;
    case SDLK_DOWN: return HostKeyCode::Down;
    case SDLK_LEFT: return HostKeyCode::Left;
    case SDLK_RIGHT: return HostKeyCode::Right;
    case SDLK_HOME: return HostKeyCode::Home;
    case SDLK_END: return HostKeyCode::End;
    case SDLK_PAGEUP: return HostKeyCode::PageUp;
    case SDLK_PAGEDOWN: return HostKeyCode::PageDown;
    case SDLK_INSERT: return HostKeyCode::Insert;
    case SDLK_DELETE: return HostKeyCode::Delete;
    case SDLK_F1: return HostKeyCode::F1;
    case SDLK_F2: return HostKeyCode::F2;
    case SDLK_F3: return HostKeyCode::F3;
    case SDLK_F4: return HostKeyCode::F4;
    case SDLK_F5: return HostKeyCode::F5;
    case SDLK_F6: return HostKeyCode::F6;
    case SDLK_F7: return HostKeyCode::F7;
    case SDLK_F8: return HostKeyCode::F8;
    case SDLK_F9: return HostKeyCode::F9;
    case SDLK_F10: return HostKeyCode::F10;
    default: return HostKeyCode::Other;
  }
}

int KeypadDigit(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_KP_0: return '0';
    case SDL_SCANCODE_KP_1: return '1';
    case SDL_SCANCODE_KP_2: return '2';
    case SDL_SCANCODE_KP_3: return '3';
    case SDL_SCANCODE_KP_4: return '4';
    case SDL_SCANCODE_KP_5: return '5';
    case SDL_SCANCODE_KP_6: return '6';
    case SDL_SCANCODE_KP_7: return '7';
    case SDL_SCANCODE_KP_8: return '8';
    case SDL_SCANCODE_KP_9: return '9';
    default: return 0;
  }
}

// Decodes the first character of a UTF-8 string.
char32_t FirstCharacter(const char* text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  if (s[0] < 0x80) return s[0];
  if ((s[0] & 0xE0) == 0xC0 && s[1]) return ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
  return 0xFFFF;  // outside Latin-1: no key of ours
}

class SdlDisplay final : public Display {
 public:
  SdlDisplay(const WindowOptions& options, double hz) : options_(options), hz_(hz) {}

  ~SdlDisplay() override {
    if (target_) SDL_DestroyTexture(target_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = std::string("cannot open the game window: ") + SDL_GetError();
      return false;
    }
    const int aspectHeight = options_.squarePixels ? kPictureHeight : 480;
    int scale = options_.scale;
    if (scale <= 0) {
      SDL_Rect usable{0, 0, 1280, 960};
      SDL_GetDisplayUsableBounds(0, &usable);
      scale = std::max(1, std::min((usable.w * 9 / 10) / kPictureWidth,
                                   (usable.h * 9 / 10) / aspectHeight));
      scale = std::min(scale, 2);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("ZANTIL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kPictureWidth * scale, aspectHeight * scale, flags);
    if (!window_) {
      *error = std::string("cannot open the game window: ") + SDL_GetError();
      return false;
    }
    SDL_SetWindowMinimumSize(window_, kPictureWidth / 2, aspectHeight / 2);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      *error = std::string("cannot draw in the game window: ") + SDL_GetError();
      return false;
    }
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight);
    if (!texture_) {
      *error = std::string("cannot draw in the game window: ") + SDL_GetError();
      return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_StartTextInput();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    start_ = Clock::now();
    return true;
  }

  std::uint64_t WaitForNextFrame(std::uint64_t frame) override {
    // The next retrace after now; a late program skips frames as the
    // hardware would.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    const auto reached = static_cast<std::uint64_t>(std::floor(elapsed * hz_)) + 1;
    const std::uint64_t next = std::max(frame + 1, reached);
    const auto due = start_ + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(static_cast<double>(next) / hz_));
    std::this_thread::sleep_until(due);
    return next;
  }

  void Present(const Picture& picture) override {
    const bool changed = !havePicture_ || picture.cells != last_.cells ||
                         picture.palette != last_.palette || picture.font != last_.font ||
                         picture.blink != last_.blink ||
                         (picture.blink && picture.blinkPhaseOn != last_.blinkPhaseOn);
    if (changed) {
      last_ = picture;
      havePicture_ = true;
      RenderPicture(picture, pixels_);
      SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kPictureWidth * 4);
      dirty_ = true;
    }
    if (dirty_) Draw();
  }

  void TakeInput(std::vector<KeyString>& keys, bool& quit) override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_QUIT:
          quit = true;
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
              event.window.event == SDL_WINDOWEVENT_RESTORED)
            dirty_ = true;
          break;
        case SDL_KEYDOWN:
          KeyDown(event.key, keys);
          break;
        case SDL_TEXTINPUT:
          if (suppressText_) {
            suppressText_ = false;
            break;
          }
          {
            HostKey key;
            key.code = HostKeyCode::Text;
            key.ch = FirstCharacter(event.text.text);
            auto mapped = MapHostKey(key);
            if (!mapped.empty()) keys.push_back(std::move(mapped));
          }
          break;
        default:
          break;
      }
    }
    if (dirty_ && havePicture_) Draw();
  }

  double SecondsSinceMidnight(std::uint64_t) override {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double fraction =
        std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
  }

  void EndPicture() override {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    havePicture_ = false;
  }

 private:
  void KeyDown(const SDL_KeyboardEvent& event, std::vector<KeyString>& keys) {
    suppressText_ = false;
    const SDL_Keymod mods = static_cast<SDL_Keymod>(event.keysym.mod);
    const bool alt = (mods & KMOD_ALT) != 0;
    const bool ctrl = (mods & KMOD_CTRL) != 0;
    const SDL_Keycode code = event.keysym.sym;
    if (alt && (code == SDLK_RETURN || code == SDLK_KP_ENTER)) {
      if (!event.repeat) ToggleFullscreen();
      suppressText_ = true;
      return;
    }
    HostKey key;
    if (code >= SDLK_a && code <= SDLK_z && (alt || ctrl)) {
      key.code = HostKeyCode::Letter;
      key.ch = static_cast<char32_t>(code);
      key.alt = alt;
      key.ctrl = ctrl && !alt;
      suppressText_ = true;  // the window may also type the letter
    } else if (const int digit = KeypadDigit(event.keysym.scancode); digit != 0) {
      // With Num Lock on the digit arrives as typed text.
      if (mods & KMOD_NUM) return;
      key.code = HostKeyCode::Keypad;
      key.ch = static_cast<char32_t>(digit);
    } else {
      key.code = SpecialKey(code);
      if (key.code == HostKeyCode::Other) return;
    }
    auto mapped = MapHostKey(key);
    if (!mapped.empty()) keys.push_back(std::move(mapped));
  }

  void ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    dirty_ = true;
  }

  // Letterboxed picture: nearest-neighbour up to a whole multiple, then
  // smooth to the window.
  void Draw() {
    dirty_ = false;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const double aspect = options_.squarePixels
                              ? static_cast<double>(kPictureWidth) / kPictureHeight
                              : 4.0 / 3.0;
    SDL_Rect dest;
    if (outW > outH * aspect) {
      dest.h = outH;
      dest.w = static_cast<int>(std::lround(outH * aspect));
    } else {
      dest.w = outW;
      dest.h = static_cast<int>(std::lround(outW / aspect));
    }
    dest.x = (outW - dest.w) / 2;
    dest.y = (outH - dest.h) / 2;
    const int multiple = std::max(
        {1, (dest.w + kPictureWidth - 1) / kPictureWidth, (dest.h + kPictureHeight - 1) / kPictureHeight});
    const bool exact = dest.w == kPictureWidth * multiple && dest.h == kPictureHeight * multiple;
    SDL_Texture* source = texture_;
    if (!exact && multiple > 0) {
      if (!target_ || targetMultiple_ != multiple) {
        if (target_) SDL_DestroyTexture(target_);
        target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_TARGET, kPictureWidth * multiple,
                                    kPictureHeight * multiple);
        targetMultiple_ = multiple;
        if (target_) SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
      }
      if (target_ && SDL_SetRenderTarget(renderer_, target_) == 0) {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        source = target_;
      }
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, source, nullptr, &dest);
    SDL_RenderPresent(renderer_);
  }

  WindowOptions options_;
  double hz_;
  Clock::time_point start_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* target_ = nullptr;
  int targetMultiple_ = 0;
  std::vector<std::uint32_t> pixels_;
  Picture last_;
  bool havePicture_ = false;
  bool dirty_ = false;
  bool suppressText_ = false;
};

}  // namespace

std::unique_ptr<Display> MakeWindowDisplay(const WindowOptions& options, double hz,
                                           std::string* error) {
  auto display = std::make_unique<SdlDisplay>(options, hz);
  if (!display->Open(error)) return nullptr;
  return display;
}

std::unique_ptr<SoundService> MakeWindowSound(const RunConfig& config) {
  if (config.mute) return std::make_unique<SilentSound>();
  std::string error;
  auto sound = MakeSdlSound(config.volume, &error);
  if (!sound) {
    std::cerr << "zantil: " << error << "; playing without sound\n";
    return std::make_unique<SilentSound>();
  }
  return sound;
}

}  // namespace zantil::platform
