// Key scripts: items, names, commands, comments and errors; recording and
// parsing are inverses.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/keyscript.h"
#include "shell/options.h"
#include "test_support.h"

namespace zantil::platform {
namespace {

// Built from a list of characters, for a literal starting with a zero byte would give an empty
// string.
std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

TEST(KeyScript, ItemsBecomeKeys) {
  // The number after x: is hexadecimal and the one after e: decimal, so x:23 is byte 35, the '#',
  // while e:59 is the same key as F1. Ctrl with a letter gives its place in the alphabet: Q is the
  // 17th, hence 0x11. The '#' needs the x: form because a bare one would start a comment.
  const struct {
    const char* item;
    std::string key;
  } cases[] = {{"a", "a"},          {"Z", "Z"},
               {"/", "/"},          {"Space", " "},
               {"Enter", "\r"},     {"Esc", "\x1b"},
               {"Backspace", "\b"}, {"Tab", "\t"},
               {"Up", Ext(72)},     {"Down", Ext(80)},
               {"Left", Ext(75)},   {"Right", Ext(77)},
               {"Home", Ext(71)},   {"End", Ext(79)},
               {"PgUp", Ext(73)},   {"PgDn", Ext(81)},
               {"Ins", Ext(82)},    {"Del", Ext(83)},
               {"F1", Ext(59)},     {"F10", Ext(68)},
               {"Ctrl+Q", "\x11"},  {"Ctrl+A", "\x01"},
               {"Alt+Q", Ext(16)},  {"Alt+A", Ext(30)},
               {"x:23", "#"},       {"x:00", std::string(1, '\0')},
               {"e:59", Ext(59)}};
  for (const auto& c : cases) {
    KeyScript script;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(std::string("7 ") + c.item, script, &error)) << c.item << error;
    ASSERT_EQ(script.lines.size(), 1u);
    EXPECT_EQ(script.lines[0].frame, 7u);
    ASSERT_EQ(script.lines[0].items.size(), 1u);
    EXPECT_EQ(script.lines[0].items[0].key, c.key) << c.item;
    // What the recorder writes reads back as the same key.
    KeyScript again;
    // The error pointer may be null when the caller wants no message.
    ASSERT_TRUE(ParseKeyScript("1 " + KeyItemText(c.key), again, nullptr)) << c.item;
    EXPECT_EQ(again.lines[0].items[0].key, c.key) << c.item;
  }
}

TEST(KeyScript, CommandsCommentsAndOrder) {
  KeyScript script;
  std::string error;
  ASSERT_TRUE(
      ParseKeyScript("# a title\n\n10 a b   # two keys\n10 dump=x.bin shot=x.png\n"
                     "  20 quit\n",
                     script, &error))
      << error;
  // The title and the blank line give no script line. The two lines for frame 10 stay apart: a
  // frame may repeat, it just may not go back.
  ASSERT_EQ(script.lines.size(), 3u);
  EXPECT_EQ(script.lines[0].items.size(), 2u);
  EXPECT_EQ(script.lines[1].items[0].kind, ScriptItem::Kind::Dump);
  EXPECT_EQ(script.lines[1].items[0].file, "x.bin");
  EXPECT_EQ(script.lines[1].items[1].kind, ScriptItem::Kind::Shot);
  EXPECT_EQ(script.lines[2].frame, 20u);
  EXPECT_EQ(script.lines[2].items[0].kind, ScriptItem::Kind::Quit);
}

TEST(KeyScript, BadLinesNameTheirNumber) {
  // Line numbers start at 1. The number forms fail on a wrong digit (1G) as well as on a value too
  // large: x:100 is 256, one more than a byte holds, and e:300 is above 255.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"1 a\nx b\n", "line 2: "},
      {"1 a\n2 Sapce\n", "line 2: unknown item: Sapce"},
      {"5 a\n3 b\n", "line 2: frame 3 comes after frame 5"},
      {"1 x:1G\n", "line 1: x: takes a byte"},
      {"1 x:100\n", "line 1: x: takes a byte"},
      {"1 e:300\n", "line 1: e: takes a scan code"},
      {"1 dump=\n", "line 1: missing file name"},
      {"-1 a\n", "line 1: "},
      {"1 Ctrl+1\n", "line 1: unknown item"},
  };
  for (const auto& c : cases) {
    KeyScript script;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.text, script, &error)) << c.text;
    // Searching backwards from position 0 can match nowhere but at the start, so this asks whether
    // the message begins with the expected text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
  }
}

TEST(KeyScript, AHashStartsACommentOnlyWhereAnItemWouldStart) {
  KeyScript script;
  std::string error;
  // The '#' inside a#b.bin belongs to the name, while the one after a blank hides the shot
  // command. The second line is all comment, which leaves two lines, and the last keeps b alone.
  ASSERT_TRUE(ParseKeyScript("10 dump=a#b.bin # shot=x.png\n#20 a\n30 b #c d\n", script, &error))
      << error;
  ASSERT_EQ(script.lines.size(), 2u);
  ASSERT_EQ(script.lines[0].items.size(), 1u);
  EXPECT_EQ(script.lines[0].items[0].file, "a#b.bin");
  EXPECT_EQ(script.lines[1].items.size(), 1u);
  // With no blank before the '#', the whole word is taken as one item, and no such key exists.
  EXPECT_FALSE(ParseKeyScript("1 a#b\n", script, &error));
  EXPECT_EQ(error, "line 1: unknown item: a#b");
}

TEST(KeyScript, MessagesEscapeControlBytesAndCutLongWords) {
  KeyScript script;
  std::string error;
  // The message goes to a terminal, where a raw escape byte would be obeyed instead of shown. It
  // comes out as a backslash, x and two capital hex digits.
  EXPECT_FALSE(ParseKeyScript("1 \x1b]0;x\x07\n", script, &error));
  EXPECT_EQ(error, "line 1: unknown item: \\x1B]0;x\\x07");
  // The x makes the word no number. The message quotes its first 40 characters and puts three dots
  // for the other 4961.
  EXPECT_FALSE(ParseKeyScript(std::string(5000, '7') + "x a\n", script, &error));
  EXPECT_EQ(error,
            "line 1: a line begins with its frame number, not \"" + std::string(40, '7') + "...\"");
}

TEST(KeyScript, AFileIsReadAsAStreamAndItsTextParsesToTheSameLines) {
  testing::TempFolder folder("zantil-keyscript");
  const auto path = folder / "keys.txt";
  const std::string text = "# title\n5 a Up x:23 Ctrl+B\n5\n9 dump=d#1.bin shot=s.png quit\n";
  // The stream is a temporary, so the file is flushed and closed before the reader opens it. Its
  // last line goes back from frame 12 to 11, an error that must not spoil the lines before it.
  std::ofstream(path) << text << "12 b\n11 c\n";
  KeyScriptReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(path, &error)) << error;
  KeyScript expected, read;
  ASSERT_TRUE(ParseKeyScript(text + "12 b\n", expected, &error)) << error;
  ScriptLine line;
  while (reader.Next(line, &error)) read.lines.push_back(line);
  EXPECT_EQ(error, path.string() + ", line 6: frame 11 comes after frame 12");
  ASSERT_EQ(read.lines.size(), expected.lines.size());
  for (std::size_t i = 0; i < read.lines.size(); ++i) {
    EXPECT_EQ(read.lines[i].frame, expected.lines[i].frame);
    EXPECT_EQ(read.lines[i].items, expected.lines[i].items);
  }
  // The check reads on to the last line, so it finds the same wrong order there.
  EXPECT_FALSE(CheckKeyScript(path, &error));

  // Written back, the lines parse to the same items.
  KeyScript again;
  ASSERT_TRUE(ParseKeyScript(KeyScriptText(expected), again, &error)) << error;
  ASSERT_EQ(again.lines.size(), expected.lines.size());
  for (std::size_t i = 0; i < again.lines.size(); ++i)
    EXPECT_EQ(again.lines[i].items, expected.lines[i].items);

  // Blanks alone would be an empty line; this one is refused for its length, one over the limit.
  std::ofstream(path) << std::string(KeyScriptReader::kLongestLine + 1, ' ') << "\n";
  EXPECT_FALSE(CheckKeyScript(path, &error));
  EXPECT_NE(error.find("line 1: the line is longer than"), std::string::npos) << error;
}
}  // namespace
}  // namespace zantil::platform

namespace zantil {
namespace {

TEST(Options, ParseOptionsAndTheCommandLineNumber) {
  Options options;
  std::string error;
  // The settings are spread over the parts of Options: run takes those for the run itself, window
  // the scale and pixel shape, and display, dir and help stand on their own.
  ASSERT_TRUE(
      ParseOptions({"--display=none", "--seed=7", "--date=12-18-2026", "--hz=60", "--frames=100",
                    "--mute", "1.5", "--scale=2", "--aspect=square", "--dir=."},
                   options, &error))
      << error;
  EXPECT_EQ(options.display, Options::Display::None);
  EXPECT_EQ(options.run.seed, 7u);
  EXPECT_EQ(options.run.date, "12-18-2026");
  EXPECT_DOUBLE_EQ(options.run.hz, 60);
  EXPECT_EQ(options.run.frames, 100u);
  EXPECT_TRUE(options.run.mute);
  EXPECT_EQ(options.window.scale, 2);
  EXPECT_TRUE(options.window.squarePixels);
  // Options after NUMBER are options too.
  EXPECT_EQ(options.run.commandLine, "1.5");
  EXPECT_EQ(options.dir, std::filesystem::path("."));
  EXPECT_FALSE(options.help);
}

TEST(Options, HelpNegativeNumbersAndTheEndOfOptions) {
  // A minus before a digit or a point starts a number, not an option. After a bare -- nothing is
  // an option any more, and the words left are joined with one blank.
  const struct {
    std::vector<std::string> args;
    bool help;
    const char* commandLine;
  } cases[] = {
      {{"-h"}, true, ""},
      {{"2", "-h"}, true, "2"},
      {{"-1.5"}, false, "-1.5"},
      {{"-.5", "--mute"}, false, "-.5"},
      {{"--", "--help", "-h"}, false, "--help -h"},
  };
  for (const auto& c : cases) {
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions(c.args, options, &error)) << c.args[0] << ": " << error;
    EXPECT_EQ(options.help, c.help) << c.args[0];
    EXPECT_EQ(options.run.commandLine, c.commandLine) << c.args[0];
  }
}

TEST(Options, BadOptionsAreRefusedWithAReason) {
  // A date needs a month from 1 to 12 and a day which that month has: 02-29-2025 fails because
  // 2025 is no leap year, and 04-31 because April ends on the 30th. A value is refused where none
  // belongs, as with --mute, just as a missing one is with --seed.
  const struct {
    const char* arg;
    const char* error;
  } cases[] = {
      {"--bogus", "unknown option --bogus"},
      {"-x", "unknown option -x"},
      {"--seed=x", "--seed takes a whole number"},
      {"--seed", "option --seed needs a value"},
      {"--date=2026-12-18", "--date takes MM-DD-YYYY"},
      {"--date=13-01-2026", "--date takes MM-DD-YYYY"},
      {"--date=02-31-2026", "--date takes MM-DD-YYYY"},
      {"--date=02-29-2025", "--date takes MM-DD-YYYY"},
      {"--date=04-31-2026", "--date takes MM-DD-YYYY"},
      {"--date=00-10-2026", "--date takes MM-DD-YYYY"},
      {"--display=tv", "--display takes window, terminal or none"},
      {"--hz=0", "--hz takes a rate"},
      {"--volume=101", "--volume takes 0..100"},
      {"--mute=yes", "option --mute takes no value"},
      {"--scale=0", "--scale takes 1..16"},
      {"--aspect=16:9", "--aspect takes 4:3 or square"},
  };
  for (const auto& c : cases) {
    Options options;
    std::string error;
    EXPECT_FALSE(ParseOptions({c.arg}, options, &error)) << c.arg;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.arg << " gave: " << error;
  }
}

TEST(Options, RealDaysAreTakenAndMessagesQuoteWordsSafely) {
  // 2024 is a leap year, so its 29 February exists, and the year 0000 is allowed.
  for (const char* date : {"02-29-2024", "12-31-2026", "01-01-0000"}) {
    Options options;
    std::string error;
    EXPECT_TRUE(ParseOptions({std::string("--date=") + date}, options, &error)) << error;
  }
  const struct {
    std::string arg;
    std::string error;
  } cases[] = {
      {"--seed=1\x1b[2J", "--seed takes a whole number: 1\\x1B[2J"},
      {"--bo\tgus", "unknown option --bo\\x09gus"},
      {"--display=" + std::string(100, 'w'),
       "--display takes window, terminal or none, not \"" + std::string(40, 'w') + "...\""},
  };
  for (const auto& c : cases) {
    Options options;
    std::string error;
    EXPECT_FALSE(ParseOptions({c.arg}, options, &error));
    // The whole message is compared here, not just its start, so the escaping and the cut after 40
    // characters are fixed to the letter.
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace zantil
