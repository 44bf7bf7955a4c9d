// The score file and its two tables.
#pragma once

#include <string_view>

namespace zantil {
struct ScoresContext;

void LoadScoreTables(ScoresContext& ctx);
void SaveScoreTables(ScoresContext& ctx);
// Puts an entry into table t (0 ALL-TIME BEST, 1 TODAY'S BEST) if it
// qualifies; returns its entry number 1..10, or -1.
int InsertScore(ScoresContext& ctx, int table, float score, std::string_view initials);
bool Qualifies(const ScoresContext& ctx, float score);

}  // namespace zantil
