// The display layer's part of the world: the platform, the page pair and its
// animations, the wells on screen, and the steps that higher layers run in
// every frame. Each higher layer's context extends this one, so a display
// function accepts any of them.
#pragma once

#include <functional>
#include <vector>

#include "display/screen_state.h"
#include "platform/platform.h"

namespace zantil {

struct DisplayContext {
  explicit DisplayContext(platform::Platform& p) : platform(p) {}
  DisplayContext(const DisplayContext&) = delete;
  DisplayContext& operator=(const DisplayContext&) = delete;

  platform::Platform& platform;
  display::ScreenState screen;

  // The wells in play (a well mask: 1 SOLO, 3 TEAM) and the player whose
  // well the well painters write to (1 BLUE, 2 RED).
  int PlayerMask = 1;
  int CurrentPlayer = 1;

  // Run by WaitFrames at the start of every frame, in the order added,
  // before the logo sweep and the glow.
  std::vector<std::function<void()>> frameSteps;
};

}  // namespace zantil
