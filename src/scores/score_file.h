// The score file and its two tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "scores/score_types.h"

namespace zantil {
struct ScoresContext;

// 21 records of 14 bytes: both tables, then the date of the last writing.
inline constexpr std::size_t ScoreFileBytes = 294;
// The widest score the tables' columns show in full: eight digits (the
// largest single-precision value below 100,000,000).
inline constexpr float HighestScore = 99999992.0f;

// The tables a score file's bytes give on `today` (MM-DD-YYYY): defaults for
// absent records and for today's table when the file's date is another day;
// defaults also for damaged records, whose numbers go into `damaged`.
ScoreTableSet DecodeScoreFile(std::span<const std::uint8_t> bytes, std::string_view today,
                              std::vector<int>* damaged = nullptr);
// The 294 bytes of a file holding the tables, written on `today`.
std::vector<std::uint8_t> EncodeScoreFile(const ScoreTableSet& tables, std::string_view today);

void LoadScoreTables(ScoresContext& ctx);

// After an initials entry the file is always written; at shutdown only when
// entries filed earlier are still missing from it.
enum class SaveOccasion { Entry, Shutdown };
// Under the lock beside the file: reads the file again, merges the entries
// filed since the last reading into it and writes it whole. A failure is
// reported and shown; the entries stay in memory for the next save.
void SaveScoreTables(ScoresContext& ctx, SaveOccasion occasion = SaveOccasion::Entry);

// Puts an entry into table t (0 ALL-TIME BEST, 1 TODAY'S BEST) if it
// qualifies; returns its entry number 1..10, or -1.
int InsertScore(ScoresContext& ctx, int table, float score, std::string_view initials);
bool Qualifies(const ScoresContext& ctx, float score);

}  // namespace zantil
