// The command line: zantil [OPTION]... [NUMBER]
#pragma once

#include <filesystem>
#include <optional>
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

// Parses the arguments after the program name. On a bad option returns false
// with a one-line message.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string* error);
// The one usage line, and the whole help.
std::string UsageLine();
std::string UsageText();

}  // namespace zantil
