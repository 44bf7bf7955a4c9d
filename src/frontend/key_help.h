// The key help a host shows over the picture on F1: both players' keys by
// name, the keys of play and of the menu.
#pragma once

#include <string>
#include <vector>

#include "play/play_context.h"

namespace zantil {

// A key's name for a player: "cursor-left", "Space", "4", "Alt-X".
std::string KeyName(const KeyString& key);

// The lines of the help; none when a player has bound F1 to an action, so
// that F1 reaches the game.
std::vector<std::string> KeyHelpLines(const KeyTable& bindings);

}  // namespace zantil
