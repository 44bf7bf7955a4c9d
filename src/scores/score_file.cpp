#include "scores/score_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "scores/scores_context.h"

namespace zantil {
namespace {

constexpr int kRecordLength = 14;
constexpr int kInitialsWidth = 3;
constexpr int kDateRecord = 2 * TableSize + 1;
constexpr std::uintmax_t kFileBytes = kDateRecord * kRecordLength;  // 294
// Above anything a game can score, and still short enough (nine big digits)
// to stand in its column; a larger value in the file is garbage.
constexpr float kHighestScore = 999999999.0f;

ScoreEntry DefaultEntry(int table, int entry) {
  const float top = table == 0 ? 10000.0f : 1000.0f;
  return {"QZX", top - static_cast<float>(entry - 1) * top / 10.0f};
}

void SetDefaults(ScoresContext& ctx, int table) {
  for (int i = 1; i <= TableSize; ++i) ctx.ScoreTables[table][i] = DefaultEntry(table, i);
}

// Reports a problem with the score file once, not on every reading.
void Report(ScoresContext& ctx, const std::string& message) {
  if (message == ctx.entry.LastReport) return;
  ctx.entry.LastReport = message;
  std::cerr << "zantil: " << message << "\n";
}

// The tables in memory stand in for the file: set up once, and today's
// table starts over when the date has changed since they were read.
void KeepTables(ScoresContext& ctx, const std::string& today) {
  if (ctx.entry.TablesDate.empty()) {
    SetDefaults(ctx, 0);
    SetDefaults(ctx, 1);
  } else if (ctx.entry.TablesDate != today) {
    SetDefaults(ctx, 1);
  }
  ctx.entry.TablesDate = today;
}

bool PrintableInitials(std::span<const std::uint8_t> field) {
  return std::all_of(field.begin(), field.end(),
                     [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

bool PlausibleScore(float score) {
  return std::isfinite(score) && score >= 0.0f && score <= kHighestScore;
}

}  // namespace

void LoadScoreTables(ScoresContext& ctx) {
  const std::string today = ctx.platform.Date();
  // After a failed writing the file is older than the tables in memory.
  if (ctx.entry.Unsaved) {
    KeepTables(ctx, today);
    return;
  }
  const auto path = ctx.platform.DataPath(ctx.ScoreFileName);
  platform::RecordFile file;
  std::string error;
  if (!file.Open(path, kRecordLength, &error)) {
    Report(ctx, error + "; the high scores in memory are used");
    KeepTables(ctx, today);
    return;
  }
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) size = kFileBytes;  // read what the file gives

  std::vector<int> damaged;
  for (int t = 0; t <= 1; ++t) {
    for (int i = 1; i <= TableSize; ++i) {
      const int n = TableSize * t + i;
      const auto record = file.Get(n);
      const auto initials = std::span(record).first<kInitialsWidth>();
      const float score = platform::GetReal(std::span(record).subspan<kInitialsWidth, 4>());
      const bool absent =
          std::all_of(initials.begin(), initials.end(), [](std::uint8_t c) { return c == 0; });
      const auto end = static_cast<std::uintmax_t>(n) * kRecordLength;
      const bool cut = size < end && size > end - kRecordLength;
      ScoreEntry& entry = ctx.ScoreTables[t][i];
      if (absent && !cut) {
        entry = DefaultEntry(t, i);
      } else if (cut || !PrintableInitials(initials) || !PlausibleScore(score)) {
        damaged.push_back(n);
        entry = DefaultEntry(t, i);
      } else {
        entry = {std::string(initials.begin(), initials.end()), score};
      }
    }
  }
  const auto dateRecord = file.Get(kDateRecord);
  const std::string stored(dateRecord.begin() + kInitialsWidth,
                           dateRecord.begin() + kInitialsWidth + 10);
  if (stored != today) SetDefaults(ctx, 1);
  file.Close();
  ctx.entry.TablesDate = today;

  if (damaged.empty()) {
    ctx.entry.LastReport.clear();
    return;
  }
  std::string list;
  for (int n : damaged) list += (list.empty() ? "" : ", ") + std::to_string(n);
  Report(ctx, path.string() + " is damaged (record" + (damaged.size() > 1 ? "s " : " ") + list +
                  "); default entries stand in their place");
}

void SaveScoreTables(ScoresContext& ctx) {
  const std::string today = ctx.platform.Date();
  const auto path = ctx.platform.DataPath(ctx.ScoreFileName);
  platform::RecordFile file;
  std::string error;
  bool written = file.Open(path, kRecordLength, &error);
  std::vector<std::uint8_t> record(kRecordLength);
  const auto initials = std::span(record).first<kInitialsWidth>();
  const auto value = std::span(record).subspan<kInitialsWidth>();
  for (int t = 0; t <= 1 && written; ++t) {
    for (int i = 1; i <= TableSize && written; ++i) {
      const ScoreEntry& entry = ctx.ScoreTables[t][i];
      platform::SetField(initials, entry.initials);
      platform::SetField(value, "");
      platform::PutReal(value.first<4>(), entry.score);
      written = file.Put(TableSize * t + i, record, &error);
    }
  }
  if (written) {
    platform::SetField(initials, "");
    platform::SetField(value, today);
    written = file.Put(kDateRecord, record, &error);
  }
  file.Close();
  if (!written) {
    ctx.entry.Unsaved = true;
    Report(ctx, error + "; the high scores stay in memory but are not saved");
    return;
  }
  ctx.entry.Unsaved = false;
  ctx.entry.TablesDate = today;
  ctx.entry.LastReport.clear();
  // The file is exactly the 21 records, whatever it held before.
  std::error_code ec;
  if (std::filesystem::file_size(path, ec) > kFileBytes && !ec)
    std::filesystem::resize_file(path, kFileBytes, ec);
}

int InsertScore(ScoresContext& ctx, int table, float score, std::string_view initials) {
  auto& entries = ctx.ScoreTables[table];
  for (int i = 1; i <= TableSize; ++i) {
    if (score < entries[i].score) continue;
    for (int j = TableSize; j > i; --j) entries[j] = entries[j - 1];
    entries[i] = {std::string(initials), score};
    return i;
  }
  return -1;
}

bool Qualifies(const ScoresContext& ctx, float score) {
  return score >= ctx.ScoreTables[0][TableSize].score ||
         score >= ctx.ScoreTables[1][TableSize].score;
}

}  // namespace zantil
