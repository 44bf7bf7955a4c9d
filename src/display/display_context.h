// The display layer's part of the world: the platform, the page pair and its
// animations, the wells on screen, and the steps that higher layers run in
// every frame. Each higher layer's context extends this one, so a display
// function accepts any of them.
#pragma once

#include <functional>
#include <vector>

#include "display/screen_state.h"
#include "display/well_geometry.h"
#include "platform/platform.h"

namespace zantil {

struct DisplayContext {
  explicit DisplayContext(platform::Platform& p) : platform(p) {}
  DisplayContext(const DisplayContext&) = delete;
  DisplayContext& operator=(const DisplayContext&) = delete;

  platform::Platform& platform;
  display::ScreenState screen;

  // The wells in play (kBlueWell SOLO, kBothWells TEAM) and the player
  // whose well the well painters write to.
  int PlayerMask = kBlueWell;
  int CurrentPlayer = kBluePlayer;

  // Run by WaitFrames at the start of every frame, in the order added,
  // before the logo sweep and the glow.
  std::vector<std::function<void()>> frameSteps;
};

}  // namespace zantil
