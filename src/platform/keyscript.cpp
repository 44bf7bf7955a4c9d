#include "platform/keyscript.h"

#include "platform/keymap.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zantil::platform {

namespace {

struct NamedKey {
  std::string_view name;
  std::string_view key;
};

using namespace std::string_view_literals;

// Keys with names, in the order KeyItemText prefers them.
constexpr std::array<NamedKey, 25> kNamedKeys = {{
    {"Space", " "sv},      {"Enter", "\r"sv},    {"Esc", "\x1b"sv},    {"Backspace", "\b"sv},
    {"Tab", "\t"sv},       {"Up", "\0\x48"sv},   {"Down", "\0\x50"sv}, {"Left", "\0\x4b"sv},
    {"Right", "\0\x4d"sv}, {"Home", "\0\x47"sv}, {"End", "\0\x4f"sv},  {"PgUp", "\0\x49"sv},
    {"PgDn", "\0\x51"sv},  {"Ins", "\0\x52"sv},  {"Del", "\0\x53"sv},  {"F1", "\0\x3b"sv},
    {"F2", "\0\x3c"sv},    {"F3", "\0\x3d"sv},   {"F4", "\0\x3e"sv},   {"F5", "\0\x3f"sv},
    {"F6", "\0\x40"sv},    {"F7", "\0\x41"sv},   {"F8", "\0\x42"sv},   {"F9", "\0\x43"sv},
    {"F10", "\0\x44"sv},
}};

bool ParseNumber(std::string_view text, int base, unsigned long long& value) {
  if (text.empty()) return false;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  return ec == std::errc() && ptr == end;
}

bool ParseItem(std::string_view token, ScriptItem& item, std::string& why) {
  item = ScriptItem{};
  if (token.size() == 1) {
    const auto c = static_cast<unsigned char>(token[0]);
    if (c > 32 && c < 127) {
      item.key = std::string(1, static_cast<char>(c));
      return true;
    }
  }
  for (const auto& named : kNamedKeys) {
    if (token == named.name) {
      item.key = std::string(named.key);
      return true;
    }
  }
  const auto letterAfter = [&](std::string_view prefix, int& letter) {
    if (token.size() != prefix.size() + 1 || token.substr(0, prefix.size()) != prefix) return false;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(token.back())));
    if (c < 'A' || c > 'Z') return false;
    letter = c - 'A';
    return true;
  };
  int letter = 0;
  if (letterAfter("Ctrl+", letter)) {
    item.key = std::string(1, static_cast<char>(letter + 1));
    return true;
  }
  if (letterAfter("Alt+", letter)) {
    item.key = std::string{'\0', static_cast<char>(LetterScanCode(letter))};
    return true;
  }
  unsigned long long value = 0;
  if (token.starts_with("x:")) {
    if (!ParseNumber(token.substr(2), 16, value) || value > 255) {
      why = "x: takes a byte in hex (00..FF): " + std::string(token);
      return false;
    }
    item.key = std::string(1, static_cast<char>(value));
    return true;
  }
  if (token.starts_with("e:")) {
    if (!ParseNumber(token.substr(2), 10, value) || value > 255) {
      why = "e: takes a scan code 0..255: " + std::string(token);
      return false;
    }
    item.key = std::string{'\0', static_cast<char>(value)};
    return true;
  }
  if (token.starts_with("dump=") || token.starts_with("shot=")) {
    const auto file = token.substr(5);
    if (file.empty()) {
      why = "missing file name: " + std::string(token);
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
  why = "unknown item: " + std::string(token);
  return false;
}

}  // namespace

bool ParseKeyScript(std::string_view text, KeyScript& script, std::string* error) {
  KeyScript result;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    ++lineNumber;
    start = end + 1;
    if (const auto hash = line.find('#'); hash != std::string_view::npos) {
      // A '#' begins a comment only at the start of a word.
      if (hash == 0 || std::isspace(static_cast<unsigned char>(line[hash - 1])))
        line = line.substr(0, hash);
    }
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    while (at < line.size()) {
      while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
      std::size_t stop = at;
      while (stop < line.size() && !std::isspace(static_cast<unsigned char>(line[stop]))) ++stop;
      if (stop > at) tokens.push_back(line.substr(at, stop - at));
      at = stop;
    }
    if (tokens.empty()) continue;
    const auto fail = [&](const std::string& why) {
      if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
      return false;
    };
    unsigned long long frame = 0;
    if (!ParseNumber(tokens[0], 10, frame))
      return fail("a line begins with its frame number, not \"" + std::string(tokens[0]) + "\"");
    if (!result.lines.empty() && frame < result.lines.back().frame)
      return fail("frame " + std::to_string(frame) + " comes after frame " +
                  std::to_string(result.lines.back().frame));
    ScriptLine scriptLine;
    scriptLine.frame = frame;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      ScriptItem item;
      std::string why;
      if (!ParseItem(tokens[i], item, why)) return fail(why);
      scriptLine.items.push_back(std::move(item));
    }
    result.lines.push_back(std::move(scriptLine));
    if (end == text.size()) break;
  }
  script = std::move(result);
  return true;
}

bool LoadKeyScript(const std::filesystem::path& path, KeyScript& script, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read key script " + path.string();
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string why;
  if (!ParseKeyScript(text.str(), script, &why)) {
    if (error) *error = path.string() + ", " + why;
    return false;
  }
  return true;
}

std::string KeyItemText(std::string_view key) {
  for (const auto& named : kNamedKeys) {
    if (key == named.key) return std::string(named.name);
  }
  char buffer[16];
  if (key.size() == 1) {
    const auto c = static_cast<unsigned char>(key[0]);
    if (c > 32 && c < 127 && c != '#') return std::string(1, static_cast<char>(c));
    if (c >= 1 && c <= 26) return std::string("Ctrl+") + static_cast<char>('A' + c - 1);
    std::snprintf(buffer, sizeof buffer, "x:%02X", c);
    return buffer;
  }
  if (key.size() == 2 && key[0] == '\0') {
    const auto scan = static_cast<unsigned char>(key[1]);
    for (int letter = 0; letter < 26; ++letter) {
      if (LetterScanCode(letter) == scan)
        return std::string("Alt+") + static_cast<char>('A' + letter);
    }
    std::snprintf(buffer, sizeof buffer, "e:%d", scan);
    return buffer;
  }
  return "x:00";
}

}  // namespace zantil::platform
