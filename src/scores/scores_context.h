// The score tables' part of the world: the two tables, their file and the
// rows of the latest entries.
#pragma once

#include <array>
#include <string>

#include "play/play_context.h"
#include "scores/score_display.h"
#include "scores/score_types.h"

namespace zantil {

struct ScoresContext : virtual PlayContext {
  explicit ScoresContext(platform::Platform& p) : PlayContext(p) {}

  std::string ScoreFileName = "ZANTIL.SCO";
  // ScoreTables[t][e]: t 0 ALL-TIME BEST, 1 TODAY'S BEST; e 1..TableSize.
  ScoreTableSet ScoreTables{};
  std::array<int, 11> RowColours{0, 15, 11, 10, 14, 6, 12, 13, 9, 11, 10};
  std::array<std::array<int, 3>, 2> EntryRow{{{-1, -1, -1}, {-1, -1, -1}}};
  scores::EntryState entry;
};

}  // namespace zantil
