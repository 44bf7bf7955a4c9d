// The score tables on screen and the initials entry.
#pragma once

#include <array>
#include <string>

namespace zantil {
struct ScoresContext;

namespace scores {
struct EntryState {
  std::array<std::string, 3> LastInitials{};  // [1] BLUE, [2] RED

  // What the score file code knows about the tables in memory.
  // The date the tables belong to; empty until they have been set up once.
  std::string TablesDate;
  // The last writing failed, so the tables in memory are newer than the file
  // and a reading keeps them instead of the file's contents.
  bool Unsaved = false;
  // The last problem reported about the file, so that a damaged file read on
  // every pass of the title page is reported once.
  std::string LastReport;
};
}  // namespace scores

void ShowBestScores(ScoresContext& ctx, int pageMask);
void EnterInitials(ScoresContext& ctx);

}  // namespace zantil
