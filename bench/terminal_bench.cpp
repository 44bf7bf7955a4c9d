// The terminal display's painter: what turning a picture into escape
// sequences costs, on pictures of a NOVICE game played with no key.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "headless_run.h"
#include "hosts/terminal/screen_painter.h"

namespace {

using namespace zantil;
using platform::ColourDepth;
using platform::Picture;

// A display that keeps the pictures of the second frame of each pair, as
// the terminal display sends them, from frame `from` on.
class RecordingDisplay final : public platform::Display {
 public:
  RecordingDisplay(std::uint64_t from, std::vector<Picture>& pictures)
      : from_(from), pictures_(pictures) {}
  std::uint64_t WaitForNextFrame(std::uint64_t frame) override { return frame + 1; }
  void Present(const Picture& picture) override {
    if (picture.frame >= from_ && picture.frame % 2 == 1) pictures_.push_back(picture);
  }
  void TakeInput(std::vector<platform::KeyString>&, bool&) override {}
  double SecondsSinceMidnight(std::uint64_t frame) override {
    return 43200.0 + static_cast<double>(frame) / 70.0;
  }

 private:
  std::uint64_t from_;
  std::vector<Picture>& pictures_;
};

// 20 s of a NOVICE game with no key, from its 200th frame on: 700 pictures.
const std::vector<Picture>& PlayPictures() {
  static const std::vector<Picture> pictures = [] {
    std::vector<Picture> out;
    bench::RunProgram("zantil_terminal_bench", "100 Space\n200 Space\n300 1\n", 1900, 7,
                      std::make_unique<RecordingDisplay>(500, out));
    return out;
  }();
  return pictures;
}

ColourDepth DepthOf(const benchmark::State& state) {
  return state.range(0) ? ColourDepth::TrueColour : ColourDepth::Palette256;
}

void Report(benchmark::State& state, std::size_t bytes) {
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

// The game's pictures in turn, each after the one before it.
void BM_TerminalPaintPlay(benchmark::State& state) {
  const std::vector<Picture>& pictures = PlayPictures();
  platform::ScreenPainter painter(platform::TerminalOptions::Style::Text, DepthOf(state));
  painter.Resize(80, 25);
  painter.Paint(pictures.back());
  std::size_t next = 0, bytes = 0;
  for (auto _ : state) {
    bytes += painter.Paint(pictures[next]).size();
    next = next + 1 == pictures.size() ? 0 : next + 1;
  }
  Report(state, bytes);
}
BENCHMARK(BM_TerminalPaintPlay)->ArgName("truecolour")->Arg(0)->Arg(1);

// The first picture of the game with palette register 8 taking a new value
// each paint, as the glow changes it; state.range(1) 0: nothing changes.
void BM_TerminalPaintStill(benchmark::State& state) {
  Picture picture = PlayPictures().front();
  platform::ScreenPainter painter(platform::TerminalOptions::Style::Text, DepthOf(state));
  painter.Resize(80, 25);
  painter.Paint(picture);
  const bool glow = state.range(1) != 0;
  std::size_t step = 0, bytes = 0;
  for (auto _ : state) {
    if (glow)
      picture.palette[8] = static_cast<std::uint8_t>(bench::kGlow[step++ % bench::kGlow.size()]);
    bytes += painter.Paint(picture).size();
  }
  Report(state, bytes);
}
BENCHMARK(BM_TerminalPaintStill)->ArgNames({"truecolour", "glow"})->ArgsProduct({{0, 1}, {0, 1}});

}  // namespace
