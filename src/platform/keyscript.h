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

// Holds the reader's next line in `line`, read when none is held, until the
// reader ends (`ended`); a bad line met on the way is reported on standard
// error and ends it. True when the held line is due at `frame`.
bool HoldNextLine(KeyScriptReader& reader, std::optional<ScriptLine>& line, bool& ended,
                  std::uint64_t frame);

// Reads a script file through once: true when every line is good.
bool CheckKeyScript(const std::filesystem::path& path, std::string* error);

// Gets a --keys script ready before the run: a regular file is read
// through once to check it (the run reads it again as it goes); a pipe or
// a FIFO can be read only once, so it is read whole now into `whole` and
// `readWhole` is set. A folder, a device or a bad line: false with the
// reason. A UTF-8 byte-order mark at the start is skipped.
bool PrepareKeyScript(const std::filesystem::path& path, KeyScript& whole, bool& readWhole,
                      std::string* error);

// Writes every key the game receives, with its frame, as a key script
// (--record). The file (or pipe) is opened without waiting and the first
// line written at once, so that a place that cannot be written is known
// before the run.
class KeyRecorder {
 public:
  // Null with the reason when the file cannot be written.
  static std::unique_ptr<KeyRecorder> Open(const std::filesystem::path& path, std::string* error);
  ~KeyRecorder();
  KeyRecorder(const KeyRecorder&) = delete;
  KeyRecorder& operator=(const KeyRecorder&) = delete;

  void Add(std::uint64_t frame, const std::string& item);
  // Ends the last line and closes; false with the reason when a writing
  // failed, now or before.
  bool Close(std::string* error);
  const std::filesystem::path& Path() const { return path_; }

 private:
  KeyRecorder(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  void Flush();

  std::filesystem::path path_;
  int fd_ = -1;
  std::string buffer_;
  std::string failure_;
  std::uint64_t frame_ = 0;
  bool open_ = false;
};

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
// A path or a value as a message shows it: escaped, and cut at 200
// characters shown, with "..." after it.
std::string ShownText(std::string_view text);
inline std::string ShownPath(const std::filesystem::path& path) {
  return ShownText(path.native());
}

}  // namespace zantil::platform
