// Key scripts: one line per frame that has input, "FRAME ITEM...", with
// '#' comments. They feed the keyboard queue of headless runs and replays;
// --record writes the same format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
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

// Hands out a script's lines in order: from a file, read
// as a stream (its memory stays the same whatever the file's size), or from
// lines already parsed.
class KeyScriptReader {
 public:
  // The longest line a script file may have.
  static constexpr std::size_t kLongestLine = 1 << 20;

  explicit KeyScriptReader(KeyScript script = {});
  // Reads the file from its start. False with the reason when it cannot.
  bool Open(const std::filesystem::path& path, std::string* error);
  // The next line; false at the end, or with "FILE, line N: reason" on a
  // bad line (the reader then ends).
  bool Next(ScriptLine& line, std::string* error);

 private:
  KeyScript lines_;
  std::size_t at_ = 0;
  std::filesystem::path path_;
  std::unique_ptr<std::ifstream> file_;
  std::size_t lineNumber_ = 0;
  std::optional<std::uint64_t> lastFrame_;
};

// Reads a script file through once: true when every line is good.
bool CheckKeyScript(const std::filesystem::path& path, std::string* error);

// The script item that stands for a key (the inverse of the parser).
std::string KeyItemText(std::string_view key);
// The text of a script: one line per script line, items as the parser reads
// them (the inverse of ParseKeyScript).
std::string KeyScriptText(const KeyScript& script);

// Text from a file or the command line as a message shows it: control
// bytes as \xNN, so that they reach no terminal.
std::string EscapedText(std::string_view text);
// A word of a script or an option as a message quotes it: escaped, and cut
// at 40 characters shown, with "..." after it.
std::string QuotedWord(std::string_view word);

}  // namespace zantil::platform
