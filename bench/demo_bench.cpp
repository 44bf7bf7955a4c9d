// The demo player's decision on a mid-game Well: every frame and column of
// the piece, with slides, and for each the look-ahead over every placement
// of the next piece. Each run goes over every pair of pieces of a skill
// level and reports the time of one placement.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "hosts/headless/headless.h"
#include "play/catalogue.h"
#include "play/demo.h"
#include "shell/context.h"

namespace {

using namespace zantil;

// Rows 11..20 of a Well eight to ten rows high, ragged, with a few holes.
constexpr std::array<std::string_view, 10> kStack = {
    "..........", "#.........", "##......#.", "###..#.##.", "####.####.",
    "####.#####", "#.########", "###.######", "######.###", "#########."};

void Prepare(Context& ctx) {
  ReadPlayTables(ctx);
  LoadCatalogue(ctx);
  const int rows = WellHeight + 1;
  for (int i = 1; i <= rows; ++i) ctx.RowWeight[i] = rows * rows - (rows - i) * (rows - i);
  FillColumnLimits(ctx);
  for (int r = 0; r <= WellHeight; ++r) ctx.well.WellPiece[r].fill(-1);
  ctx.well.WellPiece[WellHeight + 1].fill(1);
  for (int i = 0; i < static_cast<int>(kStack.size()); ++i) {
    for (int c = 1; c <= WellWidth; ++c) {
      if (kStack[i][c - 1] == '#') ctx.well.WellPiece[WellHeight - 9 + i][c] = 3;
    }
  }
}

// state.range(0): the skill level (7 pieces a level); state.range(1): 1 with
// the next piece known (the look-ahead), 0 for the straight drops alone.
void BM_PlanPlacement(benchmark::State& state) {
  auto machine = platform::MakeHeadlessPlatform();
  Context ctx(*machine);
  Prepare(ctx);
  const int pieces = 7 * static_cast<int>(state.range(0));
  const bool ahead = state.range(1) != 0;
  std::int64_t placements = 0;
  for (auto _ : state) {
    ctx.demo.deadline = ctx.platform.Clock() + 1e6;  // never reached: the whole search
    for (int piece = 0; piece < pieces; ++piece) {
      for (int next = 0; next < (ahead ? pieces : 1); ++next) {
        benchmark::DoNotOptimize(PlanPlacement(ctx, piece, ahead ? next : -1, 4));
        ++placements;
      }
    }
  }
  state.counters["per_placement"] = benchmark::Counter(
      static_cast<double>(placements), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlanPlacement)
    ->ArgsProduct({{1, 2, 3, 4}, {1, 0}})
    ->ArgNames({"skill", "ahead"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
