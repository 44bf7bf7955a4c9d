// The main loop: title page, menu, games and initials; then the shutdown.
#pragma once

namespace zantil {
struct Context;

namespace shell {
struct MainLoopState {
  int PassCount = 0;
  int MenuResult = 0;
  bool LastWasDemo = false;
  int MinKeyWait = 0;
};
}  // namespace shell

// Entered once after start-up; returns after the shutdown sequence.
void MainLoop(Context& ctx);

}  // namespace zantil
