// The main loop: title page, menu, games and initials; then the shutdown.
#pragma once

#include <array>

namespace zantil {
struct Context;

namespace shell {
struct MainLoopState {
  int PassCount = 0;
  int MenuResult = 0;
  int MinKeyWait = 0;
  // The flashing of new entries on the title page: an index into RowColours
  // per player (2..8), a divider 0..5 and the frames counted (at most 1000).
  std::array<int, 3> FlashColour{0, 2, 5};
  int FlashDivider = 0;
  int FlashFrames = 0;
  // PlayerMask and PlayerCount as they were before the demonstration.
  int SavedPlayerMask = 1;
  int SavedPlayerCount = 1;
};
}  // namespace shell

// Entered once after start-up; returns after the shutdown sequence.
void MainLoop(Context& ctx);

}  // namespace zantil
