// The cost of a frame on the platform side: rendering a picture, and a
// headless frame with nothing drawn.
#include <benchmark/benchmark.h>

#include "platform/adapter.h"
#include "hosts/headless/headless.h"

namespace {

using namespace zantil::platform;

// The picture is filled once, before timing starts, so the loop measures RenderPicture alone.
void BM_RenderPicture(benchmark::State& state) {
  Picture picture;
  for (int i = 0; i < kDisplayedBytes; i += 2) {
    picture.cells[i] = static_cast<std::uint8_t>(i * 7);
    // The second byte of each cell is the cell's index modulo 256, so the colours keep changing
    // along the picture: cell 300 gets 44.
    picture.cells[i + 1] = static_cast<std::uint8_t>(i / 2);
  }
  for (int i = 0; i < kFontBytes; ++i) picture.font[i] = static_cast<std::uint8_t>(i * 13);
  for (int i = 0; i < 16; ++i) picture.palette[i] = static_cast<std::uint8_t>(i * 4);
  // Kept outside the loop, so each pass hands RenderPicture the same vector again.
  std::vector<std::uint32_t> pixels;
  for (auto _ : state) {
    RenderPicture(picture, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderPicture);

void BM_HeadlessFrame(benchmark::State& state) {
  auto machine = MakeHeadlessPlatform();
  // Done before the loop, so the mode change is not timed.
  machine->SetTextMode();
  for (auto _ : state) machine->WaitRetrace();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadlessFrame);

}  // namespace
