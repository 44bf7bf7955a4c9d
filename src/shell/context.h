// The world: every layer's state, created afresh for each run (or each test)
// and alive until the program ends. Each layer's context holds its own part;
// this object only puts them together and adds the main loop's.
#pragma once

#include "frontend/frontend_context.h"
#include "game/game_context.h"
#include "scores/scores_context.h"
#include "shell/main_loop.h"

namespace zantil {

struct Context final : GameContext, FrontendContext, ScoresContext {
  explicit Context(platform::Platform& p)
      : PlayContext(p), GameContext(p), FrontendContext(p), ScoresContext(p) {}

  shell::MainLoopState mainLoop;
};

}  // namespace zantil
