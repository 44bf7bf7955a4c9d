// The command line: zantil [OPTION]... [NUMBER]
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal/terminal_options.h"
#include "platform/window_options.h"

namespace zantil {

using platform::WindowOptions;

struct Options {
  enum class Display { Window, None, Terminal };
  Display display = Display::Window;
  platform::RunConfig run;
  WindowOptions window;
  platform::TerminalOptions terminal;
  std::string keysFile;  // --keys, loaded into run.script
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program name. On a bad option returns false
// with a one-line message.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string* error);
std::string UsageText();

}  // namespace zantil
