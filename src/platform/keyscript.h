// Key scripts: one line per frame that has input, "FRAME ITEM...", with
// '#' comments. They feed the keyboard queue of headless runs and replays;
// --record writes the same format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zantil::platform {

struct ScriptItem {
  enum class Kind { Key, Dump, Shot, Quit };
  Kind kind = Kind::Key;
  std::string key;             // Kind::Key: the KeyString
  std::filesystem::path file;  // Kind::Dump, Kind::Shot
  bool operator==(const ScriptItem&) const = default;
};

struct ScriptLine {
  std::uint64_t frame = 0;
  std::vector<ScriptItem> items;
};

// Lines in increasing frame order; several lines may name the same frame.
struct KeyScript {
  std::vector<ScriptLine> lines;
};

// Parses a script. On a bad line returns false with "line N: reason".
bool ParseKeyScript(std::string_view text, KeyScript& script, std::string* error);
bool LoadKeyScript(const std::filesystem::path& path, KeyScript& script, std::string* error);

// The script item that stands for a key (the inverse of the parser).
std::string KeyItemText(std::string_view key);

}  // namespace zantil::platform
