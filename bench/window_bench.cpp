// The window's cost per frame on SDL's software path: the menu's picture
// shown frame after frame, still or with palette register 8 pulsing as the
// glow makes it do. Run it under a virtual X server (scripts/measure-idle.sh
// explains); without DISPLAY it uses SDL's offscreen driver.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

#include "headless_run.h"
#include "hosts/window/sdl_display.h"

namespace {

using namespace zantil;

// The menu as a headless run shows it.
platform::Picture MenuPicture() {
  return bench::RunProgram("zantil_window_bench", "100 Space\n200 Space\n", 400, 1)->LastPicture();
}

// state.range(0): 1 with the glow, 0 for a still picture.
void BM_WindowFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platform::Picture picture = MenuPicture();
  platform::WindowOptions options;
  options.scale = 2;
  std::string error;
  auto display = platform::MakeWindowDisplay(options, 70.086, &error);
  if (!display) {
    state.SkipWithError(error.c_str());
    return;
  }
  const bool glow = state.range(0) != 0;
  int frame = 0, step = 0;
  std::vector<platform::KeyString> keys;
  bool quit = false;
  for (auto _ : state) {
    if (glow && ++frame % 3 == 0) {
      picture.palette[8] = static_cast<std::uint8_t>(bench::kGlow[step]);
      step = (step + 1) % static_cast<int>(bench::kGlow.size());
    }
    ++picture.frame;
    display->Present(picture);
    display->TakeInput(keys, quit);
    keys.clear();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindowFrame)->Arg(1)->Arg(0)->ArgName("glow")->Unit(benchmark::kMicrosecond);

}  // namespace
