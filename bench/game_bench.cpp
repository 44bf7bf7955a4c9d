// Whole headless demonstration games, one per skill level: from the first
// spawn to the end of the game, as fast as the CPU allows. Reports the
// frames of the game per second of CPU.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "game/game.h"
#include "hosts/headless/headless.h"
#include "shell/context.h"
#include "shell/startup.h"

namespace {

using namespace zantil;

// state.range(0): the skill level.
void BM_DemoGame(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "zantil_game_bench";
  std::filesystem::create_directories(dir);
  std::uint64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::RunConfig config;
    config.seed = 1;
    config.date = "12-18-2026";
    config.dataDir = dir;
    config.assetsDir = ZANTIL_ASSETS_DIR;
    std::string error;
    platform::ParseKeyScript("100 Space\n", config.script, &error);
    auto machine = platform::MakeHeadlessPlatform(config);
    Context ctx(*machine);
    StartUp(ctx);
    ctx.DemoMode = true;
    ctx.SkillLevel = static_cast<int>(state.range(0));
    ctx.StartRound = 1;
    ctx.PlayerMask = 1;
    ctx.PlayerCount = 1;
    const std::uint64_t start = machine->Frame();
    state.ResumeTiming();
    PlayGame(ctx);
    frames += machine->Frame() - start;
    benchmark::DoNotOptimize(machine->LastPicture().cells.data());
  }
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DemoGame)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

}  // namespace
