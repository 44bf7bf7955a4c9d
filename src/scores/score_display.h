// The score tables on screen and the initials entry.
#pragma once

#include <array>
#include <string>

namespace zantil {
struct Context;

namespace scores {
struct EntryState {
  std::array<std::string, 3> LastInitials{};  // [1] BLUE, [2] RED
};
}  // namespace scores

void ShowBestScores(Context& ctx, int pageMask);
void EnterInitials(Context& ctx);

}  // namespace zantil
