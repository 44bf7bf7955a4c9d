#include "hosts/window/sdl_display.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/window/audio.h"
#include "hosts/window/gamepads.h"
#include "platform/icon_mark.h"
#include "platform/keymap.h"
#include "platform/overlay.h"
#include "platform/real_time.h"
#include "platform/utf8.h"

namespace zantil::platform {

namespace {

// The game's mark as the window's icon (task bar, title bar, window list).
void SetWindowIcon(SDL_Window* window) {
  constexpr int kSize = 64;
  std::vector<std::uint32_t> pixels = DrawIconMark(kSize);
  if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
          pixels.data(), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
}

// The children of the main thread (where SDL starts a message box's own
// process), read in a signal handler: open, read and kill only.
char gChildrenPath[64];

void EndWithTheBox(int signal) {
  const int fd = ::open(gChildrenPath, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char text[256];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    pid_t child = 0;
    for (ssize_t i = 0; i < got; ++i) {
      if (text[i] >= '0' && text[i] <= '9') {
        child = child * 10 + (text[i] - '0');
      } else if (child > 0) {
        ::kill(child, SIGTERM);
        child = 0;
      }
    }
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void EndOnSignalsDuringTheBox() {
  std::snprintf(gChildrenPath, sizeof gChildrenPath, "/proc/self/task/%d/children",
                static_cast<int>(::getpid()));
  ::signal(SIGTERM, EndWithTheBox);
  ::signal(SIGINT, EndWithTheBox);
}

HostKeyCode SpecialKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return HostKeyCode::Enter;
    case SDLK_ESCAPE:
      return HostKeyCode::Escape;
    case SDLK_BACKSPACE:
      return HostKeyCode::Backspace;
    case SDLK_TAB:
      return HostKeyCode::Tab;
    case SDLK_UP:
      return HostKeyCode::Up;
    case SDLK_DOWN:
      return HostKeyCode::Down;
    case SDLK_LEFT:
      return HostKeyCode::Left;
    case SDLK_RIGHT:
      return HostKeyCode::Right;
    case SDLK_HOME:
      return HostKeyCode::Home;
    case SDLK_END:
      return HostKeyCode::End;
    case SDLK_PAGEUP:
      return HostKeyCode::PageUp;
    case SDLK_PAGEDOWN:
      return HostKeyCode::PageDown;
    case SDLK_INSERT:
      return HostKeyCode::Insert;
    case SDLK_DELETE:
      return HostKeyCode::Delete;
    case SDLK_F1:
      return HostKeyCode::F1;
    case SDLK_F2:
      return HostKeyCode::F2;
    case SDLK_F3:
      return HostKeyCode::F3;
    case SDLK_F4:
      return HostKeyCode::F4;
    case SDLK_F5:
      return HostKeyCode::F5;
    case SDLK_F6:
      return HostKeyCode::F6;
    case SDLK_F7:
      return HostKeyCode::F7;
    case SDLK_F8:
      return HostKeyCode::F8;
    case SDLK_F9:
      return HostKeyCode::F9;
    case SDLK_F10:
      return HostKeyCode::F10;
    default:
      return HostKeyCode::Other;
  }
}

int KeypadDigit(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_KP_0:
      return '0';
    case SDL_SCANCODE_KP_1:
      return '1';
    case SDL_SCANCODE_KP_2:
      return '2';
    case SDL_SCANCODE_KP_3:
      return '3';
    case SDL_SCANCODE_KP_4:
      return '4';
    case SDL_SCANCODE_KP_5:
      return '5';
    case SDL_SCANCODE_KP_6:
      return '6';
    case SDL_SCANCODE_KP_7:
      return '7';
    case SDL_SCANCODE_KP_8:
      return '8';
    case SDL_SCANCODE_KP_9:
      return '9';
    default:
      return 0;
  }
}

// With ZANTIL_START_NS set to the launch time (nanoseconds of the system
// clock, as `date +%s%N` prints it), reports how long the window took to show
// its first picture: scripts/measure-idle.sh reads this line.
void ReportFirstFrame() {
  const char* start = std::getenv("ZANTIL_START_NS");
  if (!start) return;
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const double ms = static_cast<double>(now - std::atoll(start)) / 1e6;
  std::cerr << "zantil: first frame presented " << ms << " ms after launch\n";
}

// Starting SDL's video opens the host's input method in the locale of the
// environment, and for a UTF-8 locale libX11 first reads that locale's
// Compose table: half a megabyte of text, 10 to 15 ms of every start. The
// window starts it in the C locale, whose Latin-1 table is small: the game
// takes no character beyond Latin-1, whether typed or composed with a dead
// key, and text still arrives as UTF-8.
class InputMethodLocale {
 public:
  InputMethodLocale() {
    if (const char* all = std::getenv("LC_ALL")) saved_ = all;
    setenv("LC_ALL", "C", 1);
  }
  ~InputMethodLocale() {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }
  InputMethodLocale(const InputMethodLocale&) = delete;
  InputMethodLocale& operator=(const InputMethodLocale&) = delete;

 private:
  std::optional<std::string> saved_;
};

// The first character of a UTF-8 string; U+FFFD (no key of ours) when it
// starts with no character.
char32_t FirstCharacter(const char* text) {
  const utf8::Decoded first = utf8::DecodeFirst(text);
  return first.valid ? first.ch : utf8::kReplacement;
}

// The display server the window would open on, as the environment names it.
std::string DisplayName() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = std::getenv(name); value && *value) return std::string(name) + "=" + value;
  }
  return "DISPLAY=(unset)";
}

class SdlDisplay final : public Display {
 public:
  SdlDisplay(const WindowOptions& options, double hz) : options_(options), hz_(hz), timer_(hz) {
    looks_.fill(kNoLook);
  }

  ~SdlDisplay() override {
    pads_.reset();
    if (target_) SDL_DestroyTexture(target_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(std::string* error) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    bool started = false;
    {
      const InputMethodLocale locale;
      started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
      *error = "cannot open a window on " + DisplayName() + ": " + SDL_GetError();
      return false;
    }
    // Unasked, SDL falls back to a driver that shows nothing: the game would
    // run where no one sees it.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view chosen = driver ? driver : "";
    if (!(asked && *asked) && (chosen == "offscreen" || chosen == "dummy")) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      std::string reason = "no display server answers there";
      const char* wanted = std::getenv("WAYLAND_DISPLAY") && !std::getenv("DISPLAY") ? "wayland"
                                                                                     : "x11";
      {
        const InputMethodLocale locale;
        if (SDL_VideoInit(wanted) != 0) {
          reason = SDL_GetError();
        } else {
          SDL_VideoQuit();
        }
      }
      *error = "cannot open a window on " + DisplayName() + ": " + reason;
      return false;
    }
    const int aspectHeight = options_.squarePixels ? kPictureHeight : 480;
    int scale = options_.scale;
    SDL_Rect usable{0, 0, 1280, 960};
    const bool knowDesktop = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    if (scale > 0 && knowDesktop) {
      // Never a window larger than the desktop can show.
      const int fits = FittingScale(scale, kPictureWidth, aspectHeight, usable.w, usable.h);
      if (fits < scale) {
        std::cerr << "zantil: --scale=" << scale << " does not fit the desktop (" << usable.w
                  << " x " << usable.h << "); the window takes --scale=" << fits << "\n";
        scale = fits;
      }
    }
    if (scale <= 0) {
      scale = std::max(
          1, std::min((usable.w * 9 / 10) / kPictureWidth, (usable.h * 9 / 10) / aspectHeight));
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
    // The GPU path only where there is a GPU: an accelerated renderer that
    // turns out to rasterise on the CPU would keep its libraries and
    // threads loaded after it is dropped.
    if (!WantsSoftware()) {
      renderer_ =
          SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer_ || RendersInSoftware()) {
      // Without a real GPU the renderer's scaling costs a good share of a
      // core; the window surface, scaled here and updated by the changed
      // rectangles only, costs a fraction of that.
      if (renderer_) {
        // A window that had a renderer cannot give its surface: a new one.
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = SDL_CreateWindow("ZANTIL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kPictureWidth * scale, aspectHeight * scale, flags);
        if (window_) SDL_SetWindowMinimumSize(window_, kPictureWidth / 2, aspectHeight / 2);
      }
      if (!window_ || !SDL_GetWindowSurface(window_)) {
        *error = std::string("cannot draw in the game window: ") + SDL_GetError();
        return false;
      }
      surfaceMode_ = true;
    } else {
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kPictureWidth, kPictureHeight);
      if (!texture_) {
        *error = std::string("cannot draw in the game window: ") + SDL_GetError();
        return false;
      }
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      SDL_RenderPresent(renderer_);
    }
    SetWindowIcon(window_);
    SDL_StartTextInput();
    timer_.Start();
    return true;
  }

  std::uint64_t WaitForNextFrame(std::uint64_t frame) override {
    if (AwayLongEnough()) {
      Hold();
      // The clock starts again where it stood: the next frame is due one
      // frame from now.
      timer_ = FrameTimer(hz_);
      timer_.Start();
      timerBase_ = frame;
    }
    return timerBase_ + timer_.WaitForNextFrame(frame - timerBase_);
  }

  void Present(const Picture& picture) override {
    if (!havePicture_ || !SameFont(picture.font, picture.fontVersion, font_, fontVersion_)) {
      font_ = picture.font;
      changedLooks_ = true;  // every cell may look different
      looks_.fill(kNoLook);
    }
    fontVersion_ = picture.fontVersion;
    // With the same colours only the rows whose bytes changed can look
    // different.
    const bool sameColours = !changedLooks_ && picture.palette == palette_ &&
                             picture.blink == blink_ &&
                             (!picture.blink || picture.blinkPhaseOn == blinkPhaseOn_);
    if (!sameColours || picture.cells != cells_) {
      FindChangedCells(picture, sameColours);
      cells_ = picture.cells;
      palette_ = picture.palette;
      blink_ = picture.blink;
      blinkPhaseOn_ = picture.blinkPhaseOn;
      changedLooks_ = false;
    }
    havePicture_ = true;
    if (dirty_) Draw();
    if (!presented_) {
      presented_ = true;
      ReportFirstFrame();
      // The pads' device scan waits until the first picture is up: the
      // window opens sooner, and a pad that is there is still announced.
      pads_.emplace();
      pads_->SetBoundKeys(boundKeys_);
    }
  }

  void TakeInput(std::vector<KeyString>& keys, bool& quit) override {
    if (quitAsked_) quit = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_QUIT:
          quit = true;
          break;
        case SDL_WINDOWEVENT:
          WindowChanged(event.window);
          break;
        case SDL_KEYDOWN:
          KeyDown(event.key, keys);
          break;
        case SDL_TEXTINPUT:
          TextTyped(event.text, keys);
          break;
        default:
          if (pads_) pads_->Handle(event, keys);
          break;
      }
    }
    if (pads_) pads_->Repeat(keys);
    if (dirty_ && havePicture_) Draw();
  }

  double SecondsSinceMidnight(std::uint64_t) override { return LocalSecondsSinceMidnight(); }

  void SetStatus(std::string_view status) override {
    status_ = status;
    ShowTitle();
  }

  void SetOverlay(std::span<const std::string> lines) override {
    overlay_.assign(lines.begin(), lines.end());
    OverlayChanged();
  }

  void ShowMessage(std::string_view message) override {
    const std::string text(message);
    // The box waits for its button, and SDL's own handlers would turn a
    // SIGTERM or SIGINT into an event that nobody reads then: everything
    // is saved by now, so these signals end the program again, and the
    // process that SDL may have started to show the box with it.
    EndOnSignalsDuringTheBox();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "ZANTIL", text.c_str(), window_);
  }

  void SetBoundKeys(BoundKeys keys) override {
    boundKeys_ = keys;
    if (pads_) pads_->SetBoundKeys(std::move(keys));
  }

  void EndPicture() override {
    if (surfaceMode_) {
      if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
        SDL_FillRect(surface, nullptr, 0);
        SDL_UpdateWindowSurface(window_);
      }
    } else {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      SDL_RenderPresent(renderer_);
    }
    havePicture_ = false;
    changedLooks_ = true;
    looks_.fill(kNoLook);
    changes_.clear();
  }

 private:
  void WindowChanged(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      dirty_ = true;
      fullRedraw_ = true;
    } else if (event.event == SDL_WINDOWEVENT_EXPOSED || event.event == SDL_WINDOWEVENT_RESTORED) {
      // The window's own copy of the picture is still right: send it again.
      dirty_ = true;
      resend_ = true;
    }
    Attention(event.event);
  }

  // A typed character, unless the key that typed it was taken already.
  void TextTyped(const SDL_TextInputEvent& event, std::vector<KeyString>& keys) {
    if (suppressText_) {
      suppressText_ = false;
      return;
    }
    HostKey key;
    key.code = HostKeyCode::Text;
    key.ch = FirstCharacter(event.text);
    auto mapped = MapHostKey(key);
    if (!mapped.empty()) keys.push_back(std::move(mapped));
  }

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

  // The player's attention: the window minimised or without the focus is
  // away from the moment it went.
  void Attention(Uint8 event) {
    switch (event) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
        focused_ = false;
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused_ = true;
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
        minimised_ = true;
        break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        minimised_ = false;
        break;
      default:
        return;
    }
    const bool away = !focused_ || minimised_;
    if (away && !awaySince_) awaySince_ = std::chrono::steady_clock::now();
    if (!away) awaySince_.reset();
  }

  bool AwayLongEnough() const {
    return options_.hold && awaySince_ &&
           std::chrono::steady_clock::now() - *awaySince_ >=
               std::chrono::duration<double>(options_.holdAfterSeconds);
  }

  // While the player is away no frame passes: a notice over the picture
  // says so until the window has the focus again (a click, or a key) or the
  // user closes it. Keys typed meanwhile are dropped.
  void Hold() {
    holding_ = true;
    OverlayChanged();
    ShowTitle();
    if (havePicture_) Draw();
    while (awaySince_ && !quitAsked_) {
      SDL_Event event;
      if (!SDL_WaitEventTimeout(&event, 500)) continue;
      switch (event.type) {
        case SDL_QUIT:
          quitAsked_ = true;
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fullRedraw_ = true;
          dirty_ = true;
          resend_ = true;
          Attention(event.window.event);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_KEYDOWN:
          focused_ = true;
          minimised_ = false;
          awaySince_.reset();
          break;
        default:
          break;
      }
      if (dirty_ && havePicture_) Draw();
    }
    holding_ = false;
    OverlayChanged();
    ShowTitle();
    if (havePicture_) Draw();
  }

  void ShowTitle() {
    const std::string status = holding_ ? std::string(kHoldNotice) : status_;
    const std::string title = status.empty() ? "ZANTIL" : "ZANTIL - " + status;
    SDL_SetWindowTitle(window_, title.c_str());
  }

  // The lines over the picture now: the hold's, else the game's.
  std::span<const std::string> OverlayLines() const {
    if (holding_) return {&holdLines_[0], 1};
    return overlay_;
  }

  // The overlay changed: the whole picture is composed and drawn again.
  void OverlayChanged() {
    const auto lines = OverlayLines();
    if (!lines.empty() && !pixels_.empty()) {
      view_ = pixels_;
      DrawOverlayBand(view_, font_, lines);
    }
    changes_.clear();
    changes_.push_back({0, 0, kColumns, kRows});
    dirty_ = true;
    fullRedraw_ = true;
  }

  // The pixels the window shows: the picture, with the overlay when there
  // is one.
  const std::vector<std::uint32_t>& Shown() const {
    return OverlayLines().empty() ? pixels_ : view_;
  }

  void ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    dirty_ = true;
    fullRedraw_ = true;
  }

  // Letterboxed picture: nearest-neighbour up to a whole multiple, then
  // smooth to the window.
  void Draw() {
    if (surfaceMode_) {
      DrawSurface();
    } else {
      DrawRenderer();
    }
    dirty_ = false;
    fullRedraw_ = false;
    resend_ = false;
    changes_.clear();
  }

  // The picture's place in a window of outW x outH pixels, letterboxed.
  SDL_Rect Destination(int outW, int outH) const {
    const double aspect =
        options_.squarePixels ? static_cast<double>(kPictureWidth) / kPictureHeight : 4.0 / 3.0;
    SDL_Rect dest;
    if (outW > outH * aspect) {
      dest.h = outH;
      dest.w = static_cast<int>(std::lround(outH * aspect));
    } else {
      dest.w = outW;
      dest.h = static_cast<int>(std::lround(outW / aspect));
    }
    dest.w = std::max(dest.w, 1);
    dest.h = std::max(dest.h, 1);
    dest.x = (outW - dest.w) / 2;
    dest.y = (outH - dest.h) / 2;
    return dest;
  }

  static int WholeMultiple(const SDL_Rect& dest) {
    return std::max({1, (dest.w + kPictureWidth - 1) / kPictureWidth,
                     (dest.h + kPictureHeight - 1) / kPictureHeight});
  }

  void DrawRenderer() {
    for (const SDL_Rect& cells : changes_) {
      const SDL_Rect rect{cells.x * kCellWidth, cells.y * kScanLines, cells.w * kCellWidth,
                          cells.h * kScanLines};
      SDL_UpdateTexture(texture_, &rect,
                        &Shown()[static_cast<std::size_t>(rect.y) * kPictureWidth + rect.x],
                        kPictureWidth * 4);
    }
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const SDL_Rect dest = Destination(outW, outH);
    const int multiple = WholeMultiple(dest);
    const bool exact = dest.w == kPictureWidth * multiple && dest.h == kPictureHeight * multiple;
    SDL_Texture* source = texture_;
    if (!exact && multiple > 0) {
      if (!target_ || targetMultiple_ != multiple) {
        if (target_) SDL_DestroyTexture(target_);
        target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    kPictureWidth * multiple, kPictureHeight * multiple);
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

  // Whether to take the software path without trying a GPU renderer: asked
  // for by SDL_RENDER_DRIVER=software, or plain from the video driver (no
  // screen of its own) or from the machine (no GPU device node, so OpenGL
  // could only rasterise on the CPU).
  static bool WantsSoftware() {
    if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver && *driver) {
      return std::string_view(driver) == "software";
    }
    const char* video = SDL_GetCurrentVideoDriver();
    const std::string_view name = video ? video : "";
    if (name == "offscreen" || name == "dummy" || name == "evdev") return true;
    if (const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE"); soft && *soft && *soft != '0') {
      return true;
    }
#ifdef __linux__
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
      if (entry.path().filename().string().starts_with("renderD")) return false;
    }
    return true;
#else
    return false;
#endif
  }

  // A renderer that draws on the CPU: SDL's own, or OpenGL on a software
  // rasteriser (as under a virtual X server).
  bool RendersInSoftware() {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return true;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    const std::string name = info.name ? info.name : "";
    if (name.rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const auto* text = getString(0x1F01);  // GL_RENDERER
    const std::string gl = text ? reinterpret_cast<const char*>(text) : "";
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software"}) {
      if (gl.find(soft) != std::string::npos) return true;
    }
    return false;
  }

  // What a cell shows: its glyph, the colours of its foreground and
  // background and whether the foreground is visible. A palette write
  // changes the look of only the cells that use the register.
  static std::uint32_t Look(const Picture& picture, int at) {
    const CellRegisters look = RegistersOfCell(picture, at);
    return static_cast<std::uint32_t>(look.glyph) |
           static_cast<std::uint32_t>(picture.palette[look.foreground]) << 8 |
           static_cast<std::uint32_t>(picture.palette[look.background]) << 14 |
           static_cast<std::uint32_t>(look.visible) << 20;
  }

  // Renders the cells whose look changed, a run of cells per text row, and
  // notes the runs (consecutive rows with the same run as one rectangle) for
  // the next Draw.
  void FindChangedCells(const Picture& picture, bool sameColours) {
    if (pixels_.empty()) pixels_.resize(static_cast<std::size_t>(kPictureWidth) * kPictureHeight);
    if (!OverlayLines().empty() && view_.size() != pixels_.size()) view_.assign(pixels_.size(), 0);
    constexpr int kRowBytes = kColumns * 2;
    for (int row = 0; row < kRows; ++row) {
      if (sameColours && std::equal(&cells_[row * kRowBytes], &cells_[(row + 1) * kRowBytes],
                                    &picture.cells[row * kRowBytes])) {
        continue;
      }
      int left = kColumns, right = 0;
      for (int column = 0; column < kColumns; ++column) {
        const int cell = row * kColumns + column;
        const std::uint32_t look = Look(picture, cell * 2);
        if (look == looks_[cell]) continue;
        looks_[cell] = look;
        left = std::min(left, column);
        right = column + 1;
      }
      if (right <= left) continue;
      RenderCells(picture, pixels_, left, row, right, row + 1);
      if (const auto lines = OverlayLines(); !lines.empty()) {
        // The row again in the composed picture, with the overlay on it.
        const auto begin = static_cast<std::ptrdiff_t>(row) * kScanLines * kPictureWidth;
        std::copy(pixels_.begin() + begin, pixels_.begin() + begin + kScanLines * kPictureWidth,
                  view_.begin() + begin);
        DrawOverlayBand(view_, font_, lines, row, row + 1);
      }
      SDL_Rect* last = changes_.empty() ? nullptr : &changes_.back();
      if (last && last->y + last->h == row && last->x == left && last->w == right - left) {
        ++last->h;
      } else {
        changes_.push_back({left, row, right - left, 1});
      }
      dirty_ = true;
    }
  }

  // One output pixel's two source pixels and the weight of the second
  // (0..256): bilinear sampling of the picture enlarged by a whole multiple.
  struct Tap {
    int first;
    int second;
    int weight;
  };

  static void BuildTaps(std::vector<Tap>& taps, int out, int source, int multiple) {
    taps.resize(static_cast<std::size_t>(out));
    const double big = static_cast<double>(source) * multiple;
    for (int i = 0; i < out; ++i) {
      const double u = (i + 0.5) * big / out - 0.5;
      const int i0 = static_cast<int>(std::floor(u));
      const double f = u - i0;
      const int a = std::clamp(i0, 0, static_cast<int>(big) - 1) / multiple;
      const int b = std::clamp(i0 + 1, 0, static_cast<int>(big) - 1) / multiple;
      taps[i] = {a, b, a == b ? 0 : static_cast<int>(std::lround(f * 256))};
    }
  }

  // p and q mixed, q weighing w / 256; exact p for w = 0 or p = q.
  static std::uint32_t Blend(std::uint32_t p, std::uint32_t q, int w) {
    const std::uint32_t rb = ((p & 0xFF00FF) * (256 - w) + (q & 0xFF00FF) * w) >> 8;
    const std::uint32_t g = ((p & 0x00FF00) * (256 - w) + (q & 0x00FF00) * w) >> 8;
    return (rb & 0xFF00FF) | (g & 0x00FF00);
  }

  // For each source pixel, the first and one past the last output pixel
  // whose taps read it.
  static void BuildReaders(const std::vector<Tap>& taps, std::vector<int>& first,
                           std::vector<int>& end, int source) {
    first.assign(static_cast<std::size_t>(source), static_cast<int>(taps.size()));
    end.assign(static_cast<std::size_t>(source), 0);
    for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
      for (const int s : {taps[i].first, taps[i].second}) {
        first[s] = std::min(first[s], i);
        end[s] = std::max(end[s], i + 1);
      }
    }
  }

  // Output pixels [x0, x1) x [y0, y1) of the picture's place in the surface:
  // the source rows they read are first scaled across into wide_, then each
  // output row mixes two wide rows.
  void Scale(SDL_Surface* surface, const SDL_Rect& dest, int x0, int x1, int y0, int y1) {
    const auto width = static_cast<std::size_t>(dest.w);
    wide_.resize(width * kPictureHeight);
    for (int sy = rowTaps_[y0].first; sy <= rowTaps_[y1 - 1].second; ++sy) {
      const std::uint32_t* in = &Shown()[static_cast<std::size_t>(sy) * kPictureWidth];
      std::uint32_t* out = &wide_[static_cast<std::size_t>(sy) * width];
      for (int x = x0; x < x1; ++x) {
        const Tap& tx = columnTaps_[x];
        out[x] = Blend(in[tx.first], in[tx.second], tx.weight);
      }
    }
    const SDL_PixelFormat* f = surface->format;
    const bool plain = f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0;
    const std::uint32_t alpha = f->Amask;
    for (int y = y0; y < y1; ++y) {
      const Tap& ty = rowTaps_[y];
      const std::uint32_t* upper = &wide_[static_cast<std::size_t>(ty.first) * width];
      const std::uint32_t* lower = &wide_[static_cast<std::size_t>(ty.second) * width];
      auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                   static_cast<std::ptrdiff_t>(dest.y + y) *
                                                       surface->pitch) +
                  dest.x;
      const int w = ty.weight;
      if (plain) {
        for (int x = x0; x < x1; ++x) out[x] = Blend(upper[x], lower[x], w) | alpha;
      } else {
        for (int x = x0; x < x1; ++x) {
          const std::uint32_t rgb = Blend(upper[x], lower[x], w);
          out[x] = ((rgb >> 16 & 0xFF) << f->Rshift) | ((rgb >> 8 & 0xFF) << f->Gshift) |
                   ((rgb & 0xFF) << f->Bshift) | alpha;
        }
      }
    }
  }

  void DrawSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->format->BytesPerPixel != 4 || pixels_.empty()) return;
    const SDL_Rect dest = Destination(surface->w, surface->h);
    const int multiple = WholeMultiple(dest);
    const bool full = fullRedraw_ || dest.w != tapW_ || dest.h != tapH_ || surface != lastSurface_;
    if (dest.w != tapW_ || dest.h != tapH_) {
      BuildTaps(columnTaps_, dest.w, kPictureWidth, multiple);
      BuildTaps(rowTaps_, dest.h, kPictureHeight, multiple);
      BuildReaders(columnTaps_, columnFirst_, columnEnd_, kPictureWidth);
      BuildReaders(rowTaps_, rowFirst_, rowEnd_, kPictureHeight);
      tapW_ = dest.w;
      tapH_ = dest.h;
    }
    lastSurface_ = surface;
    if (!full && !resend_ && changes_.empty()) return;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    rects_.clear();
    if (full) {
      if (dest.x > 0 || dest.y > 0 || dest.w < surface->w || dest.h < surface->h) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));  // the bars
      }
      const std::vector<std::uint32_t>& shown = Shown();
      const std::uint32_t first = shown[0];
      if (std::all_of(shown.begin(), shown.end(),
                      [first](std::uint32_t p) { return p == first; })) {
        // One colour, as the blank screen at start-up: nothing to scale.
        SDL_Rect place = dest;
        SDL_FillRect(
            surface, &place,
            SDL_MapRGB(surface->format, first >> 16 & 0xFF, first >> 8 & 0xFF, first & 0xFF));
      } else {
        Scale(surface, dest, 0, dest.w, 0, dest.h);
      }
    } else {
      // Only the output pixels that read the changed cells.
      for (const SDL_Rect& cells : changes_) {
        const int x0 = columnFirst_[cells.x * kCellWidth];
        const int x1 = columnEnd_[(cells.x + cells.w) * kCellWidth - 1];
        const int y0 = rowFirst_[cells.y * kScanLines];
        const int y1 = rowEnd_[(cells.y + cells.h) * kScanLines - 1];
        if (x1 <= x0 || y1 <= y0) continue;
        Scale(surface, dest, x0, x1, y0, y1);
        rects_.push_back({dest.x + x0, dest.y + y0, x1 - x0, y1 - y0});
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (full || resend_) {
      SDL_UpdateWindowSurface(window_);
    } else if (!rects_.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    }
  }

  static constexpr std::string_view kHoldNotice = "PAUSED - click to resume";
  WindowOptions options_;
  double hz_;
  FrameTimer timer_;
  std::uint64_t timerBase_ = 0;  // the frame at which timer_ started
  std::string status_;
  std::vector<std::string> overlay_;
  const std::string holdLines_[1] = {std::string(kHoldNotice)};
  bool holding_ = false;
  bool quitAsked_ = false;  // the window was closed during a hold
  bool focused_ = true;
  bool minimised_ = false;
  std::optional<std::chrono::steady_clock::time_point> awaySince_;
  std::vector<std::uint32_t> view_;  // pixels_ with the overlay
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* target_ = nullptr;
  int targetMultiple_ = 0;
  std::vector<std::uint32_t> pixels_;  // the picture, 640 x 350
  std::vector<std::uint32_t> wide_;    // its rows scaled across to the window
  // What pixels_ shows, to find what a new picture changes.
  static constexpr std::uint32_t kNoLook = 0xFFFFFFFF;
  std::array<std::uint32_t, kColumns * kRows> looks_{};
  std::array<std::uint8_t, kDisplayedBytes> cells_{};
  std::array<std::uint8_t, kFontBytes> font_{};
  std::array<std::uint8_t, 16> palette_{};
  std::uint64_t fontVersion_ = 0;
  bool blink_ = false;
  bool blinkPhaseOn_ = false;
  bool changedLooks_ = true;
  // Cell rectangles rendered into pixels_ and not yet drawn in the window.
  std::vector<SDL_Rect> changes_;
  bool havePicture_ = false;
  bool presented_ = false;
  bool dirty_ = false;
  bool suppressText_ = false;
  bool surfaceMode_ = false;
  bool fullRedraw_ = true;  // scale the whole picture again
  bool resend_ = false;     // send the whole window again as it is
  std::vector<Tap> columnTaps_, rowTaps_;
  std::vector<int> columnFirst_, columnEnd_, rowFirst_, rowEnd_;
  std::vector<SDL_Rect> rects_;
  int tapW_ = 0, tapH_ = 0;
  SDL_Surface* lastSurface_ = nullptr;
  std::optional<Gamepads> pads_;  // from the first presented picture on
  BoundKeys boundKeys_;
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
    std::cerr << "zantil: no audio device: sound off\n";
    return std::make_unique<SilentSound>("no sound device");
  }
  return sound;
}

}  // namespace zantil::platform
