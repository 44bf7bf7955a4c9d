// A whole headless run of the game: the computer plays its demonstration at
// NOVICE for a fixed number of frames. Reports frames per second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/headless.h"
#include "shell/context.h"
#include "shell/program.h"

namespace {

using namespace zantil;

void BM_DemoGameFrames(benchmark::State& state) {
  const auto frames = static_cast<std::uint64_t>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / "zantil_game_bench";
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    platform::RunConfig config;
    config.seed = 1;
    config.date = "12-18-2026";
    config.dataDir = dir;
    config.assetsDir = ZANTIL_ASSETS_DIR;
    config.frames = frames;
    std::string error;
    // Past the title, into the menu, DEMO, then NOVICE.
    platform::ParseKeyScript("100 Space\n300 Space\n500 D\n600 1\n", config.script, &error);
    auto machine = platform::MakeHeadlessPlatform(config);
    Context ctx(*machine);
    try {
      ProgramMain(ctx);
    } catch (const platform::RunEnded&) {
    }
    benchmark::DoNotOptimize(machine->LastPicture().cells.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frames));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DemoGameFrames)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
