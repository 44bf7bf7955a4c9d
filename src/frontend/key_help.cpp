/*
 * Builds the key help as lines of text in three columns: the action, BLUE's key and RED's key.
 * KeyHelpLines searches both players' bindings for F1 before it builds anything, then has KeyName
 * put each binding into words and Padded line the columns up.
 */
#include "frontend/key_help.h"

#include <algorithm>

#include "platform/keymap.h"
#include "platform/keyscript.h"

namespace zantil {

namespace {

const KeyString kF1 = platform::ExtendedKey(platform::scan::F1);
// Same order as a player's bindings, since KeyHelpLines uses one index for both.
constexpr const char* kActions[5] = {"LEFT", "RIGHT", "DROP", "SUSPEND", "ROTATE"};

// Text as long as the width or longer comes back unchanged, with no gap after it. "cursor-right"
// has 12 characters, so width 16 adds four spaces.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

std::string KeyName(const KeyString& key) {
  using platform::ExtendedKey;
  namespace scan = platform::scan;
  const std::pair<KeyString, const char*> cursor[] = {{ExtendedKey(scan::Up), "cursor-up"},
                                                      {ExtendedKey(scan::Down), "cursor-down"},
                                                      {ExtendedKey(scan::Left), "cursor-left"},
                                                      {ExtendedKey(scan::Right), "cursor-right"}};
  // Tried first, so that these four keys take their names from the table and not from KeyItemText.
  for (const auto& [code, name] : cursor)
    if (key == code) return name;
  std::string name = platform::KeyItemText(key);
  // The game's lettering has no plus sign.
  std::replace(name.begin(), name.end(), '+', '-');
  return name;
}

std::vector<std::string> KeyHelpLines(const KeyTable& bindings) {
  for (int player = 1; player <= 2; ++player)
    for (const KeyString& key : bindings[player])
      if (key == kF1) return {};
  std::vector<std::string> lines;
  lines.push_back(Padded("KEYS", 10) + Padded("BLUE", 16) + "RED");
  for (int action = 0; action < 5; ++action) {
    lines.push_back(Padded(kActions[action], 10) + Padded(KeyName(bindings[1][action]), 16) +
                    KeyName(bindings[2][action]));
  }
  lines.push_back("");
  lines.push_back("Esc pauses, Ctrl-Q or Alt-Q ends the game");
  lines.push_back("MENU: 1-4 play, C continue, D demo, K keys,");
  lines.push_back("G solo/team, S sound, Q quit, Space title");
  lines.push_back("");
  lines.push_back("Any key goes on");
  return lines;
}

}  // namespace zantil
