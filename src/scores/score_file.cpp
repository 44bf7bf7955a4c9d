#include "scores/score_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/keyscript.h"
#include "platform/record_file.h"
#include "scores/scores_context.h"

namespace zantil {
namespace {

constexpr int kRecordLength = 14;
constexpr int kInitialsWidth = 3;
constexpr int kDateRecord = 2 * TableSize + 1;
constexpr int kDateWidth = 10;

using Table = std::array<ScoreEntry, TableSize + 1>;

ScoreEntry DefaultEntry(int table, int entry) {
  const float top = table == 0 ? 10000.0f : 1000.0f;
  return {"QZX", top - static_cast<float>(entry - 1) * top / 10.0f};
}

void SetDefaults(ScoreTableSet& tables, int table) {
  for (int i = 1; i <= TableSize; ++i) tables[table][i] = DefaultEntry(table, i);
}

bool PrintableInitials(std::span<const std::uint8_t> field) {
  return std::all_of(field.begin(), field.end(),
                     [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

// Scores are whole numbers of points that the columns show in full.
bool PlausibleScore(float score) {
  return std::isfinite(score) && score >= 0.0f && score <= HighestScore &&
         std::floor(score) == score;
}

// Files an entry as the game does: above the first entry it is not below,
// so that of equal scores the newer stands higher.
int Insert(Table& entries, float score, std::string_view initials) {
  for (int i = 1; i <= TableSize; ++i) {
    if (score < entries[i].score) continue;
    for (int j = TableSize; j > i; --j) entries[j] = entries[j - 1];
    entries[i] = {std::string(initials), score};
    return i;
  }
  return -1;
}

// The file's tables with this instance's new entries filed into them. An
// entry of today's table filed on another day has gone with that day.
ScoreTableSet Merge(ScoreTableSet tables, const std::vector<scores::AddedEntry>& added,
                    const std::string& today) {
  for (const auto& a : added) {
    if (a.table == 1 && a.date != today) continue;
    Insert(tables[a.table], a.entry.score, a.entry.initials);
  }
  return tables;
}

// Reports a problem with the score file once, not on every reading.
void Report(ScoresContext& ctx, const std::string& message) {
  if (message == ctx.entry.LastReport) return;
  ctx.entry.LastReport = message;
  std::cerr << "zantil: " << message << "\n";
}

// Finds the rows where the players' latest entries stand now, after a
// reading or a save merged other instances' entries into the tables. Of
// equal entries the one filed later stands higher, so the latest filed
// takes the first match.
void PlaceFiledEntries(ScoresContext& ctx) {
  auto& entry = ctx.entry;
  for (int t = 0; t <= 1; ++t) {
    std::array<int, 3> players{0, 1, 2};
    std::sort(players.begin() + 1, players.end(), [&](int a, int b) {
      return entry.FiledOrder[t][a] > entry.FiledOrder[t][b];
    });
    std::array<bool, TableSize + 1> taken{};
    for (int k = 1; k <= 2; ++k) {
      const int p = players[k];
      if (!entry.Filed[t][p]) continue;
      int row = -1;
      for (int i = 1; i <= TableSize && row < 0; ++i)
        if (!taken[i] && ctx.ScoreTables[t][i] == *entry.Filed[t][p]) row = i;
      if (row > 0) taken[row] = true;
      ctx.EntryRow[t][p] = row;
    }
  }
}

std::string UnreadableReason(const std::string& reason) {
  return "it cannot be read (" + reason + ")";
}

// Reads the file into FileTables; when it cannot be read, the tables it
// gave last stand in for it (today's table starting over on a new day).
// The reason when the file is there but cannot be read, else empty.
std::string ReadFile(ScoresContext& ctx, bool create) {
  const std::string today = ctx.platform.Date();
  const auto path = ctx.platform.DataPath(ctx.ScoreFileName);
  const std::string shown = platform::ShownPath(path);
  auto& entry = ctx.entry;
  const bool wasUnreadable = entry.Unreadable;
  std::vector<std::uint8_t> bytes;
  std::string reason;
  const auto outcome = platform::ReadRecordFile(path, ScoreFileBytes, create, bytes, &reason);
  entry.Unreadable = outcome == platform::ReadOutcome::CannotRead;
  if (outcome == platform::ReadOutcome::CannotRead ||
      outcome == platform::ReadOutcome::CannotCreate) {
    if (entry.Unreadable) {
      // Said once while it stays unreadable, and shown in the status line.
      if (!wasUnreadable)
        Report(ctx, "cannot read " + shown + ": " + reason +
                        "; the high scores in memory are used, and none is saved while it "
                        "cannot be read");
      ctx.platform.NoteSave(path, UnreadableReason(reason));
    } else {
      Report(ctx, "cannot create " + shown + ": " + reason + "; the high scores in memory are used");
    }
    if (entry.TablesDate.empty()) {
      SetDefaults(entry.FileTables, 0);
      SetDefaults(entry.FileTables, 1);
    } else if (entry.TablesDate != today) {
      SetDefaults(entry.FileTables, 1);
    }
    entry.TablesDate = today;
    return entry.Unreadable ? reason : "";
  }
  // Readable again, with nothing waiting to be saved: nothing is lost.
  if (wasUnreadable && entry.Added.empty()) ctx.platform.NoteSave(path, "");
  std::vector<int> damaged;
  entry.FileTables = DecodeScoreFile(bytes, today, &damaged);
  entry.TablesDate = today;
  if (damaged.empty()) {
    entry.LastReport.clear();
    return "";
  }
  std::string list;
  for (int n : damaged) list += (list.empty() ? "" : ", ") + std::to_string(n);
  Report(ctx, shown + " is damaged (record" + (damaged.size() > 1 ? "s " : " ") + list +
                  "); default entries stand in their place");
  return "";
}

}  // namespace

ScoreTableSet DecodeScoreFile(std::span<const std::uint8_t> bytes, std::string_view today,
                              std::vector<int>* damaged) {
  ScoreTableSet tables;
  for (int t = 0; t <= 1; ++t) {
    for (int i = 1; i <= TableSize; ++i) {
      const int n = TableSize * t + i;
      const auto record = platform::GetRecord(bytes, n, kRecordLength);
      const auto initials = std::span(record).first<kInitialsWidth>();
      const float score = platform::GetReal(std::span(record).subspan<kInitialsWidth, 4>());
      const bool absent =
          std::all_of(initials.begin(), initials.end(), [](std::uint8_t c) { return c == 0; });
      const auto end = static_cast<std::size_t>(n) * kRecordLength;
      const bool cut = bytes.size() < end && bytes.size() > end - kRecordLength;
      ScoreEntry& entry = tables[t][i];
      if (absent && !cut) {
        entry = DefaultEntry(t, i);
      } else if (cut || !PrintableInitials(initials) || !PlausibleScore(score)) {
        if (damaged) damaged->push_back(n);
        entry = DefaultEntry(t, i);
      } else {
        entry = {std::string(initials.begin(), initials.end()), score};
      }
    }
  }
  const auto dateRecord = platform::GetRecord(bytes, kDateRecord, kRecordLength);
  const std::string stored(dateRecord.begin() + kInitialsWidth,
                           dateRecord.begin() + kInitialsWidth + kDateWidth);
  if (stored != today) SetDefaults(tables, 1);
  return tables;
}

std::vector<std::uint8_t> EncodeScoreFile(const ScoreTableSet& tables, std::string_view today) {
  std::vector<std::uint8_t> bytes(ScoreFileBytes);
  const auto record = [&](int n) {
    return std::span(bytes).subspan(static_cast<std::size_t>(n - 1) * kRecordLength, kRecordLength);
  };
  for (int t = 0; t <= 1; ++t) {
    for (int i = 1; i <= TableSize; ++i) {
      const ScoreEntry& entry = tables[t][i];
      const auto r = record(TableSize * t + i);
      platform::SetField(r.first<kInitialsWidth>(), entry.initials);
      platform::SetField(r.subspan<kInitialsWidth>(), "");
      platform::PutReal(r.subspan<kInitialsWidth, 4>(), entry.score);
    }
  }
  const auto date = record(kDateRecord);
  platform::SetField(date.first<kInitialsWidth>(), "");
  platform::SetField(date.subspan<kInitialsWidth>(), today);
  return bytes;
}

void LoadScoreTables(ScoresContext& ctx) {
  ReadFile(ctx, true);
  // The file's tables, with the entries it does not hold yet (those whose
  // saving failed) filed in again.
  ctx.ScoreTables = Merge(ctx.entry.FileTables, ctx.entry.Added, ctx.entry.TablesDate);
  PlaceFiledEntries(ctx);
}

void SaveScoreTables(ScoresContext& ctx, SaveOccasion occasion) {
  auto& entry = ctx.entry;
  // A shutdown with nothing new leaves the file as another instance may
  // have left it.
  if (occasion == SaveOccasion::Shutdown && entry.Added.empty()) return;
  const auto path = ctx.platform.DataPath(ctx.ScoreFileName);
  std::string reason;
  ctx.platform.BeginSharedSave(path);
  platform::FileLock lock;
  bool written = lock.Acquire(ctx.platform.DataPath(platform::kDataLockName), &reason);
  if (written) {
    platform::RemoveLeftoverTemporaries(path);
    // Under the lock, the file as the other instances have left it; one
    // that cannot be read is never replaced.
    const std::string unreadable = ReadFile(ctx, false);
    ctx.ScoreTables = Merge(entry.FileTables, entry.Added, entry.TablesDate);
    if (!unreadable.empty()) {
      written = false;
      reason = UnreadableReason(unreadable);
    } else {
      written = ctx.platform.SaveFile(path, EncodeScoreFile(ctx.ScoreTables, entry.TablesDate),
                                      &reason);
    }
  }
  lock.Release();
  ctx.platform.EndSharedSave(path);
  PlaceFiledEntries(ctx);
  ctx.platform.NoteSave(path, written ? "" : reason);
  if (!written) {
    // (An unreadable file has been reported by the reading.)
    if (!entry.Unreadable)
      Report(ctx, "cannot write " + platform::ShownPath(path) + ": " + reason +
                      "; the high scores stay in memory but are not saved");
    return;
  }
  entry.FileTables = ctx.ScoreTables;
  entry.Added.clear();
  entry.LastReport.clear();
}

int InsertScore(ScoresContext& ctx, int table, float score, std::string_view initials) {
  // A larger score would not fit the tables' columns.
  score = std::min(score, HighestScore);
  const int position = Insert(ctx.ScoreTables[table], score, initials);
  if (position > 0)
    ctx.entry.Added.push_back(
        {table, ctx.ScoreTables[table][position], std::string(ctx.platform.Date())});
  return position;
}

bool Qualifies(const ScoresContext& ctx, float score) {
  return score >= ctx.ScoreTables[0][TableSize].score ||
         score >= ctx.ScoreTables[1][TableSize].score;
}

}  // namespace zantil
