/*
 * Turns key-script text into frames with their items, turns such items back into text, and records
 * keys as they come. ParseKeyScript and KeyScriptReader::Next each cut the input into lines and
 * give them to ParseLine, which splits off the tokens and passes those after the frame number to
 * ParseItem. The way back runs through KeyItemText, which shares the table of named keys with the
 * parser so that both directions agree. KeyRecorder gathers items in a buffer, writes them to a
 * file descriptor and keeps the first failure until Close reports it.
 */
#include "platform/keyscript.h"

#include "platform/keymap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>

namespace zantil::platform {

namespace {

// Both members are views that own nothing, so what they point at must live as long as the table
// does.
struct NamedKey {
  std::string_view name;
  std::string_view key;
};

using namespace std::string_view_literals;

// Keys with names, in the order KeyItemText prefers them.
constexpr std::array<NamedKey, 25> kNamedKeys = {{
    {"Space", " "sv},
    {"Enter", {&kEnterKey, 1}},
    {"Esc", {&kEscapeKey, 1}},
    {"Backspace", {&kBackspaceKey, 1}},
    {"Tab", {&kTabKey, 1}},
    {"Up", kExtendedKey<scan::Up>},
    {"Down", kExtendedKey<scan::Down>},
    {"Left", kExtendedKey<scan::Left>},
    {"Right", kExtendedKey<scan::Right>},
    {"Home", kExtendedKey<scan::Home>},
    {"End", kExtendedKey<scan::End>},
    {"PgUp", kExtendedKey<scan::PageUp>},
    {"PgDn", kExtendedKey<scan::PageDown>},
    {"Ins", kExtendedKey<scan::Insert>},
    {"Del", kExtendedKey<scan::Delete>},
    {"F1", kExtendedKey<scan::F1>},
    {"F2", kExtendedKey<scan::F1 + 1>},
    {"F3", kExtendedKey<scan::F1 + 2>},
    {"F4", kExtendedKey<scan::F1 + 3>},
    {"F5", kExtendedKey<scan::F1 + 4>},
    {"F6", kExtendedKey<scan::F1 + 5>},
    {"F7", kExtendedKey<scan::F1 + 6>},
    {"F8", kExtendedKey<scan::F1 + 7>},
    {"F9", kExtendedKey<scan::F1 + 8>},
    {"F10", kExtendedKey<scan::F10>},
}};

// The whole text must be one number: from_chars stops at the first character that does not fit, so
// "12a" is refused because ptr is not at the end. It takes no leading blank, plus sign or "0x",
// and a number too large for the type comes back as an error in ec. Callers may use value only
// after true, since a refused text can still have changed it.
bool ParseNumber(std::string_view text, int base, unsigned long long& value) {
  if (text.empty()) return false;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  return ec == std::errc() && ptr == end;
}

// The key a token names without a number: a printable character, a named
// key, Ctrl+ or Alt+ with a letter; "" when it names none.
std::string NamedKeyOf(std::string_view token) {
  // A single printable character stands for itself, so "7" is the key 7. Blank is outside the
  // range because tokens are split at white space; a script writes it as Space.
  if (token.size() == 1) {
    const auto c = static_cast<unsigned char>(token[0]);
    if (c > 32 && c < 127) return std::string(1, static_cast<char>(c));
  }
  for (const auto& named : kNamedKeys)
    if (token == named.name) return std::string(named.key);
  // The prefix must match exactly but the letter may have either case: "Ctrl+c" and "Ctrl+C" name
  // the same key, "ctrl+C" names none. The output is set only on a match, so the first failed try
  // leaves nothing behind for the second.
  const auto letterAfter = [&](std::string_view prefix, char& upper) {
    if (token.size() != prefix.size() + 1 || token.substr(0, prefix.size()) != prefix) return false;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(token.back())));
    if (c < 'A' || c > 'Z') return false;
    upper = c;
    return true;
  };
  char upper = 'A';
  if (letterAfter("Ctrl+", upper)) return std::string(1, ControlKey(upper));
  if (letterAfter("Alt+", upper)) return AltKey(upper);
  return {};
}

// x:HH, a byte, or e:N, an extended key by its scan code.
bool ParseNumberedKey(std::string_view token, ScriptItem& item, std::string& why) {
  unsigned long long value = 0;
  if (token.starts_with("x:")) {
    // The range is looked at only after a good parse. "x:41" gives the byte 65, while "x:100" is
    // 256 and is refused, as is a bare "x:".
    if (!ParseNumber(token.substr(2), 16, value) || value > 255) {
      why = "x: takes a byte in hex (00..FF): " + QuotedWord(token);
      return false;
    }
    // Built with a length, so that x:00 gives a string of one zero byte and not an empty one.
    item.key = std::string(1, static_cast<char>(value));
    return true;
  }
  // ParseItem lets only the two prefixes through, so whatever is not x: here is e:, with its
  // number in decimal.
  if (!ParseNumber(token.substr(2), 10, value) || value > 255) {
    why = "e: takes a scan code 0..255: " + QuotedWord(token);
    return false;
  }
  item.key = ExtendedKey(static_cast<int>(value));
  return true;
}

bool ParseItem(std::string_view token, ScriptItem& item, std::string& why) {
  // Starting from a fresh item leaves the kind at Key, so the branches for keys need to set only
  // the key itself.
  item = ScriptItem{};
  // An empty string means that the token names no key, which sends it on to the forms below.
  if (std::string key = NamedKeyOf(token); !key.empty()) {
    item.key = std::move(key);
    return true;
  }
  if (token.starts_with("x:") || token.starts_with("e:")) return ParseNumberedKey(token, item, why);
  if (token.starts_with("dump=") || token.starts_with("shot=")) {
    // Both prefixes are five characters long, so one cut serves both, and the first letter is then
    // enough to tell them apart.
    const auto file = token.substr(5);
    if (file.empty()) {
      why = "missing file name: " + QuotedWord(token);
      return false;
    }
    item.kind = token[0] == 'd' ? ScriptItem::Kind::Dump : ScriptItem::Kind::Shot;
    item.file = std::filesystem::path(std::string(file));
    return true;
  }
  if (token == "quit") {
    item.kind = ScriptItem::Kind::Quit;
    return true;
  }
  why = "unknown item: " + QuotedWord(token);
  return false;
}

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A UTF-8 byte-order mark, which some editors put at the start of a file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One line of a script; `present` tells whether it holds one (it is not
// blank or a comment). `last` is the frame of the line before it.
bool ParseLine(std::string_view text, const std::uint64_t* last, ScriptLine& line, bool& present,
               std::string& why) {
  // The caller may pass the same line again and again; clearing it here keeps items of an earlier
  // line out of this one.
  line = ScriptLine{};
  present = false;
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    std::size_t stop = at;
    while (stop < text.size() && !IsSpace(text[stop])) ++stop;
    // Only blanks were left. This also drops the carriage return of a line that ends in CR LF, as
    // it counts as white space.
    if (stop == at) break;
    // A '#' where an item would start begins a comment; inside a word it is
    // part of the word (dump=a#b.bin).
    if (text[at] == '#') break;
    // The tokens are views into text, which must stay unchanged until the items have been parsed;
    // the items hold copies.
    tokens.push_back(text.substr(at, stop - at));
    at = stop;
  }
  // A blank line or a comment is a success with present still false, so callers must look at both
  // results.
  if (tokens.empty()) return true;
  present = true;
  unsigned long long frame = 0;
  if (!ParseNumber(tokens[0], 10, frame)) {
    why = "a line begins with its frame number, not \"" + QuotedWord(tokens[0]) + "\"";
    return false;
  }
  // Only a step backwards is refused; the same frame again is allowed. A null last means that no
  // line came before.
  if (last && frame < *last) {
    why = "frame " + std::to_string(frame) + " comes after frame " + std::to_string(*last);
    return false;
  }
  line.frame = frame;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    ScriptItem item;
    // The first bad item ends the line, whose items before it have already been stored; after
    // false the line is not to be used.
    if (!ParseItem(tokens[i], item, why)) return false;
    line.items.push_back(std::move(item));
  }
  return true;
}

}  // namespace

// Lines are collected in a local script that is moved out only at the end, so a bad line leaves
// the caller's script as it was.
bool ParseKeyScript(std::string_view text, KeyScript& script, std::string* error) {
  KeyScript result;
  std::size_t lineNumber = 0;
  std::size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Blank lines and comments are counted too, so the number in a message matches what an editor
    // shows.
    ++lineNumber;
    ScriptLine line;
    bool present = false;
    std::string why;
    // Taken anew for each line, because adding to the vector can move its elements and leave an
    // older pointer dangling.
    const std::uint64_t* last = result.lines.empty() ? nullptr : &result.lines.back().frame;
    if (!ParseLine(text.substr(start, end - start), last, line, present, why)) {
      if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
      return false;
    }
    if (present) result.lines.push_back(std::move(line));
    start = end + 1;
  }
  script = std::move(result);
  return true;
}

// With no file open, Next serves these lines from the first on.
KeyScriptReader::KeyScriptReader(KeyScript script) : lines_(std::move(script)) {}

bool KeyScriptReader::Open(const std::filesystem::path& path, std::string* error) {
  lines_ = {};
  at_ = 0;
  lineNumber_ = 0;
  lastFrame_.reset();
  path_ = path;
  file_ = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*file_) {
    // Without a file and with its lines emptied, the reader behaves as one that has ended: Next
    // returns false and gives no error.
    file_.reset();
    if (error) *error = "cannot read key script " + ShownPath(path);
    return false;
  }
  return true;
}

bool KeyScriptReader::Next(ScriptLine& line, std::string* error) {
  // Also the way taken after a file has ended, since Open emptied the lines: further calls keep
  // returning false.
  if (!file_) {
    if (at_ >= lines_.lines.size()) return false;
    line = lines_.lines[at_++];
    return true;
  }
  std::string text;
  std::streambuf* in = file_->rdbuf();
  for (;;) {
    text.clear();
    int c = in->sbumpc();
    // The end counts only where a line would start. A file that ends in a newline gives no extra
    // line, and a last line without one is still parsed.
    if (c == std::char_traits<char>::eof()) {
      file_.reset();
      return false;
    }
    ++lineNumber_;
    bool tooLong = false;
    for (; c != std::char_traits<char>::eof() && c != '\n'; c = in->sbumpc()) {
      // Bytes past the limit are read but not kept, which bounds the memory even for a file with
      // no newline in it. A line of exactly kLongestLine bytes still passes.
      if (text.size() < kLongestLine)
        text.push_back(static_cast<char>(c));
      else
        tooLong = true;
    }
    if (lineNumber_ == 1 && std::string_view(text).starts_with(kByteOrderMark))
      text.erase(0, kByteOrderMark.size());
    std::string why;
    bool present = false;
    if (tooLong) {
      why = "the line is longer than " + std::to_string(kLongestLine) + " bytes";
    } else if (ParseLine(text, lastFrame_ ? &*lastFrame_ : nullptr, line, present, why)) {
      if (!present) continue;
      // A copy of the number, because callers move the line away before they ask for the next.
      lastFrame_ = line.frame;
      return true;
    }
    // The error is written only for a bad line. At a plain end it stays untouched, and callers
    // tell the two apart by whether their string is still empty.
    if (error) *error = ShownPath(path_) + ", line " + std::to_string(lineNumber_) + ": " + why;
    file_.reset();
    return false;
  }
}

bool CheckKeyScript(const std::filesystem::path& path, std::string* error) {
  KeyScriptReader reader;
  if (!reader.Open(path, error)) return false;
  ScriptLine line;
  std::string why;
  // The lines are thrown away; reading them is the check. Next returns false for both the end and
  // a bad line, and only why tells which it was.
  while (reader.Next(line, &why)) {
  }
  if (why.empty()) return true;
  if (error) *error = why;
  return false;
}

bool PrepareKeyScript(const std::filesystem::path& path, KeyScript& whole, bool& readWhole,
                      std::string* error) {
  readWhole = false;
  const auto fail = [&](const std::string& why) {
    if (error) *error = "cannot read key script " + ShownPath(path) + ": " + why;
    return false;
  };
  struct stat st {};
  // stat follows symbolic links, so a link is judged by what it points to.
  if (::stat(path.c_str(), &st) != 0) return fail(std::strerror(errno));
  // A regular file leaves readWhole false and whole untouched, which tells the caller to open the
  // path again for the run.
  if (S_ISREG(st.st_mode)) return CheckKeyScript(path, error);
  if (S_ISDIR(st.st_mode)) return fail("it is a folder");
  if (!S_ISFIFO(st.st_mode)) return fail("it is a device, not a file, a pipe or a FIFO");
  // A FIFO waits here for its writer, as a FIFO's reader does.
  KeyScriptReader reader;
  if (!reader.Open(path, error)) return false;
  // One line serves the whole loop although it is moved from each time, as ParseLine resets it
  // first. Lines read before a bad one stay in whole, so only readWhole says that it is complete.
  ScriptLine line;
  std::string why;
  while (reader.Next(line, &why)) whole.lines.push_back(std::move(line));
  if (!why.empty()) {
    if (error) *error = why;
    return false;
  }
  readWhole = true;
  return true;
}

std::unique_ptr<KeyRecorder> KeyRecorder::Open(const std::filesystem::path& path,
                                               std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write the recording " + ShownPath(path) + ": " + why;
    return nullptr;
  };
  // O_NONBLOCK: a FIFO without a reader is refused (ENXIO), not waited on.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return fail(std::strerror(errno));
  const int flags = ::fcntl(fd, F_GETFL);
  // The flag was wanted for the opening alone. Left on, a full pipe would make write fail with
  // EAGAIN instead of waiting for its reader.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // From here the recorder owns the descriptor, so the failing return below closes it through the
  // destructor. The constructor is private, which rules out make_unique.
  std::unique_ptr<KeyRecorder> recorder(new KeyRecorder(path, fd));
  // The parser skips this line as a comment; its use here is to have something to write, so that
  // Flush can show a failure at once.
  recorder->buffer_ = "# zantil key recording\n";
  recorder->Flush();
  if (!recorder->failure_.empty()) return fail(recorder->failure_);
  return recorder;
}

// A failure met here is lost; a caller that wants to know of it calls Close first.
KeyRecorder::~KeyRecorder() { Close(nullptr); }

void KeyRecorder::Add(std::uint64_t frame, const std::string& item) {
  if (fd_ < 0) return;
  // The newline is put off until the next frame begins, so that keys of one frame share a line:
  // frame 5 with A and B, then frame 7 with Enter, gives "5 A B", a newline and "7 Enter". Close
  // ends the last line.
  if (!open_ || frame != frame_) {
    if (open_) buffer_ += '\n';
    buffer_ += std::to_string(frame);
    frame_ = frame;
    open_ = true;
  }
  buffer_ += ' ';
  buffer_ += item;
  if (buffer_.size() >= 4096) Flush();
}

// write may take only a part, so the loop goes on from done, and a call broken off by a signal is
// repeated. After the first failure nothing more is written, yet the buffer is still emptied, so
// it cannot grow for the rest of the run.
void KeyRecorder::Flush() {
  std::size_t done = 0;
  while (failure_.empty() && done < buffer_.size()) {
    const ssize_t put = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) failure_ = std::strerror(errno);
    if (put > 0) done += static_cast<std::size_t>(put);
  }
  buffer_.clear();
}

bool KeyRecorder::Close(std::string* error) {
  if (fd_ >= 0) {
    if (open_) buffer_ += '\n';
    open_ = false;
    Flush();
    // Closing can report a failure of its own, but an earlier reason is kept in preference to it.
    if (::close(fd_) != 0 && failure_.empty()) failure_ = std::strerror(errno);
    // Marks the recorder closed: Add then does nothing, and a second Close, such as the
    // destructor's, only repeats the result.
    fd_ = -1;
  }
  if (failure_.empty()) return true;
  if (error) *error = failure_;
  return false;
}

std::string KeyScriptText(const KeyScript& script) {
  std::string text;
  for (const auto& line : script.lines) {
    text += std::to_string(line.frame);
    for (const auto& item : line.items) {
      switch (item.kind) {
        case ScriptItem::Kind::Key:
          text += " " + KeyItemText(item.key);
          break;
        case ScriptItem::Kind::Dump:
          text += " dump=" + item.file.string();
          break;
        case ScriptItem::Kind::Shot:
          text += " shot=" + item.file.string();
          break;
        case ScriptItem::Kind::Quit:
          text += " quit";
          break;
      }
    }
    text += "\n";
  }
  return text;
}

std::string EscapedText(std::string_view text) {
  std::string out;
  for (const char raw : text) {
    // Compared as unsigned, since where char is signed the bytes of UTF-8 letters would be
    // negative and pass for control bytes.
    const auto c = static_cast<unsigned char>(raw);
    if (c < 0x20 || c == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      out += buffer;
    } else {
      out += raw;
    }
  }
  return out;
}

namespace {
// Escaped text, cut where it would pass `longest` characters.
std::string CutText(std::string_view word, std::size_t longest) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    // Escaping byte by byte keeps the cut from falling inside an escape. With a limit of 40, an
    // escape byte after 38 letters would need 42, so the 38 letters and "..." come out; the dots
    // are not counted in the limit.
    const std::string shown = EscapedText(word.substr(i, 1));
    if (out.size() + shown.size() > longest) return out + "...";
    out += shown;
  }
  return out;
}
}  // namespace

std::string ShownText(std::string_view text) { return CutText(text, 200); }

std::string QuotedWord(std::string_view word) { return CutText(word, 40); }

std::string KeyItemText(std::string_view key) {
  // The names are tried first, so a key that has one gets it even where a rule below would fit its
  // byte too.
  for (const auto& named : kNamedKeys) {
    if (key == named.key) return std::string(named.name);
  }
  char buffer[16];
  if (key.size() == 1) {
    const auto c = static_cast<unsigned char>(key[0]);
    // '#' is left out because it would start a comment when read back; it is written as x:23
    // instead.
    if (c > 32 && c < 127 && c != '#') return std::string(1, static_cast<char>(c));
    // The bytes 1 to 26 stand for the letters in order: 3 gives 'A' + 3 - 1, which is Ctrl+C.
    if (c >= 1 && c <= 26) return std::string("Ctrl+") + static_cast<char>('A' + c - 1);
    std::snprintf(buffer, sizeof buffer, "x:%02X", c);
    return buffer;
  }
  if (key.size() == 2 && key[0] == '\0') {
    const auto scan = static_cast<unsigned char>(key[1]);
    // Scan codes are looked up by letter, so going back means trying all 26; a code that belongs
    // to none is written as a number.
    for (int letter = 0; letter < 26; ++letter) {
      if (LetterScanCode(letter) == scan)
        return std::string("Alt+") + static_cast<char>('A' + letter);
    }
    std::snprintf(buffer, sizeof buffer, "e:%d", scan);
    return buffer;
  }
  return "x:00";
}

bool HoldNextLine(KeyScriptReader& reader, std::optional<ScriptLine>& line, bool& ended,
                  std::uint64_t frame) {
  // A line is read only when none is held, so the caller must reset line once it has used it. A
  // line for frame 10 stays held through calls for 8 and 9 and is due at 10; after the reset,
  // another line for frame 10 can be due at once.
  if (!line && !ended) {
    ScriptLine next;
    std::string error;
    if (reader.Next(next, &error)) {
      line = std::move(next);
    } else {
      ended = true;
      // A script checked before the run changed since, or a line is bad.
      if (!error.empty()) std::cerr << "zantil: " << error << "; the key script ends here\n";
    }
  }
  // Not a test for equality: a line whose frame has already passed is still due and does not block
  // those behind it.
  return line && line->frame <= frame;
}

}  // namespace zantil::platform
