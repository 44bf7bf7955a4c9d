// The demonstration player: where to put each piece.
#pragma once

namespace zantil {
struct Context;

namespace play {
struct DemoState {
  double deadline = 0;  // clock seconds at which the search stops
};

struct Placement {
  int frame = 0;
  int column = 0;
  int slideColumn = 0;
  int score = 0;
};
}  // namespace play

// next is a catalogue index or -1; column is the piece's present column.
play::Placement PlanPlacement(Context& ctx, int piece, int next, int column);
int RatePlacement(Context& ctx, int piece, int frame, int row, int column);

}  // namespace zantil
