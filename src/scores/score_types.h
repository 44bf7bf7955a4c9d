// The two high-score tables, as the score file and the screens share them.
#pragma once

#include <array>
#include <string>

namespace zantil {

inline constexpr int TableSize = 10;

struct ScoreEntry {
  std::string initials = "QZX";
  float score = 100;
  bool operator==(const ScoreEntry&) const = default;
};

// [t][e]: t 0 ALL-TIME BEST, 1 TODAY'S BEST; e 1..TableSize (0 unused).
using ScoreTableSet = std::array<std::array<ScoreEntry, TableSize + 1>, 2>;

}  // namespace zantil
