// What the command line says about network play; the shell's option parser
// fills it, the program entry acts on it.
#pragma once

#include <optional>
#include <string>

namespace zantil::platform {

struct NetOptions {
  enum class Mode { Local, Host, Join, Watch };
  Mode mode = Mode::Local;
  std::string address;               // ADDRESS:PORT as typed; empty: the default
  std::string code;                  // --code
  std::optional<int> delay;          // --delay, frames; else chosen from the round trip
  int window = 1;                    // --window: frames of keys in each message
  bool realtime = false;             // --realtime: a headless session keeps the frame rate
  std::optional<double> clock;       // --clock: seconds since midnight at frame 0
  bool displayPaces = false;         // the chosen display keeps the frame rate itself
};

}  // namespace zantil::platform
