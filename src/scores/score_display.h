// The score tables on screen and the initials entry.
#pragma once

#include <array>
#include <optional>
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
  // The file is there but the last reading could not read it: no save
  // replaces it until a reading can.
  bool Unreadable = false;
  // What each player filed into each table ([t][p]) in their latest entry,
  // and in which order, so that its row is found again after a reading.
  std::array<std::array<std::optional<ScoreEntry>, 3>, 2> Filed{};
  std::array<std::array<int, 3>, 2> FiledOrder{};
  int Filings = 0;
  // The initials being edited now, and whose they are (0: nobody's).
  std::string Editing;
  int EditingPlayer = 0;
  // The last player whose initials entry of the game that runs now has
  // ended (0 before the first): a close files the scores of the others.
  int EntriesDone = 0;
  // The last problem reported about the file, so that a damaged file read on
  // every pass of the title page is reported once.
  std::string LastReport;
};
}  // namespace scores

void ShowBestScores(ScoresContext& ctx, int pageMask);
void EnterInitials(ScoresContext& ctx);
// The program is closing after a game ended, before every player's
// initials entry has run to its end: files the qualifying scores of the
// players after EntriesDone (with the initials being edited, else the
// player's last, else blanks) and saves.
void FileScoresAtClose(ScoresContext& ctx);

}  // namespace zantil
