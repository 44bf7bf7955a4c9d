// The command line: zantil [OPTION]... [NUMBER]
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "hosts/terminal/terminal_options.h"
#include "hosts/net/net_options.h"
#include "hosts/window/window_options.h"

namespace zantil {

using platform::WindowOptions;

struct Options {
  enum class Display { Window, None, Terminal };
  Display display = Display::Window;
  bool displayGiven = false;  // --display was on the command line
  platform::RunConfig run;
  WindowOptions window;
  platform::TerminalOptions terminal;
  platform::NetOptions net;
  std::string keysFile;  // --keys, loaded into run.script
  // --dir; without it the per-user data folder holds the key and score files.
  std::optional<std::filesystem::path> dir;
  bool help = false;
  bool version = false;
};

// One option of the command line: the parser, --help, and the test that holds
// the manual page and the README to them all read this.
struct OptionSpec {
  enum class Group { Playing, Testing };
  const char* name;   // "--seed"
  const char* value;  // what --help shows after "=", as "N" or "a|b"; nullptr: a flag
  Group group;
  const char* help;   // one sentence for --help, wrapped there
  // Stores the value (empty for a flag) in options, or says why it cannot.
  bool (*apply)(const std::string& value, Options& options, std::string* error);
  const char* alias = nullptr;  // a short form, as "-h"
  bool valueOptional = false;   // the value may be left out ("--host")
};

// Every option, in the order --help lists them within their group.
std::span<const OptionSpec> OptionTable();

// Parses the arguments after the program name. On a bad option returns false
// with a one-line message.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string* error);
// The one usage line, the whole help, and what --version says.
std::string UsageLine();
std::string UsageText();
std::string VersionText(const std::string& version);

}  // namespace zantil
