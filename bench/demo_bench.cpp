// One demo decision on a mid-game Well: every frame and column of the piece,
// with slides, and for each the look-ahead over every placement of the next.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "platform/headless.h"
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

// state.range(0), state.range(1): the piece and the next piece (-1: none).
void BM_PlanPlacement(benchmark::State& state) {
  auto machine = platform::MakeHeadlessPlatform();
  Context ctx(*machine);
  Prepare(ctx);
  const int piece = static_cast<int>(state.range(0));
  const int next = static_cast<int>(state.range(1));
  for (auto _ : state) {
    ctx.demo.deadline = ctx.platform.Clock() + 1e6;  // never reached: the whole search
    benchmark::DoNotOptimize(PlanPlacement(ctx, piece, next, 4));
  }
}
// The T and the L (four frames each), a five-cell piece after a five-cell
// piece, and the straight drops alone.
BENCHMARK(BM_PlanPlacement)
    ->Args({2, 5})
    ->Args({17, 18})
    ->Args({2, -1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
