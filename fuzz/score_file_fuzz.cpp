// The score file: any bytes load, every score a whole number of at most
// eight digits; what loaded saves to exactly the file's 294 bytes and loads
// back to the same tables, with nothing damaged.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "scores/score_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zantil;
  // The first byte picks today: the file's own date, or another day.
  const char* today = size > 0 && data[0] % 2 ? "03-14-2024" : "12-18-2026";
  const ScoreTableSet loaded = DecodeScoreFile(std::span(data, size), today);
  for (const auto& table : loaded) {
    for (int i = 1; i <= TableSize; ++i) {
      const float score = table[i].score;
      if (!(score >= 0 && score <= HighestScore) || std::floor(score) != score) std::abort();
    }
  }
  const auto saved = EncodeScoreFile(loaded, today);
  if (saved.size() != ScoreFileBytes) std::abort();
  std::vector<int> damaged;
  const ScoreTableSet again = DecodeScoreFile(saved, today, &damaged);
  if (!damaged.empty() || !(again == loaded)) std::abort();
  return 0;
}
