// The terminal display: the game in a text terminal or over SSH, drawn with
// colour escape sequences, the keys read from the terminal in raw mode.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "hosts/terminal/terminal_options.h"

namespace zantil::platform {

// Takes over the terminal on standard input and output; nullptr with a
// message when they are no terminal. The terminal is given back as it was
// when the display ends, on a signal, or when the program ends by an
// uncaught exception.
std::unique_ptr<Display> MakeTerminalDisplay(const TerminalOptions& options, double hz,
                                             std::string* error);

}  // namespace zantil::platform
