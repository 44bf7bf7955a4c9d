// The demonstration player: where to put each piece.
#pragma once

namespace zantil {
struct PlayContext;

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
// Reads ctx.demo.deadline, set by the caller; leaves the Well as it found it
// and ColumnTop and RowFill measured from it.
play::Placement PlanPlacement(PlayContext& ctx, int piece, int next, int column);
// Contacts, covered holes and completed rows of a placement, weighted by
// depth; reads ColumnTop/RowFill as MeasureWell left them.
int RatePlacement(PlayContext& ctx, int piece, int frame, int row, int column);
// ColumnTop and RowFill from the Well's present cells.
void MeasureWell(PlayContext& ctx);
// LeftmostColumn and RightmostColumn of every piece and frame: the extreme
// frame columns at which the frame lies inside the Well's walls.
void FillColumnLimits(PlayContext& ctx);

}  // namespace zantil
