#include "play/demo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "play/play_context.h"
#include "play/well.h"

namespace zantil {
namespace {

// Below every real rating: a candidate must beat it to replace the
// present column.
constexpr int kNoScore = -10000;
// How far a slide may carry the frame column past the walls.
constexpr int kSlideReach = 3;
// A frame lies within four rows and four columns of its grid.
constexpr int kFrameSize = 4;

// The planner sees the Well as one bit mask per row, bit c for column c.
using Mask = std::uint32_t;
// Bit c + kShift stands for column c, so that a frame slid past the left
// wall still lies on whole bits.
constexpr int kShift = kSlideReach + 1;
constexpr Mask kInside = ((Mask{1} << WellWidth) - 1) << (1 + kShift);  // columns 1..WellWidth
constexpr int kBoardRows = WellHeight + 4;                              // rows 0..WellHeight + 3

// Column c of a frame placed at frame column `column` is bit column + c.
Mask Place(Mask mask, int column) { return mask << (column + kShift); }
// The column of a placed bit.
int ColumnOf(Mask cells) { return std::countr_zero(cells) - kShift; }

// Cells in a mask of the Well's columns. A table, as std::popcount becomes a
// library call on processors without a population count instruction.
constexpr auto kCounts = [] {
  std::array<std::uint8_t, 1 << WellWidth> counts{};
  for (std::size_t m = 0; m < counts.size(); ++m)
    counts[m] = static_cast<std::uint8_t>(std::popcount(m));
  return counts;
}();
int Count(Mask mask) { return kCounts[(mask & kInside) >> (1 + kShift)]; }

// The Well as the planner rates it: the floor row occupied as the Well
// says, every row below it solid, and ColumnTop and RowFill of the rows.
struct Board {
  std::array<Mask, kBoardRows> rows{};
  std::array<int, WellWidth + 1> top{};  // ColumnTop
  // RowFill(r) at fill[r + kPad]; rows outside the Well never complete.
  static constexpr int kPad = 8;
  static constexpr int kNever = -100;
  std::array<int, WellHeight + 1 + 2 * kPad> fill = [] {
    std::array<int, WellHeight + 1 + 2 * kPad> none{};
    none.fill(kNever);
    return none;
  }();
  bool full = false;  // a row of the Well is full
  // Bit r + kPad for each Well row r that a frame dropped straight down
  // might complete: the row is not full, and its empty cells lie within
  // kFrameSize columns with none under an occupied cell.
  std::uint64_t shortRows = 0;
  std::array<Mask, WellHeight + 1> covered{};  // columns occupied on some row 1..r

  int& Fill(int r) { return fill[r + kPad]; }
  int Fill(int r) const { return fill[r + kPad]; }
  // Row r's bit of shortRows, with `above` the columns occupied above it.
  static std::uint64_t ShortRow(int r, Mask row, Mask above) {
    const Mask empty = kInside & ~row;
    const bool open =
        empty && !(empty & above) && (empty >> std::countr_zero(empty)) < (Mask{1} << kFrameSize);
    return open ? std::uint64_t{1} << (r + kPad) : 0;
  }

  void Measure() {
    top.fill(WellHeight);
    Mask seen = 0;
    full = false;
    for (int r = WellHeight; r >= 1; --r) {
      Fill(r) = Count(rows[r]);
      full = full || Fill(r) == WellWidth;
      seen |= rows[r];
    }
    // ColumnTop from the top down: the first occupied row of each column.
    Mask open = kInside;
    for (int r = 1; r <= WellHeight && (open & seen); ++r) {
      for (Mask hit = rows[r] & open; hit; hit &= hit - 1) top[ColumnOf(hit)] = r - 1;
      open &= ~rows[r];
    }
  }

  // shortRows and covered, for the look-ahead.
  void MeasureShortRows() {
    shortRows = 0;
    for (int r = 1; r <= WellHeight; ++r) {
      shortRows |= ShortRow(r, rows[r], covered[r - 1]);
      covered[r] = covered[r - 1] | rows[r];
    }
  }
};

Board BoardOf(const PlayContext& ctx) {
  Board board;
  for (int r = 1; r <= WellHeight + 1; ++r) {
    for (int c = 1; c <= WellWidth; ++c) {
      if (ctx.well.WellPiece[r][c] >= 0) board.rows[r] |= Place(1, c);
    }
  }
  board.rows[WellHeight + 2] = board.rows[WellHeight + 3] = ~Mask{0};
  return board;
}

// The weight of a halo cell: HaloBits b on Well row r counts
// (b * RowWeight(r)) div 8, for r = 1..WellHeight + 1 and b = 0..15.
using HaloWeights = std::array<std::array<int, 16>, WellHeight + 2>;

HaloWeights WeightsOf(const std::array<int, 22>& rowWeight) {
  HaloWeights weights{};
  for (int r = 1; r <= WellHeight + 1; ++r) {
    for (int b = 0; b < 16; ++b) weights[r][b] = b * rowWeight[r] / 8;
  }
  return weights;
}

// One frame of a piece as bit masks over its grid columns (bit j for grid
// column j), row by row: its cells, its halo cells and their HaloBits.
struct Shape {
  struct Row {
    int i;                             // grid row
    Mask cells;                        // filled cells
    int count;                         // how many
    Mask halo;                         // empty cells beside the piece
    Mask above;                        // those among them directly above a filled cell (HaloBits 4)
    Mask reach;                        // those a straight drop can find occupied
    std::array<std::uint8_t, 6> bits;  // HaloBits by grid column
  };
  int top = 0, bottom = 0, left = 0, right = 0;
  std::array<Row, 6> row{};  // grid rows top - 1 .. bottom + 1
  int rows = 0;
  // The lowest cell of each grid column that holds cells; past
  // columnCount, entries that never decide a resting row.
  struct Bottom {
    int j, bottom;
  };
  std::array<Bottom, kFrameSize> bottoms{};
  int columnCount = 0;
  Mask columns = 0;  // the grid columns that hold cells
  // The cells of grid rows top, top + 1, ...; past bottom, a count that
  // completes no row.
  std::array<int, kFrameSize> counts{};
  std::uint64_t rowSpan = 0;  // bits 0 .. bottom - top

  Shape() = default;
  Shape(const play::PieceDef& def, int frame)
      : top(def.topRow[frame]),
        bottom(def.bottomRow[frame]),
        left(def.leftColumn[frame]),
        right(def.rightColumn[frame]) {
    const auto& grid = def.grid[frame];
    for (int i = top - 1; i <= bottom + 1; ++i) {
      Row& out = row[rows++];
      out = {i, 0, 0, 0, 0, 0, {}};
      for (int j = left - 1; j <= right + 1; ++j) {
        const int v = grid[i][j];
        if (v > 0) {
          out.cells |= Mask{1} << j;
          ++out.count;
        } else if (v < 0) {
          out.halo |= Mask{1} << j;
          if (-v & 4) out.above |= Mask{1} << j;
          out.bits[j] = static_cast<std::uint8_t>(-v);
        }
      }
    }
    for (int j = 0; j < 6; ++j) {
      if (j >= left && j <= right && def.columnBottom[frame][j] >= 0) {
        bottoms[columnCount++] = {j, def.columnBottom[frame][j]};
        columns |= Mask{1} << j;
      }
    }
    for (int b = columnCount; b < kFrameSize; ++b) bottoms[b] = {bottoms[0].j, -2 * kBoardRows};
    for (int k = 0; k < kFrameSize; ++k) {
      counts[k] = top + k <= bottom ? At(top + k).count : -2 * WellWidth;
    }
    rowSpan = (std::uint64_t{1} << (bottom - top + 1)) - 1;
    // Dropped straight down, the frame has come through every cell of its
    // columns above its lowest cell in each: those cells are empty.
    for (int k = 0; k < rows; ++k) {
      Row& out = row[k];
      out.reach = out.halo;
      for (int b = 0; b < columnCount; ++b) {
        if (out.i < bottoms[b].bottom) out.reach &= ~(Mask{1} << bottoms[b].j);
      }
    }
  }

  // Grid row i's entry (top - 1 <= i <= bottom + 1).
  const Row& At(int i) const { return row[i - (top - 1)]; }
};

// The row a frame comes to rest on when dropped straight down at column.
int RestingRow(const Shape& shape, const Board& board, int column) {
  int rest = WellHeight + 1;
  for (int k = 0; k < kFrameSize; ++k) {
    rest = std::min(rest, board.top[column + shape.bottoms[k].j] - shape.bottoms[k].bottom);
  }
  return rest;
}

// Within the walls, above the floor and over empty cells; rows above the
// Well are not tested.
bool Fits(const Shape& shape, const Board& board, int row, int column) {
  if (column + shape.right > WellWidth || column + shape.left < 1 ||
      row + shape.bottom > WellHeight) {
    return false;
  }
  for (int i = shape.top; i <= shape.bottom; ++i) {
    if (row + i >= 1 && (Place(shape.At(i).cells, column) & board.rows[row + i])) return false;
  }
  return true;
}

// The weighted contacts and covered holes of a placement.
int HaloRating(const Shape& shape, const Board& board, const HaloWeights& weights, int row,
               int column) {
  int rating = 0;
  // shape.row[k] lies on Well row base + k; the halo counts on rows
  // 1..WellHeight + 1.
  const int base = row + shape.top - 1;
  const int from = std::max(0, 1 - base);
  const int to = std::min(shape.rows, WellHeight + 2 - base);
  for (int k = from; k < to; ++k) {
    const Shape::Row& sr = shape.row[k];
    const int r = base + k;
    const Mask occupied = board.rows[r];
    const auto& w = weights[r];
    // The weight of the halo cell in Well column c.
    const auto weight = [&](Mask cells) { return w[sr.bits[ColumnOf(cells) - column]]; };
    for (Mask m = Place(sr.halo, column) & kInside & occupied; m; m &= m - 1) {
      rating += weight(m);  // contacts
    }
    // Empty cells the piece covers: holes one or two cells deep.
    const Mask covered = Place(sr.above, column) & kInside & ~occupied;
    if (!covered) continue;
    const Mask below = board.rows[r + 1];
    for (Mask m = covered & below; m; m &= m - 1) rating -= weight(m);
    for (Mask m = covered & ~below & board.rows[r + 2]; m; m &= m - 1) rating -= weight(m) / 2;
  }
  return rating;
}

// The rows the placement completes, weighted by depth.
int CompletedRating(const Shape& shape, const Board& board, const std::array<int, 22>& rowWeight,
                    int row) {
  int rating = 0;
  // The rows beside the piece complete only a row that is full already.
  const int edge = board.full ? 0 : 1;
  for (int k = edge; k < shape.rows - edge; ++k) {
    const int r = row + shape.row[k].i;
    if (board.Fill(r) + shape.row[k].count == WellWidth) {
      rating += 8 * rowWeight[r];
    }
  }
  return rating;
}

// The same on a Well with no full row, where only the piece's own rows can
// complete; completeWeight[r + Board::kPad] is 8 RowWeight(r) in the Well
// and 0 outside it.
using CompleteWeights = std::array<int, WellHeight + 1 + 2 * Board::kPad>;

int CompletedRatingOfCells(const Shape& shape, const Board& board,
                           const CompleteWeights& completeWeight, int row) {
  int rating = 0;
  for (int k = 0; k < kFrameSize; ++k) {
    const int r = row + shape.top + k;
    rating += board.Fill(r) + shape.counts[k] == WellWidth ? completeWeight[r + Board::kPad] : 0;
  }
  return rating;
}

int Rating(const Shape& shape, const Board& board, const HaloWeights& weights,
           const std::array<int, 22>& rowWeight, int row, int column) {
  return HaloRating(shape, board, weights, row, column) +
         CompletedRating(shape, board, rowWeight, row);
}

// The search of one PlanPlacement call: the piece's frames, the next
// piece's, and the straight drops of the next piece on the Well as it is,
// which most look-aheads can reuse.
class Planner {
 public:
  Planner(const PlayContext& ctx, int piece, int next)
      : ctx_(ctx),
        rowWeight_(ctx.RowWeight),
        weights_(WeightsOf(ctx.RowWeight)),
        board_(BoardOf(ctx)),
        next_(next) {
    board_.Measure();
    shapeCount_ = AddShapes(piece, shapes_);
    if (next >= 0) nextCount_ = AddShapes(next, nextShapes_);
  }

  const Board& board() const { return board_; }
  std::span<const Shape> shapes() const { return {shapes_.data(), std::size_t(shapeCount_)}; }
  int Rate(const Shape& shape, int row, int column) const {
    return Rating(shape, board_, weights_, rowWeight_, row, column);
  }

  // Tries sliding the frame sideways at its resting row, one column at a
  // time in the direction step, while each column fits and beats the score
  // by more than the one point per column the slide costs.
  void TrySlides(const Shape& shape, int row, int column, int step, int& score, int& slide) const {
    const int limit = step < 0 ? -kSlideReach : WellWidth + kSlideReach;
    for (int s = column + step; step < 0 ? s >= limit : s <= limit; s += step) {
      if (!Fits(shape, board_, row, s)) return;
      const int v = Rate(shape, row, s) - std::abs(column - s);
      if (v <= score) return;
      score = v;
      slide = s;
    }
  }

  // The best straight-drop rating of the next piece once this placement is
  // put down and the rows it completes are cleared. Only a best above
  // `wanted` counts: a smaller result is some value no more than wanted.
  // Drops whose rating could not beat what is known are not rated.
  int LookAhead(const Shape& shape, int row, int column, int wanted) {
    if (dropCount_ < 0) RateDrops();
    Added added;
    if (AddCells(shape, row, column, added)) return LookAheadAfterClearing(added, wanted);
    // No row cleared: only the piece's cells change the Well, and with them
    // the fill of their rows and the tops of the columns they rise above.
    // The look-ahead puts them into board_ and takes them out again.
    const std::array<int, WellWidth + 1> tops = board_.top;
    const std::uint64_t shortRows = board_.shortRows;
    Mask raised = 0, addedColumns = 0;
    PutIn(added, raised, addedColumns);
    const DropSet redo = DropsToRateAgain(added, raised, addedColumns);
    const int best = RateAgain(board_, redo, BestOfKeptDrops(added, allDrops_ & ~redo), wanted,
                               deeperWeighsMore_);
    for (int r = added.first; r <= added.last; ++r) {
      board_.rows[r] &= ~added.In(r);
      board_.Fill(r) -= Count(added.In(r));
    }
    board_.top = tops;
    board_.shortRows = shortRows;
    return best;
  }

 private:
  // A straight drop of the next piece on the Well as it is: its resting row,
  // its contacts and holes, and the cells that rating read.
  struct Drop {
    static constexpr int kReads = 9;  // rows rest + top - 1 .. rest + bottom + 3
    int shape, column, rest;
    int score;         // contacts, holes and completed rows
    Mask columns;      // the Well columns of its cells
    Mask readColumns;  // the Well columns of the cells its rating reads
    int firstRead;
    std::array<Mask, kReads> reads;
    int bound;                  // Bound at its resting row
    std::uint64_t rowsReached;  // Board::shortRows bits of the rows down to its lowest cell
  };
  // A set of drops, bit d for drops_[d].
  using DropSet = std::uint64_t;
  static constexpr int kMostDrops = 4 * WellWidth;  // a frame drops at WellWidth columns at most
  static_assert(kMostDrops < 64);

  // The cells a placement adds to the Well, in its rows first..last.
  struct Added {
    int first = 0, last = 0;
    std::array<Mask, kFrameSize> cells{};
    Mask In(int r) const { return cells[r - first]; }
  };

  // The piece's cells in the Well; whether a row is full with them (or was
  // already: a full row left in the Well goes in every look-ahead).
  bool AddCells(const Shape& shape, int row, int column, Added& added) const {
    added.first = std::max(1, row + shape.top);
    added.last = row + shape.bottom;
    bool cleared = board_.full;
    for (int r = added.first; r <= added.last; ++r) {
      const Mask cells = Place(shape.At(r - row).cells, column) & ~board_.rows[r];
      added.cells[r - added.first] = cells;
      cleared = cleared || ((board_.rows[r] | cells) & kInside) == kInside;
    }
    return cleared;
  }

  // The look-ahead on a copy of the Well with the full rows removed.
  int LookAheadAfterClearing(const Added& added, int wanted) {
    Board after = board_;
    for (int r = added.first; r <= added.last; ++r) after.rows[r] |= added.In(r);
    RemoveFullRows(after);
    after.Measure();
    after.MeasureShortRows();
    return RateAgain(after, allDrops_, kNoScore, wanted, false);
  }

  // Puts the cells into board_: the rows, their fill, which are short, and
  // the tops of the columns (`raised`) the cells rise above. The piece's
  // rows are short as they now are. A row below keeps its bit: covering
  // its empty cells, the piece can only make it one that no drop
  // completes, and a bit too many costs no more than a check.
  void PutIn(const Added& added, Mask& raised, Mask& addedColumns) {
    for (int r = added.first; r <= added.last; ++r) {
      const Mask cells = added.In(r);
      board_.rows[r] |= cells;
      board_.Fill(r) += Count(cells);
      board_.shortRows &= ~(std::uint64_t{1} << (r + Board::kPad));
      board_.shortRows |= Board::ShortRow(r, board_.rows[r], board_.covered[r - 1] | addedColumns);
      addedColumns |= cells;
      for (Mask hit = cells; hit; hit &= hit - 1) {
        const int c = ColumnOf(hit);
        if (r - 1 < board_.top[c]) {
          board_.top[c] = r - 1;
          raised |= Place(1, c);
        }
      }
    }
  }

  // A drop over a raised column rests elsewhere; one that reads an added
  // cell rates otherwise. Every other drop keeps its contacts and holes.
  DropSet DropsToRateAgain(const Added& added, Mask raised, Mask addedColumns) const {
    DropSet redo = 0, reading = 0;
    for (Mask m = raised; m; m &= m - 1) redo |= cellDrops_[std::countr_zero(m)];
    for (Mask m = addedColumns; m; m &= m - 1) reading |= readDrops_[std::countr_zero(m)];
    for (DropSet s = reading & ~redo; s; s &= s - 1) {
      const int d = std::countr_zero(s);
      const Drop& drop = drops_[d];
      const int lo = std::max(added.first, drop.firstRead);
      const int hi = std::min(added.last, drop.firstRead + Drop::kReads - 1);
      for (int r = lo; r <= hi; ++r) {
        if (drop.reads[r - drop.firstRead] & added.In(r)) {
          redo |= DropSet{1} << d;
          break;
        }
      }
    }
    return redo;
  }

  // The best of the drops whose rating stands: a drop completes a row more
  // only where the piece's cells leave the row short by as many cells as
  // the drop puts there. The drops are in order of their scores: the first
  // of the others is their best.
  int BestOfKeptDrops(const Added& added, DropSet kept) const {
    DropSet completing = 0;
    for (int r = added.first; r <= added.last; ++r) {
      const int missing = WellWidth - board_.Fill(r);
      if (added.In(r) && missing <= kFrameSize) completing |= fillers_[r][missing];
    }
    completing &= kept;
    int best = kNoScore;
    if (const DropSet plain = kept & ~completing) best = drops_[std::countr_zero(plain)].score;
    for (DropSet s = completing; s; s &= s - 1) {
      const Drop& drop = drops_[std::countr_zero(s)];
      const Shape& next = nextShapes_[drop.shape];
      int score = drop.score;
      const int top = std::max(added.first, drop.rest + next.top);
      const int bottom = std::min(added.last, drop.rest + next.bottom);
      for (int r = top; r <= bottom; ++r) {
        if (added.In(r) && board_.Fill(r) + next.At(r - drop.rest).count == WellWidth) {
          score += 8 * rowWeight_[r];
        }
      }
      best = std::max(best, score);
    }
    return best;
  }

  // The best of `best` and the ratings of the drops in `redo` on `after`,
  // a Well with no full row, where only what beats `wanted` counts.
  // `notLower`: no drop rests lower on `after` than on the Well as it is,
  // and a bound grows with the resting row.
  int RateAgain(const Board& after, DropSet redo, int best, int wanted, bool notLower) {
    for (DropSet s = redo; s; s &= s - 1) {
      const Drop& drop = drops_[std::countr_zero(s)];
      // A drop that can complete no row is worth its bound at most, and
      // resting no lower its bound is no more than it was.
      if (notLower && !(after.shortRows & drop.rowsReached) &&
          drop.bound <= std::max(best, wanted)) {
        continue;
      }
      const Shape& next = nextShapes_[drop.shape];
      const int rest = RestingRow(next, after, drop.column);
      // Most drops reach no row they could complete.
      const bool reachesShortRow =
          (after.shortRows >> (rest + next.top + Board::kPad)) & next.rowSpan;
      const int completed =
          reachesShortRow ? CompletedRatingOfCells(next, after, completeWeight_, rest) : 0;
      if (Bound(drop.shape, rest) + completed <= std::max(best, wanted)) continue;
      best = std::max(best, HaloRating(next, after, weights_, rest, drop.column) + completed);
    }
    return best;
  }

  int AddShapes(int piece, std::array<Shape, 4>& out) const {
    const play::PieceDef& def = ctx_.catalogue.PieceCatalogue[piece];
    for (int f = 0; f < def.rotations; ++f) out[f] = Shape(def, f);
    return def.rotations;
  }

  // The most a frame of the next piece dropped straight down can gain from
  // its halo when it rests on row `rest`: every halo cell it may find
  // occupied counted at its full weight (the others can only cost, unless
  // a weight is negative). Worked out when first asked for.
  int Bound(int frame, int rest) {
    int& bound = bounds_[frame][rest - kLowestRest];
    if (bound >= 0) return bound;
    const Shape& shape = nextShapes_[frame];
    bound = 0;
    for (int k = 0; k < shape.rows; ++k) {
      const Shape::Row& sr = shape.row[k];
      const int r = rest + sr.i;
      if (r < 1 || r > WellHeight + 1) continue;
      for (Mask m = sr.halo; m; m &= m - 1) {
        const int w = weights_[r][sr.bits[std::countr_zero(m)]];
        bound += (sr.reach & m & -m) ? std::abs(w) : std::max(0, -w);
      }
    }
    return bound;
  }

  void RateDrops() {
    board_.MeasureShortRows();
    completeWeight_ = {};
    for (int r = 1; r <= WellHeight; ++r) completeWeight_[r + Board::kPad] = 8 * rowWeight_[r];
    deeperWeighsMore_ = rowWeight_[1] >= 0;
    for (int r = 2; r <= WellHeight + 1; ++r) {
      deeperWeighsMore_ = deeperWeighsMore_ && rowWeight_[r] >= rowWeight_[r - 1];
    }
    cellDrops_ = {};
    readDrops_ = {};
    fillers_ = {};
    for (auto& frame : bounds_) frame.fill(-1);
    dropCount_ = 0;
    for (int f = 0; f < nextCount_; ++f) {
      const Shape& shape = nextShapes_[f];
      for (int col = ctx_.LeftmostColumn[next_][f]; col <= ctx_.RightmostColumn[next_][f]; ++col) {
        Drop& drop = drops_[dropCount_++];
        drop = Drop{};
        drop.shape = f;
        drop.column = col;
        drop.rest = RestingRow(shape, board_, col);
        drop.columns = Place(shape.columns, col);
        drop.score = Rating(shape, board_, weights_, rowWeight_, drop.rest, col);
        drop.firstRead = drop.rest + shape.top - 1;
        for (int k = 0; k < shape.rows; ++k) {
          const Mask above = Place(shape.row[k].above, col) & kInside;
          drop.reads[k] |= Place(shape.row[k].halo, col) & kInside;
          drop.reads[k + 1] |= above;
          drop.reads[k + 2] |= above;
        }
        for (const Mask read : drop.reads) drop.readColumns |= read;
      }
    }
    std::sort(drops_.begin(), drops_.begin() + dropCount_,
              [](const Drop& a, const Drop& b) { return a.score > b.score; });
    allDrops_ = (DropSet{1} << dropCount_) - 1;
    for (int d = 0; d < dropCount_; ++d) {
      Drop& drop = drops_[d];
      const Shape& shape = nextShapes_[drop.shape];
      drop.bound = Bound(drop.shape, drop.rest);
      drop.rowsReached = (std::uint64_t{2} << (drop.rest + shape.bottom + Board::kPad)) - 1;
      const DropSet bit = DropSet{1} << d;
      for (Mask m = drop.columns; m; m &= m - 1) cellDrops_[std::countr_zero(m)] |= bit;
      for (Mask m = drop.readColumns; m; m &= m - 1) readDrops_[std::countr_zero(m)] |= bit;
      for (int i = shape.top; i <= shape.bottom; ++i) {
        const int r = drop.rest + i;
        if (r >= 1 && r <= WellHeight) fillers_[r][shape.At(i).count] |= bit;
      }
    }
  }

  // The full rows go, the rows above each move down and empty rows come in
  // at the top.
  static void RemoveFullRows(Board& board) {
    int to = WellHeight;
    for (int r = WellHeight; r >= 1; --r) {
      if ((board.rows[r] & kInside) != kInside) board.rows[to--] = board.rows[r];
    }
    while (to >= 1) board.rows[to--] = 0;
  }

  const PlayContext& ctx_;
  const std::array<int, 22>& rowWeight_;
  HaloWeights weights_;
  Board board_;
  std::array<Shape, 4> shapes_, nextShapes_;
  int shapeCount_ = 0, nextCount_ = 0;
  int next_ = -1;
  // From here on, what the first look-ahead sets up (dropCount_ -1 until
  // then), and board_.shortRows with it.
  CompleteWeights completeWeight_;
  bool deeperWeighsMore_ = false;  // RowWeight never falls nor goes below 0 going down
  // The next piece's drops on the Well as it is, best score first.
  std::array<Drop, kMostDrops> drops_;
  int dropCount_ = -1;
  DropSet allDrops_ = 0;
  // The drops with a cell in, and the drops that read a cell of, the Well
  // column of each bit; the drops with n cells in Well row r.
  std::array<DropSet, 32> cellDrops_, readDrops_;
  std::array<std::array<DropSet, kFrameSize + 1>, WellHeight + 1> fillers_;
  // Resting rows run from kLowestRest (a frame whose lowest cell reaches
  // only row 0) to WellHeight + 1; -1 for a bound not yet worked out.
  static constexpr int kLowestRest = -6;
  std::array<std::array<int, WellHeight + 2 - kLowestRest>, 4> bounds_;
};

}  // namespace

void MeasureWell(PlayContext& ctx) {
  play::WellState& well = ctx.well;
  for (int c = 1; c <= WellWidth; ++c) {
    int top = 0;
    while (top < WellHeight && well.WellPiece[top + 1][c] < 0) ++top;
    well.ColumnTop[c] = top;
  }
  for (int r = 1; r <= WellHeight; ++r) {
    int fill = 0;
    for (int c = 1; c <= WellWidth; ++c) fill += well.WellPiece[r][c] >= 0 ? 1 : 0;
    well.RowFill[r] = fill;
  }
}

void FillColumnLimits(PlayContext& ctx) {
  for (int p = 0; p < play::PieceCount; ++p) {
    const play::PieceDef& def = ctx.catalogue.PieceCatalogue[p];
    for (int f = 0; f < 4; ++f) {
      ctx.LeftmostColumn[p][f] = 1 - def.leftColumn[f];
      ctx.RightmostColumn[p][f] = WellWidth - def.rightColumn[f];
    }
  }
}

int RatePlacement(PlayContext& ctx, int piece, int frame, int row, int column) {
  Board board = BoardOf(ctx);
  for (int r = 1; r <= WellHeight; ++r) {
    board.Fill(r) = ctx.well.RowFill[r];
    board.full = board.full || board.Fill(r) == WellWidth;
  }
  const Shape shape(ctx.catalogue.PieceCatalogue[piece], frame);
  return Rating(shape, board, WeightsOf(ctx.RowWeight), ctx.RowWeight, row, column);
}

play::Placement PlanPlacement(PlayContext& ctx, int piece, int next, int column) {
  Planner planner(ctx, piece, next);
  // ColumnTop and RowFill as MeasureWell gives them, from the planner's rows.
  for (int c = 1; c <= WellWidth; ++c) ctx.well.ColumnTop[c] = planner.board().top[c];
  for (int r = 1; r <= WellHeight; ++r) ctx.well.RowFill[r] = planner.board().Fill(r);
  // Every candidate's own rating (with its slides) and whether the clock
  // leaves time to look ahead from it, in the order of the search: frames,
  // then columns from left to right.
  struct Candidate {
    int frame, column, rest, slide, score;
    bool ahead;
  };
  std::array<Candidate, 4 * (WellWidth + 1)> candidates;
  int count = 0;
  const std::span<const Shape> shapes = planner.shapes();
  for (int f = 0; f < static_cast<int>(shapes.size()); ++f) {
    const Shape& shape = shapes[f];
    for (int col = ctx.LeftmostColumn[piece][f]; col <= ctx.RightmostColumn[piece][f]; ++col) {
      Candidate& c = candidates[count++];
      c = {f, col, RestingRow(shape, planner.board(), col), col, 0, false};
      c.score = planner.Rate(shape, c.rest, col);
      if (next >= 0) {
        planner.TrySlides(shape, c.rest, col, -1, c.score, c.slide);
        planner.TrySlides(shape, c.rest, col, +1, c.score, c.slide);
        c.ahead = ctx.platform.Clock() < ctx.demo.deadline;
      }
    }
  }
  // The best total, the first in search order on equal totals. Candidates
  // are looked at best rating first, so that the look-ahead of most others
  // stops as soon as it is clear they cannot win (an insertion sort, for a
  // few dozen candidates).
  std::array<int, candidates.size()> order;
  for (int k = 0; k < count; ++k) {
    int at = k;
    for (; at > 0 && candidates[order[at - 1]].score < candidates[k].score; --at) {
      order[at] = order[at - 1];
    }
    order[at] = k;
  }
  int bestIndex = -1;
  play::Placement best{0, column, column, kNoScore};
  for (int k = 0; k < count; ++k) {
    const int index = order[k];
    const Candidate& c = candidates[index];
    int total = 0;
    if (next >= 0) {
      // The total must come above `wanted` to take the lead (reach it, for
      // a candidate found earlier in search order than the leader).
      const int wanted = best.score - c.score - (index < bestIndex ? 1 : 0);
      // Past the deadline the placement's own rating stands in for the
      // next piece's.
      total = c.ahead ? planner.LookAhead(shapes[c.frame], c.rest, c.slide, wanted) : c.score;
    }
    const int score = c.score + total;
    if (score > best.score || (score == best.score && index < bestIndex)) {
      best = {c.frame, c.column, c.slide, score};
      bestIndex = index;
    }
  }
  return best;
}

}  // namespace zantil
