/*
 * Shows the game's picture in an SDL2 window and turns SDL's keyboard and gamepad events into the
 * game's key strings. Present finds the cells that differ from the last picture, renders them into
 * pixels_ and has Draw bring them to the window, through a GPU renderer or, where there is none,
 * through the window surface. TakeInput drains the event queue, and redraws from pixels_ when the
 * window itself was disturbed. Open decides between the two ways of drawing and must succeed
 * before other calls are made; MakeWindowDisplay sees to that order.
 */
#include "platform/window/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

#include "platform/keymap.h"
#include "platform/real_time.h"
#include "platform/window/audio.h"
#include "platform/window/gamepads.h"

namespace zantil::platform {

namespace {

// Keys that give no text, or whose text is not wanted. Other makes KeyDown drop the key: a
// printable one comes again as SDL_TEXTINPUT and is handled there.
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

// Goes by scancode, the physical key, because the key symbol does not separate the task of the key
// from its place. The 0 for "not a keypad digit" cannot be confused with the zero key, which gives
// '0' (48).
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

// Decodes the first character of a UTF-8 string.
char32_t FirstCharacter(const char* text) {
  // Unsigned bytes keep the comparisons below from seeing lead bytes as negative. For the bytes C3
  // A9 the result is (3 << 6) | 0x29 = 0xE9; an empty string gives 0.
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  if (s[0] < 0x80) return s[0];
  if ((s[0] & 0xE0) == 0xC0 && s[1]) return ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
  return 0xFFFF;  // outside Latin-1: no key of ours
}

// Owns the SDL window, renderer and textures as raw handles. The changed rectangle and the dirty
// flags collect work between calls, and Draw clears them.
class SdlDisplay final : public Display {
 public:
  // Touches no SDL, so that a failure can be reported by Open.
  SdlDisplay(const WindowOptions& options, double hz) : options_(options), timer_(hz) {}

  // Releases in the reverse order of dependence: textures before their renderer, the renderer
  // before its window. pads_ is reset by hand because members are destroyed only after this body,
  // when the video subsystem is already shut down. The null checks cover an Open that stopped half
  // way.
  ~SdlDisplay() override {
    pads_.reset();
    if (target_) SDL_DestroyTexture(target_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(std::string* error) {
    // Keeps SDL from putting a 3D renderer of its own behind the window surface, which would
    // defeat the surface path below. It has to be set before the surface is first asked for.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = std::string("cannot open the game window: ") + SDL_GetError();
      return false;
    }
    // Window height at scale 1. With non-square pixels the picture is stretched to 4:3, as
    // Destination does when drawing.
    const int aspectHeight = options_.squarePixels ? kPictureHeight : 480;
    int scale = options_.scale;
    // This size stands in when the desktop cannot be queried. It then serves only the automatic
    // choice below; a scale the user asked for is not cut down to a guess.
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
    // No scale given: the largest whole one that fits nine tenths of the desktop, held to 1 or 2.
    // With 960 usable lines and a height of 480, 864 / 480 gives 1.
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
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    // The order of the test matters: RendersInSoftware queries renderer_ and needs it to exist.
    if (!renderer_ || RendersInSoftware()) {
      // Without a real GPU the renderer's scaling costs a good share of a
      // core; the window surface, scaled here and updated by the changed
      // rectangle only, costs a fraction of that.
      if (renderer_) SDL_DestroyRenderer(renderer_);
      // Cleared so that the destructor does not destroy it a second time.
      renderer_ = nullptr;
      // SDL does not allow a window surface and a renderer on the same window, so the surface path
      // starts with a fresh one.
      SDL_DestroyWindow(window_);
      window_ = SDL_CreateWindow("ZANTIL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 kPictureWidth * scale, aspectHeight * scale, flags);
      // Asking for the surface now lets Open report a failure instead of the first Draw. SDL owns
      // the surface; it is never freed here.
      if (!window_ || !SDL_GetWindowSurface(window_)) {
        *error = std::string("cannot draw in the game window: ") + SDL_GetError();
        return false;
      }
      SDL_SetWindowMinimumSize(window_, kPictureWidth / 2, aspectHeight / 2);
      surfaceMode_ = true;
    } else {
      // Holds the picture at its own size, in the 32-bit layout of pixels_; all enlarging is left
      // to DrawRenderer.
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kPictureWidth, kPictureHeight);
      if (!texture_) {
        *error = std::string("cannot draw in the game window: ") + SDL_GetError();
        return false;
      }
      // Nearest keeps pixel edges hard in the first enlargement; any smoothing comes from target_.
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      SDL_RenderPresent(renderer_);
    }
    // Makes SDL send the SDL_TEXTINPUT events that carry the printable characters.
    SDL_StartTextInput();
    pads_.emplace();
    timer_.Start();
    return true;
  }

  std::uint64_t WaitForNextFrame(std::uint64_t frame) override {
    return timer_.WaitForNextFrame(frame);
  }

  // With no picture on show every cell counts as changed; otherwise only the rectangle around the
  // differences does. An unchanged picture costs no rendering, yet is still drawn when dirty_ was
  // left set by a window event.
  void Present(const Picture& picture) override {
    if (!havePicture_) {
      MarkChanged(0, 0, kColumns, kRows);
    } else if (const CellRect changed = ChangedCells(last_, picture); !changed.Empty()) {
      MarkChanged(changed.left, changed.top, changed.right, changed.bottom);
    }
    if (changedRight_ > changedLeft_) {
      last_ = picture;
      havePicture_ = true;
      // The first picture fills the empty buffer; later ones overwrite just the changed cells.
      // This relies on pixels_ keeping the rest of the picture from call to call, even across
      // EndPicture.
      if (pixels_.empty()) {
        RenderPicture(picture, pixels_);
      } else {
        RenderCells(picture, pixels_, changedLeft_, changedTop_, changedRight_, changedBottom_);
      }
      // The whole texture is sent whatever changed; the last argument is the length of a row in
      // bytes, 4 per pixel. The surface path reads pixels_ directly and needs no upload.
      if (!surfaceMode_) SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kPictureWidth * 4);
      dirty_ = true;
    }
    if (dirty_) Draw();
  }

  // Appends to keys and only ever sets quit to true, so the caller must initialise both.
  void TakeInput(std::vector<KeyString>& keys, bool& quit) override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_QUIT:
          quit = true;
          break;
        case SDL_WINDOWEVENT:
          // After these events the window's old contents cannot be relied on, bars included, so a
          // redraw of the changed cells alone would leave gaps.
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
              event.window.event == SDL_WINDOWEVENT_RESTORED) {
            dirty_ = true;
            fullRedraw_ = true;
          }
          break;
        case SDL_KEYDOWN:
          KeyDown(event.key, keys);
          break;
        case SDL_TEXTINPUT:
          // Swallows the one text event that may follow a shortcut KeyDown has dealt with;
          // otherwise Alt+X could reach the game a second time as a typed x.
          if (suppressText_) {
            suppressText_ = false;
            break;
          }
          {
            HostKey key;
            key.code = HostKeyCode::Text;
            key.ch = FirstCharacter(event.text.text);
            auto mapped = MapHostKey(key);
            // An empty mapping means the game has no use for the key.
            if (!mapped.empty()) keys.push_back(std::move(mapped));
          }
          break;
        default:
          if (pads_) pads_->Handle(event, keys);
          break;
      }
    }
    if (pads_) pads_->Repeat(keys);
    // Repairs the window without waiting for a new picture. After EndPicture nothing is drawn
    // here, and dirty_ stays set until the next Present.
    if (dirty_ && havePicture_) Draw();
  }

  double SecondsSinceMidnight(std::uint64_t) override { return LocalSecondsSinceMidnight(); }

  void SetStatus(std::string_view status) override {
    // SDL needs a terminated string, which a string_view does not promise, hence the copy.
    const std::string title = status.empty() ? "ZANTIL" : "ZANTIL - " + std::string(status);
    SDL_SetWindowTitle(window_, title.c_str());
  }

  // Blocks until the user closes the box.
  void ShowMessage(std::string_view message) override {
    const std::string text(message);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "ZANTIL", text.c_str(), window_);
  }

  void SetBoundKeys(BoundKeys keys) override {
    if (pads_) pads_->SetBoundKeys(std::move(keys));
  }

  // Blacks out the window and forgets the picture: the next Present then redraws every cell, and a
  // window event in between cannot bring the old picture back.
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
  }

 private:
  // Handles shortcuts, the keypad and special keys. Other keys are dropped, since their characters
  // arrive as text events.
  void KeyDown(const SDL_KeyboardEvent& event, std::vector<KeyString>& keys) {
    // A shortcut may have produced no text event; without this the flag would swallow the
    // character of a later key.
    suppressText_ = false;
    const SDL_Keymod mods = static_cast<SDL_Keymod>(event.keysym.mod);
    const bool alt = (mods & KMOD_ALT) != 0;
    const bool ctrl = (mods & KMOD_CTRL) != 0;
    const SDL_Keycode code = event.keysym.sym;
    if (alt && (code == SDLK_RETURN || code == SDLK_KP_ENTER)) {
      // Repeats are ignored, or holding the keys down would flip the window back and forth.
      if (!event.repeat) ToggleFullscreen();
      suppressText_ = true;
      return;
    }
    HostKey key;
    // The letter symbols are the consecutive ASCII codes a to z, so key.ch is lower case whatever
    // Shift says. With Alt and Ctrl both held the key counts as Alt alone.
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

  // Uses desktop full screen, which leaves the monitor's video mode alone and scales the picture
  // instead. The bars move with the new size, hence the full redraw.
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
    // Left equal to right is the empty rectangle that Present and MarkChanged test for.
    changedLeft_ = changedTop_ = 0;
    changedRight_ = changedBottom_ = 0;
  }

  // The picture's place in a window of outW x outH pixels, letterboxed.
  SDL_Rect Destination(int outW, int outH) const {
    const double aspect =
        options_.squarePixels ? static_cast<double>(kPictureWidth) / kPictureHeight : 4.0 / 3.0;
    SDL_Rect dest;
    // A window wider than the aspect gets bars at the sides, any other gets them above and below.
    // At 4:3, 1920 x 1080 gives a picture 1440 wide at x = 240, y = 0.
    if (outW > outH * aspect) {
      dest.h = outH;
      dest.w = static_cast<int>(std::lround(outH * aspect));
    } else {
      dest.w = outW;
      dest.h = static_cast<int>(std::lround(outW / aspect));
    }
    // A window of no size still gets one pixel, so BuildTaps never divides by zero.
    dest.w = std::max(dest.w, 1);
    dest.h = std::max(dest.h, 1);
    dest.x = (outW - dest.w) / 2;
    dest.y = (outH - dest.h) / 2;
    return dest;
  }

  // Rounds up in both directions and takes the larger: a place 2.25 pictures wide and 2.4 high
  // gives 3. The smooth step that follows therefore only shrinks, which blurs less than enlarging
  // would.
  static int WholeMultiple(const SDL_Rect& dest) {
    return std::max({1, (dest.w + kPictureWidth - 1) / kPictureWidth,
                     (dest.h + kPictureHeight - 1) / kPictureHeight});
  }

  void DrawRenderer() {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const SDL_Rect dest = Destination(outW, outH);
    const int multiple = WholeMultiple(dest);
    // When the place is a whole multiple both ways, one nearest-neighbour copy is already exact
    // and the smooth step is skipped.
    const bool exact = dest.w == kPictureWidth * multiple && dest.h == kPictureHeight * multiple;
    SDL_Texture* source = texture_;
    if (!exact && multiple > 0) {
      // The enlarged copy's texture is kept between frames and made again only when the multiple
      // changes.
      if (!target_ || targetMultiple_ != multiple) {
        if (target_) SDL_DestroyTexture(target_);
        target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    kPictureWidth * multiple, kPictureHeight * multiple);
        targetMultiple_ = multiple;
        if (target_) SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
      }
      // If the target cannot be made or selected, source stays texture_ and the picture is scaled
      // in one nearest-neighbour step.
      if (target_ && SDL_SetRenderTarget(renderer_, target_) == 0) {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        // Back to the window as target; otherwise the clear and copy below would draw into
        // target_.
        SDL_SetRenderTarget(renderer_, nullptr);
        source = target_;
      }
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Clears on each draw, because the back buffer's contents are undefined after a present; this
    // also paints the bars.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, source, nullptr, &dest);
    SDL_RenderPresent(renderer_);
  }

  // A renderer that draws on the CPU: SDL's own, or OpenGL on a software
  // rasteriser (as under a virtual X server).
  bool RendersInSoftware() {
    SDL_RendererInfo info;
    // A renderer that cannot describe itself is treated as software.
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return true;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    const std::string name = info.name ? info.name : "";
    // A prefix test, which also takes in the OpenGL ES renderers. Renderers of other kinds without
    // the software flag pass as hardware.
    if (name.rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    // Fetched at run time, so the program need not link to OpenGL. The call needs a current
    // context, which the renderer has just made. Where the function is not found, the renderer is
    // taken for hardware.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const auto* text = getString(0x1F01);  // GL_RENDERER
    const std::string gl = text ? reinterpret_cast<const char*>(text) : "";
    // Looks for a substring, as drivers add versions and other details around the name.
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software"}) {
      if (gl.find(soft) != std::string::npos) return true;
    }
    return false;
  }

  // Cells [left, right) x [top, bottom) of the picture changed.
  void MarkChanged(int left, int top, int right, int bottom) {
    // An empty rectangle is replaced, not merged, or its zeros would drag the left and top edges
    // to 0. Otherwise the result is the box around both: columns [2, 5) and [10, 12) become [2,
    // 12), and the unchanged cells between are redrawn too.
    if (changedRight_ <= changedLeft_) {
      changedLeft_ = left;
      changedTop_ = top;
      changedRight_ = right;
      changedBottom_ = bottom;
    } else {
      changedLeft_ = std::min(changedLeft_, left);
      changedTop_ = std::min(changedTop_, top);
      changedRight_ = std::max(changedRight_, right);
      changedBottom_ = std::max(changedBottom_, bottom);
    }
  }

  // One output pixel's two source pixels and the weight of the second
  // (0..256): bilinear sampling of the picture enlarged by a whole multiple.
  struct Tap {
    // Both are indices into the unenlarged picture, columns or rows.
    int first;
    int second;
    int weight;
  };

  // Works out, for one axis, which source pixels each output pixel mixes. For out = 3, source = 2,
  // multiple = 2 the enlarged axis has 4 pixels and the positions are 0.17, 1.5 and 2.83; the taps
  // come out as {0, 0, 0}, {0, 1, 128} and {1, 1, 0}. Only output pixels that straddle an edge
  // between source pixels are mixed.
  static void BuildTaps(std::vector<Tap>& taps, int out, int source, int multiple) {
    taps.resize(static_cast<std::size_t>(out));
    const double big = static_cast<double>(source) * multiple;
    for (int i = 0; i < out; ++i) {
      // The halves line up pixel centres rather than left edges, so the picture is not shifted.
      const double u = (i + 0.5) * big / out - 0.5;
      const int i0 = static_cast<int>(std::floor(u));
      const double f = u - i0;
      const int a = std::clamp(i0, 0, static_cast<int>(big) - 1) / multiple;
      // The clamp matters at the far end: with out equal to the enlarged size, the last i0 + 1
      // lies one past the axis.
      const int b = std::clamp(i0 + 1, 0, static_cast<int>(big) - 1) / multiple;
      // Two enlarged pixels from the same source pixel need no mixing; weight 0 lets Blend return
      // at once.
      taps[i] = {a, b, a == b ? 0 : static_cast<int>(std::lround(f * 256))};
    }
  }

  // Mixes red and blue in one multiplication: the gap left by green gives each room for 8 more
  // bits, and 0xFF00FF * 256 still fits 32 bits. The weights add up to 256, so the shift restores
  // the scale: 0 and 255 at weight 128 give 32640 >> 8 = 127. Needs w in 0..256.
  static std::uint32_t Blend(std::uint32_t p, std::uint32_t q, int w) {
    if (w == 0 || p == q) return p;
    const std::uint32_t rb = ((p & 0xFF00FF) * (256 - w) + (q & 0xFF00FF) * w) >> 8;
    const std::uint32_t g = ((p & 0x00FF00) * (256 - w) + (q & 0x00FF00) * w) >> 8;
    return (rb & 0xFF00FF) | (g & 0x00FF00);
  }

  void DrawSurface() {
    // Asked for anew at each draw, because SDL replaces the surface when the window changes size
    // and the old pointer is then dead.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // Pixels are written below as whole 32-bit words.
    if (!surface || surface->format->BytesPerPixel != 4) return;
    const SDL_Rect dest = Destination(surface->w, surface->h);
    const int multiple = WholeMultiple(dest);
    // A partial update is right only if the surface still holds the previous drawing at the same
    // size.
    bool full = fullRedraw_ || dest.w != tapW_ || dest.h != tapH_ || surface != lastSurface_;
    // The taps depend on the size alone, since the multiple follows from it, so they are kept
    // while it stays the same.
    if (dest.w != tapW_ || dest.h != tapH_) {
      BuildTaps(columnTaps_, dest.w, kPictureWidth, multiple);
      BuildTaps(rowTaps_, dest.h, kPictureHeight, multiple);
      tapW_ = dest.w;
      tapH_ = dest.h;
    }
    lastSurface_ = surface;
    if (!full && changedRight_ <= changedLeft_) return;
    // Output rows and columns that read the changed source pixels.
    int x0 = 0, x1 = dest.w, y0 = 0, y1 = dest.h;
    if (!full) {
      // From cells to source pixels, still half-open ranges.
      const int sx0 = changedLeft_ * kCellWidth, sx1 = changedRight_ * kCellWidth;
      const int sy0 = changedTop_ * kScanLines, sy1 = changedBottom_ * kScanLines;
      const auto reads = [](const Tap& t, int lo, int hi) {
        return (t.first >= lo && t.first < hi) || (t.second >= lo && t.second < hi);
      };
      // Starts as an inside-out range that the first hit turns into a real one. Testing both taps
      // includes the output pixels just outside the change that blend with it.
      x0 = dest.w, x1 = 0, y0 = dest.h, y1 = 0;
      for (int x = 0; x < dest.w; ++x) {
        if (reads(columnTaps_[x], sx0, sx1)) {
          x0 = std::min(x0, x);
          x1 = x + 1;
        }
      }
      for (int y = 0; y < dest.h; ++y) {
        if (reads(rowTaps_[y], sy0, sy1)) {
          y0 = std::min(y0, y);
          y1 = y + 1;
        }
      }
      // In a window much smaller than the picture, some source pixels are read by no output pixel,
      // so a change can have nothing to show.
      if (x1 <= x0 || y1 <= y0) return;
    }
    // For surfaces that need it, the pixel pointer is valid only while locked.
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (full) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const SDL_PixelFormat* f = surface->format;
    for (int y = y0; y < y1; ++y) {
      const Tap& ty = rowTaps_[y];
      const std::uint32_t* upper = &pixels_[static_cast<std::size_t>(ty.first) * kPictureWidth];
      const std::uint32_t* lower = &pixels_[static_cast<std::size_t>(ty.second) * kPictureWidth];
      // The pitch is in bytes and may include padding, so the row is found in bytes before the
      // cast; dest.x is then added in pixels.
      auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                   static_cast<std::ptrdiff_t>(dest.y + y) *
                                                       surface->pitch) +
                  dest.x;
      for (int x = x0; x < x1; ++x) {
        const Tap& tx = columnTaps_[x];
        // Mixes across first, then down. The lower row is left out when the vertical weight is 0.
        const std::uint32_t top = Blend(upper[tx.first], upper[tx.second], tx.weight);
        const std::uint32_t rgb =
            ty.weight == 0
                ? top
                : Blend(top, Blend(lower[tx.first], lower[tx.second], tx.weight), ty.weight);
        // Repacks 0xRRGGBB into the surface's own channel order, with alpha, if it has any, fully
        // set.
        out[x] = ((rgb >> 16 & 0xFF) << f->Rshift) | ((rgb >> 8 & 0xFF) << f->Gshift) |
                 ((rgb & 0xFF) << f->Bshift) | f->Amask;
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (full) {
      SDL_UpdateWindowSurface(window_);
    } else {
      // The loops count from the picture's corner, while SDL wants window coordinates.
      const SDL_Rect rect{dest.x + x0, dest.y + y0, x1 - x0, y1 - y0};
      SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
    }
  }

  WindowOptions options_;
  FrameTimer timer_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // The picture enlarged targetMultiple_ times; null until a size needs the smooth step.
  SDL_Texture* target_ = nullptr;
  int targetMultiple_ = 0;
  // The whole picture at its own size, one 0xRRGGBB value per pixel, rows without padding.
  std::vector<std::uint32_t> pixels_;
  // What pixels_ was last rendered from; compared against only while havePicture_ is true.
  Picture last_;
  bool havePicture_ = false;
  bool dirty_ = false;
  bool suppressText_ = false;
  bool surfaceMode_ = false;
  bool fullRedraw_ = true;
  // Changed cells not yet drawn, right and bottom exclusive.
  int changedLeft_ = 0, changedTop_ = 0, changedRight_ = 0, changedBottom_ = 0;
  std::vector<Tap> columnTaps_, rowTaps_;
  // The size the taps were built for; 0 forces the first build.
  int tapW_ = 0, tapH_ = 0;
  // Only compared, never dereferenced, as SDL may have freed it.
  SDL_Surface* lastSurface_ = nullptr;
  // Empty until Open is done, hence the checks before each use.
  std::optional<Gamepads> pads_;
};

}  // namespace

// The error pointer must not be null, since Open writes through it unchecked. On failure the
// display is destroyed here, which releases whatever Open had made.
std::unique_ptr<Display> MakeWindowDisplay(const WindowOptions& options, double hz,
                                           std::string* error) {
  auto display = std::make_unique<SdlDisplay>(options, hz);
  if (!display->Open(error)) return nullptr;
  return display;
}

// Never returns null: when muted or without a device the caller gets a SilentSound and needs no
// special case.
std::unique_ptr<SoundService> MakeWindowSound(const RunConfig& config) {
  if (config.mute) return std::make_unique<SilentSound>();
  std::string error;
  auto sound = MakeSdlSound(config.volume, &error);
  if (!sound) {
    std::cerr << "zantil: no audio device: sound off\n";
    return std::make_unique<SilentSound>();
  }
  return sound;
}

}  // namespace zantil::platform
