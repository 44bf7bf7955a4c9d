#include "shell/options.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace zantil {

namespace {

bool ParseUnsigned(const std::string& text, unsigned long long& value) {
  if (text.empty()) return false;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

bool ParseReal(const std::string& text, double& value) {
  if (text.empty()) return false;
  std::size_t used = 0;
  try {
    value = std::stod(text, &used);
  } catch (...) {
    return false;
  }
  return used == text.size() && std::isfinite(value);
}

bool ValidDate(const std::string& text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const int month = std::stoi(text.substr(0, 2));
  const int day = std::stoi(text.substr(3, 2));
  const int year = std::stoi(text.substr(6, 4));
  // A day that exists: no 02-31, and 02-29 only in a leap year.
  return std::chrono::year_month_day{std::chrono::year{year},
                                     std::chrono::month{static_cast<unsigned>(month)},
                                     std::chrono::day{static_cast<unsigned>(day)}}
      .ok();
}

}  // namespace

std::string UsageLine() { return "Usage: zantil [OPTION]... [NUMBER]\n"; }

std::string UsageText() {
  return UsageLine() +
         "Play ZANTIL, the falling-blocks puzzle game for one or two players.\n"
         "NUMBER is how many seconds the demonstration player may think about\n"
         "each piece (0.5 when absent).\n"
         "\n"
         "  --display=window|none|terminal\n"
         "                         the game window (default; without a graphical\n"
         "                         display, this terminal); headless: no window,\n"
         "                         no sound device, virtual time, as fast as the CPU\n"
         "                         allows; or in this terminal (also over SSH)\n"
         "  --terminal=text|glyphs|sextants\n"
         "                         in the terminal: letters and blocks, one character\n"
         "                         a cell (default); or the font's glyphs drawn in\n"
         "                         quadrant blocks, or in block sextants for fonts\n"
         "                         that have them (both need 160 x 48 characters)\n"
         "  --seed=N               seed the random numbers with N\n"
         "  --date=MM-DD-YYYY      today's date for the score tables\n"
         "  --hz=F                 frames per second (default 70.086)\n"
         "  --dir=DIR              folder of ZANTIL.KEY and ZANTIL.SCO (default:\n"
         "                         $XDG_DATA_HOME/zantil or ~/.local/share/zantil;\n"
         "                         --dir=. the current folder)\n"
         "  --assets=DIR           where ZANTIL.FNT and ZANTIL.SCR are looked for first\n"
         "  --keys=FILE            feed a key script to the keyboard\n"
         "  --record=FILE          write every key received, as a key script\n"
         "  --frames=N             end the run at the start of frame N\n"
         "  --dump=FILE            at the end, write the 4000 displayed bytes\n"
         "  --screenshot=FILE      at the end, write a PNG of the picture\n"
         "  --audio-out=FILE.wav   headless: render the sound to a WAV file\n"
         "  --clock=SECONDS        the clock at the first frame, in seconds since\n"
         "                         midnight (headless runs and replays)\n"
         "  --mute                 no sound\n"
         "  --volume=0..100        sound volume (default 70)\n"
         "  --scale=N              window size as N times 640 x 350 (4:3: 640 x 480)\n"
         "  --fullscreen           start in fullscreen (Alt+Enter toggles)\n"
         "  --aspect=4:3|square    show the picture as the monitor did, or 1:1 pixels\n"
         "\n"
         "Play together (TEAM over the network; see the README):\n"
         "  --host[=ADDRESS:PORT]  wait for a partner (default 0.0.0.0:7086) and\n"
         "                         show the join code; the host plays BLUE\n"
         "  --join=ADDRESS:PORT    join a host as RED (with --code)\n"
         "  --watch=ADDRESS:PORT   follow a host's game without playing (with --code)\n"
         "  --code=CODE            the join code; on the host, fixes it\n"
         "  --delay=N              input delay in frames (default: from the round trip)\n"
         "  --realtime             headless: keep the frame rate instead of running\n"
         "                         as fast as the session allows\n"
         "\n"
         "  -h, --help             show this help and exit\n"
         "  --version              show the version and exit\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // Options may come before or after NUMBER; "--" ends them. A word that
  // starts with "-" and a digit or "." is a (negative) number.
  std::vector<std::string> words;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (optionsEnded || arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9') ||
        arg[1] == '.') {
      words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h") {
      options.help = true;
      continue;
    }
    if (!arg.starts_with("--")) return fail("unknown option " + platform::QuotedWord(arg));
    const auto eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const bool hasValue = eq != std::string::npos;
    const std::string value = hasValue ? arg.substr(eq + 1) : std::string();
    const auto needValue = [&]() {
      if (!hasValue || value.empty()) {
        fail("option " + platform::QuotedWord(name) + " needs a value (" +
             platform::QuotedWord(name) + "=...)");
        return false;
      }
      return true;
    };
    const auto noValue = [&]() {
      if (hasValue) {
        fail("option " + platform::QuotedWord(name) + " takes no value");
        return false;
      }
      return true;
    };
    unsigned long long number = 0;
    double real = 0;
    if (name == "--help") {
      if (!noValue()) return false;
      options.help = true;
    } else if (name == "--version") {
      if (!noValue()) return false;
      options.version = true;
    } else if (name == "--display") {
      if (!needValue()) return false;
      options.displayGiven = true;
      if (value == "window") {
        options.display = Options::Display::Window;
      } else if (value == "none") {
        options.display = Options::Display::None;
      } else if (value == "terminal") {
        options.display = Options::Display::Terminal;
      } else {
        return fail("--display takes window, terminal or none, not \"" +
                    platform::QuotedWord(value) + "\"");
      }
    } else if (name == "--terminal") {
      if (!needValue()) return false;
      if (value == "text") {
        options.terminal.style = platform::TerminalOptions::Style::Text;
      } else if (value == "glyphs") {
        options.terminal.style = platform::TerminalOptions::Style::Glyphs;
      } else if (value == "sextants") {
        options.terminal.style = platform::TerminalOptions::Style::Sextants;
      } else {
        return fail("--terminal takes text, glyphs or sextants, not \"" +
                    platform::QuotedWord(value) + "\"");
      }
    } else if (name == "--seed") {
      if (!needValue()) return false;
      if (!ParseUnsigned(value, number))
        return fail("--seed takes a whole number: " + platform::QuotedWord(value));
      options.run.seed = number;
    } else if (name == "--date") {
      if (!needValue()) return false;
      if (!ValidDate(value)) return fail("--date takes MM-DD-YYYY: " + platform::QuotedWord(value));
      options.run.date = value;
    } else if (name == "--hz") {
      if (!needValue()) return false;
      if (!ParseReal(value, real) || real < 1 || real > 1000)
        return fail("--hz takes a rate from 1 to 1000: " + platform::QuotedWord(value));
      options.run.hz = real;
    } else if (name == "--dir") {
      if (!needValue()) return false;
      options.dir = value;
    } else if (name == "--assets") {
      if (!needValue()) return false;
      options.run.assetsDir = value;
    } else if (name == "--keys") {
      if (!needValue()) return false;
      options.keysFile = value;
    } else if (name == "--record") {
      if (!needValue()) return false;
      options.run.record = value;
    } else if (name == "--frames") {
      if (!needValue()) return false;
      if (!ParseUnsigned(value, number))
        return fail("--frames takes a whole number: " + platform::QuotedWord(value));
      options.run.frames = number;
    } else if (name == "--dump") {
      if (!needValue()) return false;
      options.run.dump = value;
    } else if (name == "--screenshot") {
      if (!needValue()) return false;
      options.run.screenshot = value;
    } else if (name == "--audio-out") {
      if (!needValue()) return false;
      options.run.audioOut = value;
    } else if (name == "--mute") {
      if (!noValue()) return false;
      options.run.mute = true;
    } else if (name == "--volume") {
      if (!needValue()) return false;
      if (!ParseUnsigned(value, number) || number > 100)
        return fail("--volume takes 0..100: " + platform::QuotedWord(value));
      options.run.volume = static_cast<int>(number);
    } else if (name == "--scale") {
      if (!needValue()) return false;
      if (!ParseUnsigned(value, number) || number < 1 || number > 16)
        return fail("--scale takes 1..16: " + platform::QuotedWord(value));
      options.window.scale = static_cast<int>(number);
    } else if (name == "--fullscreen") {
      if (!noValue()) return false;
      options.window.fullscreen = true;
    } else if (name == "--aspect") {
      if (!needValue()) return false;
      if (value == "4:3") {
        options.window.squarePixels = false;
      } else if (value == "square") {
        options.window.squarePixels = true;
      } else {
        return fail("--aspect takes 4:3 or square, not \"" + platform::QuotedWord(value) + "\"");
      }
    } else if (name == "--host" || name == "--join" || name == "--watch") {
      using Mode = platform::NetOptions::Mode;
      const Mode mode = name == "--host" ? Mode::Host : name == "--join" ? Mode::Join : Mode::Watch;
      if (mode != Mode::Host && !needValue()) return false;
      if (options.net.mode != Mode::Local && options.net.mode != mode)
        return fail("--host, --join and --watch go one at a time");
      options.net.mode = mode;
      options.net.address = value;
    } else if (name == "--code") {
      if (!needValue()) return false;
      if (value.size() > 8 || !std::all_of(value.begin(), value.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
          }))
        return fail("--code takes up to 8 letters: " + platform::QuotedWord(value));
      options.net.code = value;
    } else if (name == "--delay") {
      if (!needValue()) return false;
      if (!ParseUnsigned(value, number) || number < 1 || number > 60)
        return fail("--delay takes a number of frames from 1 to 60: " + platform::QuotedWord(value));
      options.net.delay = static_cast<int>(number);
    } else if (name == "--realtime") {
      if (!noValue()) return false;
      options.net.realtime = true;
    } else if (name == "--clock") {
      if (!needValue()) return false;
      if (!ParseReal(value, real) || real < 0 || real >= 86400)
        return fail("--clock takes seconds since midnight, 0 to 86399: " + platform::QuotedWord(value));
      options.net.clock = real;
    } else {
      return fail("unknown option " + platform::QuotedWord(name));
    }
  }
  if (options.net.mode == platform::NetOptions::Mode::Local && !options.net.code.empty())
    return fail("--code goes with --host, --join or --watch");
  if (options.net.mode != platform::NetOptions::Mode::Local &&
      options.net.mode != platform::NetOptions::Mode::Host && options.net.code.empty())
    return fail("--join and --watch need the host's join code (--code=CODE)");
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  options.run.commandLine = text;
  return true;
}

}  // namespace zantil
