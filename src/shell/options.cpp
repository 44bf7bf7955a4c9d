/*
 * Turns the command line into an Options record and prints the help from the same table, so the
 * parser and --help cannot disagree on names or value forms. ParseOptions splits an argument into
 * name and value, looks the name up in kOptions and calls that entry's apply, which checks the
 * text with the small parsers at the top and stores it. Arguments that are not options are joined
 * into run.commandLine. Rules that span several options are checked once the whole line has been
 * read, so the order of options does not matter to them. UsageText walks the same table once per
 * group and wraps the descriptions into a column.
 */
#include "shell/options.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace zantil {

namespace {

// Takes plain decimal digits only: from_chars skips no blanks and, for an unsigned type, accepts
// no sign, so "-1" is refused instead of wrapping to a huge number. The ptr == end test refuses
// trailing text; for "12x" value has already become 12 by then, so callers must look at the result
// before using it. A number too big for the type fails through ec.
bool ParseUnsigned(const std::string& text, unsigned long long& value) {
  if (text.empty()) return false;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// A whole number from `low` to `high`.
bool ParseInRange(const std::string& text, int low, int high, int& value) {
  // Reads into a local so that `value` changes only on success; callers can therefore pass a field
  // of Options directly. `low` must not be negative, because the cast would turn it into a huge
  // lower bound.
  unsigned long long number = 0;
  if (!ParseUnsigned(text, number) || number < static_cast<unsigned long long>(low) ||
      number > static_cast<unsigned long long>(high))
    return false;
  value = static_cast<int>(number);
  return true;
}

// Takes whatever std::stod takes, which includes exponents such as "1e2". As with ParseUnsigned,
// value may have been written even when the result is false, so callers parse into a local.
bool ParseReal(const std::string& text, double& value) {
  if (text.empty()) return false;
  std::size_t used = 0;
  try {
    value = std::stod(text, &used);
  } catch (...) {
    // stod throws when there is no number at all and when it is out of range, as "1e999" is; both
    // become a plain refusal.
    return false;
  }
  // `used` is where stod stopped, so "60fps" fails with 2 of 5 characters read. stod also reads
  // "nan" and "inf"; they must be refused here, because a NaN would pass range tests written as
  // real < 1 || real > 1000, both being false for it.
  return used == text.size() && std::isfinite(value);
}

bool ValidDate(const std::string& text) {
  // The length is tested first, which makes the fixed indexes here and below valid.
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  // With these eight places known to be digits, the stoi calls below cannot throw and cannot meet
  // a sign or a blank.
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // Month 00 or 13 and day 00 get through to this point; the calendar's ok() is what refuses them.
  const int month = std::stoi(text.substr(0, 2));
  const int day = std::stoi(text.substr(3, 2));
  const int year = std::stoi(text.substr(6, 4));
  // A day that exists: no 02-31, and 02-29 only in a leap year.
  return std::chrono::year_month_day{std::chrono::year{year},
                                     std::chrono::month{static_cast<unsigned>(month)},
                                     std::chrono::day{static_cast<unsigned>(day)}}
      .ok();
}

// Returns false in every case, so a parser can write return Fail(...) in one step. A null `error`
// is allowed and drops the message.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

std::string Quoted(const std::string& word) { return platform::QuotedWord(word); }

using Group = OptionSpec::Group;

// --host, --join, --watch: one of them, with its address.
bool SetNetMode(platform::NetOptions::Mode mode, const std::string& address, Options& options,
                std::string* error) {
  // Local stands for no choice made yet. Giving the same option twice is accepted and the later
  // address replaces the earlier one; --host followed by --join is refused.
  if (options.net.mode != platform::NetOptions::Mode::Local && options.net.mode != mode)
    return Fail(error, "--host, --join and --watch go one at a time");
  options.net.mode = mode;
  options.net.address = address;
  return true;
}

// The options, each with its parser. --help lists them by group in this order.
const OptionSpec kOptions[] = {
    {"--display", "window|terminal|none", Group::Playing,
     "the game window (the default; with no graphical display, this "
     "terminal); this terminal, also over SSH, at 80 x 23 characters or more; "
     "or headless: no window, no sound device, virtual time, as fast as the "
     "CPU allows",
     [](const std::string& value, Options& options, std::string* error) {
       // Window is also the default of options.display, so the value alone cannot tell an explicit
       // --display=window from no option; this flag keeps that difference.
       options.displayGiven = true;
       if (value == "window") {
         options.display = Options::Display::Window;
       } else if (value == "none") {
         options.display = Options::Display::None;
       } else if (value == "terminal") {
         options.display = Options::Display::Terminal;
       } else {
         return Fail(error,
                     "--display takes window, terminal or none, not \"" + Quoted(value) + "\"");
       }
       return true;
     }},
    {"--terminal", "text|glyphs|sextants", Group::Playing,
     "in the terminal: letters and blocks, one character a cell (the "
     "default); the font's glyphs drawn in quadrant blocks; or in block "
     "sextants, for fonts that have them (both need 160 x 48 characters)",
     [](const std::string& value, Options& options, std::string* error) {
       // The words compared here must stay the same as those in the entry's value text, which is
       // what --help shows. The same holds for the other entries that list their choices.
       if (value == "text") {
         options.terminal.style = platform::TerminalOptions::Style::Text;
       } else if (value == "glyphs") {
         options.terminal.style = platform::TerminalOptions::Style::Glyphs;
       } else if (value == "sextants") {
         options.terminal.style = platform::TerminalOptions::Style::Sextants;
       } else {
         return Fail(error,
                     "--terminal takes text, glyphs or sextants, not \"" + Quoted(value) + "\"");
       }
       return true;
     }},
    {"--colours", "16|256|24bit", Group::Playing,
     "in the terminal: the 16 standard colours, the 256-colour palette or 24-bit "
     "colour (the default: 24-bit when COLORTERM says so, 16 inside tmux or "
     "screen, else 256 when TERM says so, else 16)",
     [](const std::string& value, Options& options, std::string* error) {
       using Colours = platform::TerminalOptions::Colours;
       if (value == "16") {
         options.terminal.colours = Colours::Standard16;
       } else if (value == "256") {
         options.terminal.colours = Colours::Palette256;
       } else if (value == "24bit") {
         options.terminal.colours = Colours::TrueColour;
       } else {
         return Fail(error, "--colours takes 16, 256 or 24bit, not \"" + Quoted(value) + "\"");
       }
       return true;
     }},
    {"--no-hold", nullptr, Group::Playing,
     "let play go on while the window is minimised or without the focus (by "
     "default no frame passes then, after a second)",
     [](const std::string&, Options& options, std::string*) {
       // The field has the opposite sense to the option: giving --no-hold clears it.
       options.window.hold = false;
       return true;
     }},
    {"--scale", "N", Group::Playing,
     "window size as N times 640 x 350 (4:3: 640 x 480)",
     [](const std::string& value, Options& options, std::string* error) {
       // Written straight into the field, which is safe because ParseInRange leaves it alone on
       // failure: --scale=17 gives the message and keeps the former scale.
       if (!ParseInRange(value, 1, 16, options.window.scale))
         return Fail(error, "--scale takes 1..16: " + Quoted(value));
       return true;
     }},
    {"--fullscreen", nullptr, Group::Playing, "start in fullscreen (Alt+Enter toggles)",
     [](const std::string&, Options& options, std::string*) {
       options.window.fullscreen = true;
       return true;
     }},
    {"--aspect", "4:3|square", Group::Playing,
     "show the picture as the monitor did (the default), or with square pixels",
     [](const std::string& value, Options& options, std::string* error) {
       if (value == "4:3") {
         options.window.squarePixels = false;
       } else if (value == "square") {
         options.window.squarePixels = true;
       } else {
         return Fail(error, "--aspect takes 4:3 or square, not \"" + Quoted(value) + "\"");
       }
       return true;
     }},
    {"--mute", nullptr, Group::Playing, "no sound",
     [](const std::string&, Options& options, std::string*) {
       // Kept apart from the volume, so --mute and --volume can be given together in either order
       // without one overwriting the other.
       options.run.mute = true;
       return true;
     }},
    {"--volume", "0..100", Group::Playing, "sound volume (default 70)",
     [](const std::string& value, Options& options, std::string* error) {
       if (!ParseInRange(value, 0, 100, options.run.volume))
         return Fail(error, "--volume takes 0..100: " + Quoted(value));
       return true;
     }},
    {"--dir", "DIR", Group::Playing,
     "folder of ZANTIL.KEY and ZANTIL.SCO (default: $XDG_DATA_HOME/zantil or "
     "~/.local/share/zantil; --dir=. the current folder)",
     [](const std::string& value, Options& options, std::string*) {
       // Assigning makes the optional hold a value, which is how --dir is told from its absence.
       // An empty folder name does not get here from ParseOptions, which refuses "--dir=" first.
       options.dir = value;
       return true;
     }},
    {"--host", "ADDRESS:PORT", Group::Playing,
     "play TEAM over the network: wait for a partner on ADDRESS:PORT (default "
     "0.0.0.0:7086) and show the join code; the host plays BLUE",
     [](const std::string& value, Options& options, std::string* error) {
       // A bare --host arrives with an empty value and is stored as an empty address. This is the
       // one entry with valueOptional set; the nullptr before it is the alias, spelled out because
       // the initialisers are positional.
       return SetNetMode(platform::NetOptions::Mode::Host, value, options, error);
     },
     nullptr, true},
    {"--join", "ADDRESS:PORT", Group::Playing,
     "join a host as RED, with --code; the guest plays with its own BLUE keys",
     [](const std::string& value, Options& options, std::string* error) {
       return SetNetMode(platform::NetOptions::Mode::Join, value, options, error);
     }},
    {"--watch", "ADDRESS:PORT", Group::Playing,
     "follow a host's game without playing, with --code",
     [](const std::string& value, Options& options, std::string* error) {
       return SetNetMode(platform::NetOptions::Mode::Watch, value, options, error);
     }},
    {"--code", "CODE", Group::Playing,
     "the join code the host showed; on the host, fixes the code",
     [](const std::string& value, Options& options, std::string* error) {
       // Explicit ranges keep the test to the ASCII letters whatever the locale. Case is kept as
       // typed. An empty code would pass here, but ParseOptions refuses it earlier, and its
       // closing checks rely on an empty code meaning that none was given.
       if (value.size() > 8 || !std::all_of(value.begin(), value.end(), [](char c) {
             return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           }))
         return Fail(error, "--code takes up to 8 letters: " + Quoted(value));
       options.net.code = value;
       return true;
     }},
    {"--delay", "N", Group::Playing,
     "network play: the input delay in frames (default: chosen from the round trip)",
     [](const std::string& value, Options& options, std::string* error) {
       int delay = 0;
       if (!ParseInRange(value, 1, 60, delay))
         return Fail(error, "--delay takes a number of frames from 1 to 60: " + Quoted(value));
       options.net.delay = delay;
       return true;
     }},
    {"--window", "N", Group::Playing,
     "network play, on the host: frames of keys each message carries, 1 to 8 (default 1): "
     "fewer messages, a longer input delay",
     [](const std::string& value, Options& options, std::string* error) {
       if (!ParseInRange(value, 1, 8, options.net.window))
         return Fail(error, "--window takes a number of frames from 1 to 8: " + Quoted(value));
       return true;
     }},
    {"--help", nullptr, Group::Playing, "show this help and exit",
     [](const std::string&, Options& options, std::string*) {
       // Only sets the flag; parsing goes on, so "--help --bogus" still ends in the unknown option
       // error.
       options.help = true;
       return true;
     },
     "-h"},
    {"--version", nullptr, Group::Playing, "show the version and the licence and exit",
     [](const std::string&, Options& options, std::string*) {
       options.version = true;
       return true;
     }},

    {"--seed", "N", Group::Testing, "seed the random numbers with N",
     [](const std::string& value, Options& options, std::string* error) {
       unsigned long long number = 0;
       // The full unsigned 64-bit range is accepted, 0 included; 18446744073709551616 is one too
       // many and is refused.
       if (!ParseUnsigned(value, number))
         return Fail(error, "--seed takes a whole number: " + Quoted(value));
       options.run.seed = number;
       return true;
     }},
    {"--date", "MM-DD-YYYY", Group::Testing, "today's date for the score tables",
     [](const std::string& value, Options& options, std::string* error) {
       if (!ValidDate(value)) return Fail(error, "--date takes MM-DD-YYYY: " + Quoted(value));
       // Stored as the text that was checked, so the MM-DD-YYYY form is kept.
       options.run.date = value;
       return true;
     }},
    {"--hz", "F", Group::Testing, "frames per second (default 70.086)",
     [](const std::string& value, Options& options, std::string* error) {
       double real = 0;
       // ParseReal comes first because it fills `real` and rules out NaN. Both bounds are
       // accepted, and so are fractions such as 59.94.
       if (!ParseReal(value, real) || real < 1 || real > 1000)
         return Fail(error, "--hz takes a rate from 1 to 1000: " + Quoted(value));
       options.run.hz = real;
       return true;
     }},
    {"--assets", "DIR", Group::Testing, "where ZANTIL.FNT and ZANTIL.SCR are looked for first",
     [](const std::string& value, Options& options, std::string*) {
       options.run.assetsDir = value;
       return true;
     }},
    {"--keys", "FILE", Group::Testing, "feed a key script to the keyboard",
     [](const std::string& value, Options& options, std::string*) {
       options.keysFile = value;
       return true;
     }},
    {"--record", "FILE", Group::Testing, "write every key received, as a key script",
     [](const std::string& value, Options& options, std::string*) {
       options.run.record = value;
       return true;
     }},
    {"--frames", "N", Group::Testing, "end the run at the start of frame N",
     [](const std::string& value, Options& options, std::string* error) {
       unsigned long long number = 0;
       if (!ParseUnsigned(value, number))
         return Fail(error, "--frames takes a whole number: " + Quoted(value));
       options.run.frames = number;
       return true;
     }},
    {"--dump", "FILE", Group::Testing, "at the end, write the 4000 displayed bytes",
     [](const std::string& value, Options& options, std::string*) {
       options.run.dump = value;
       return true;
     }},
    {"--screenshot", "FILE", Group::Testing, "at the end, write a PNG of the picture",
     [](const std::string& value, Options& options, std::string*) {
       options.run.screenshot = value;
       return true;
     }},
    {"--audio-out", "FILE.wav", Group::Testing, "headless: render the sound to a WAV file",
     [](const std::string& value, Options& options, std::string*) {
       options.run.audioOut = value;
       return true;
     }},
    {"--clock", "SECONDS", Group::Testing,
     "the clock at the first frame, in seconds since midnight (headless runs, replays)",
     [](const std::string& value, Options& options, std::string* error) {
       double real = 0;
       // The upper bound is exclusive: a day has 86400 seconds, so that value would already be the
       // next midnight.
       if (!ParseReal(value, real) || real < 0 || real >= 86400)
         return Fail(error, "--clock takes seconds since midnight, 0 to 86399: " + Quoted(value));
       options.net.clock = real;
       return true;
     }},
    {"--realtime", nullptr, Group::Testing,
     "a headless run (local or networked) keeps the frame rate instead of "
     "running as fast as it can",
     [](const std::string&, Options& options, std::string*) {
       options.net.realtime = true;
       return true;
     }},
};

// Appends text to out in lines of at most `width` characters, each but the
// first indented to `indent`, the first starting at column `column`.
void AppendWrapped(std::string& out, std::size_t column, const std::string& text) {
  // Help text starts after 25 columns and ends by column 79, which leaves 54 characters a line.
  constexpr std::size_t indent = 25, width = 79;
  // Keeps at least two spaces between option and description. "  --host[=ADDRESS:PORT]" is 23
  // characters long and gets 2 spaces; "  --colours=16|256|24bit" is 24 long, so its description
  // starts on the next line.
  if (column >= indent - 1) {
    out += '\n';
    column = 0;
  }
  out.append(indent - column, ' ');
  column = indent;
  std::size_t at = 0;
  bool lineStart = true;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    // The 1 is the space before the word: at column 70 a word of 8 letters ends at 79 and fits,
    // one of 9 wraps. A word at the start of a line is not wrapped, so one longer than the line is
    // written whole instead of producing empty lines.
    if (!lineStart && column + 1 + word.size() > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      lineStart = true;
    }
    if (!lineStart) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineStart = false;
    // Steps over the space. After the last word this is one past the size, which ends the loop.
    at = end + 1;
  }
  out += '\n';
}

}  // namespace

// The span refers to a static array, so it and the strings in it stay valid for the whole run.
std::span<const OptionSpec> OptionTable() { return kOptions; }

std::string UsageLine() { return "Usage: zantil [OPTION]... [NUMBER]\n"; }

std::string UsageText() {
  std::string text = UsageLine() +
                     "Play ZANTIL, the falling-blocks puzzle game for one or two players.\n"
                     "NUMBER is how many seconds the demonstration player may think about\n"
                     "each piece (0.5 when absent).\n";
  // A new Group needs a row here; without one its options would parse but not appear in the help.
  const struct {
    Group group;
    const char* heading;
  } groups[] = {{Group::Playing, "Playing:"}, {Group::Testing, "Testing and recording:"}};
  for (const auto& g : groups) {
    text += std::string("\n") + g.heading + "\n";
    for (const OptionSpec& option : kOptions) {
      if (option.group != g.group) continue;
      // Builds the left column, for example "  -h, --help" for a flag with an alias, "  --seed=N"
      // for a needed value and "  --host[=ADDRESS:PORT]" for an optional one.
      std::string left = "  ";
      if (option.alias) left += std::string(option.alias) + ", ";
      left += option.name;
      if (option.value)
        left += option.valueOptional ? std::string("[=") + option.value + "]"
                                     : std::string("=") + option.value;
      text += left;
      // The length of what was just written is the column the description starts from.
      AppendWrapped(text, left.size(), option.help);
    }
  }
  return text;
}

std::string VersionText(const std::string& version) {
  return "zantil " + version +
         "\n"
         "Copyright (c) 2026 the ZANTIL developers\n"
         "Licence: MIT <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

// Values are stored as the arguments are read, so after a failure `options` may hold those that
// came before the bad one. A repeated option simply applies again, and the later value stands.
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
    // The size test guards arg[1] and makes an empty argument or a lone "-" a word. "-5" and "-.5"
    // are words too, while "-h" and "--seed=5" go on to the lookup. After "--" everything is a
    // word, even a second "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9') ||
        arg[1] == '.') {
      words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // A short form ("-h") stands alone; a long one may take "=VALUE".
    const auto eq = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    // With no "=" eq is npos and substr returns the whole argument. The first "=" splits, so
    // "--dir=a=b" gives the value "a=b". A short form is not split: "-h=1" is looked up as it
    // stands and is unknown.
    const std::string name = arg.substr(0, eq);
    const bool hasValue = eq != std::string::npos;
    const std::string value = hasValue ? arg.substr(eq + 1) : std::string();
    const OptionSpec* option = nullptr;
    for (const OptionSpec& candidate : kOptions) {
      if (name == candidate.name || (candidate.alias && name == candidate.alias)) option = &candidate;
    }
    if (!option) return fail("unknown option " + platform::QuotedWord(name));
    // "--seed" and "--seed=" are refused alike, so an apply that needs a value does not see an
    // empty one. "--host=" passes and means the same as "--host".
    if (option->value && !option->valueOptional && (!hasValue || value.empty())) {
      return fail("option " + platform::QuotedWord(name) + " needs a value (" +
                  platform::QuotedWord(name) + "=...)");
    }
    // Tests for the "=" and not for the text after it, so "--mute=" is refused as well.
    if (!option->value && hasValue) {
      return fail("option " + platform::QuotedWord(name) + " takes no value");
    }
    if (!option->apply(value, options, error)) return false;
  }
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  // Holds the non-option words joined by single spaces, as "0.5". Whether they form a number is
  // not checked here.
  options.run.commandLine = text;
  using Mode = platform::NetOptions::Mode;
  // Checked after the loop, so --code may stand before or after the option it belongs to. The host
  // may leave the code out; a guest or watcher may not.
  if (options.net.mode == Mode::Local && !options.net.code.empty())
    return fail("--code goes with --host, --join or --watch");
  if ((options.net.mode == Mode::Join || options.net.mode == Mode::Watch) && options.net.code.empty())
    return fail("--join and --watch need the host's join code (--code=CODE)");
  return true;
}

}  // namespace zantil
