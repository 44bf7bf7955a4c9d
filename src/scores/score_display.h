// The score tables on screen and the initials entry.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "scores/score_types.h"

namespace zantil {
struct ScoresContext;

namespace scores {
// An entry filed into the tables in memory that the file does not hold yet,
// with the day it was filed on.
struct AddedEntry {
  int table = 0;
  ScoreEntry entry;
  std::string date;
};

struct EntryState {
  std::array<std::string, 3> LastInitials{};  // [1] BLUE, [2] RED

  // What the score file code knows about the tables in memory.
  // The tables as the file last gave them, and the date they belong to;
  // empty until they have been set up once.
  ScoreTableSet FileTables;
  std::string TablesDate;
  // The entries filed that the file does not hold yet, in the order filed.
  // A save merges them into the file as it is then and, once written, drops
  // them; a reading keeps them, so a failed save loses nothing.
  std::vector<AddedEntry> Added;
  // The last problem reported about the file, so that a damaged file read on
  // every pass of the title page is reported once.
  std::string LastReport;
};
}  // namespace scores

void ShowBestScores(ScoresContext& ctx, int pageMask);
void EnterInitials(ScoresContext& ctx);

}  // namespace zantil
