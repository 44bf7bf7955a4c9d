// The front end's part of the world: where the key file lives and what the
// menu needs to know about the game before.
#pragma once

#include <string>

#include "play/play_context.h"

namespace zantil {

struct FrontendContext : virtual PlayContext {
  explicit FrontendContext(platform::Platform& p) : PlayContext(p) {}

  std::string KeyFileName = "ZANTIL.KEY";
  // The key file is there but could not be read: it is left as it is.
  bool KeyFileUnreadable = false;
  // The last game was the demonstration: the menu offers no CONTINUE.
  bool LastWasDemo = false;
};

}  // namespace zantil
