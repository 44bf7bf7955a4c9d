// What the hosts show over and beside the picture: the key help on F1, the
// band they draw, the status line's passing words.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "frontend/key_help.h"
#include "platform/keyscript.h"
#include "platform/overlay.h"
#include "platform/platform.h"
#include "test_support.h"

namespace zantil {
namespace {

using platform::KeyString;

// A key without a character is a zero byte followed by its scan code. It is built from single
// characters, as a string literal would end at the zero.
const KeyString kF1{'\0', '\x3b'};

// Hands out the keys typed at the host, one list a frame, and keeps what
// the host was asked to show.
class TypingDisplay final : public platform::Display {
 public:
  std::deque<std::vector<KeyString>> typed;
  std::string status;
  std::vector<std::string> overlay;

  std::uint64_t WaitForNextFrame(std::uint64_t frame) override { return frame + 1; }
  void Present(const platform::Picture&) override {}
  // Appends one list per call and uses it up; with the queue empty, the frame simply has no
  // typing.
  void TakeInput(std::vector<KeyString>& keys, bool&) override {
    if (typed.empty()) return;
    for (auto& key : typed.front()) keys.push_back(key);
    typed.pop_front();
  }
  double SecondsSinceMidnight(std::uint64_t) override { return 0; }
  void SetStatus(std::string_view line) override { status = line; }
  // The span is only borrowed from the caller, so the lines are copied; an empty span leaves no
  // overlay.
  void SetOverlay(std::span<const std::string> lines) override {
    overlay.assign(lines.begin(), lines.end());
  }
};

class KeyHelpTest : public ::testing::Test {
 protected:
  // Must run before Frame or any use of display. The raw pointer is taken before the host moves
  // into the platform, which then owns it. The key help is a callback on the fixture's own
  // bindings, so a test may change them after the start.
  void Start(platform::RunConfig config = {},
             std::unique_ptr<platform::SoundService> sound = nullptr) {
    auto host = std::make_unique<TypingDisplay>();
    display = host.get();
    machine = std::make_unique<platform::Platform>(std::move(config), std::move(host),
                                                   std::move(sound));
    machine->SetKeyHelp([this] { return KeyHelpLines(bindings); });
    machine->SetTextMode();
  }
  // The keys the game reads after a frame in which `typed` were typed.
  std::vector<KeyString> Frame(std::vector<KeyString> typed) {
    display->typed.push_back(std::move(typed));
    machine->WaitRetrace();
    std::vector<KeyString> read;
    for (KeyString key; !(key = machine->PollKey()).empty();) read.push_back(key);
    return read;
  }

  // Entry 0 is empty so that players index from 1. Each row runs left, right, drop, suspend,
  // rotate, so bindings[2][4] is the second player's rotate.
  KeyTable bindings{{{}, {{{'\0', '\x4b'}, {'\0', '\x4d'}, {'\0', '\x50'}, {'\0', '\x48'}, " "}},
                     {{"4", "6", "2", "8", "0"}}}};
  TypingDisplay* display = nullptr;
  std::unique_ptr<platform::Platform> machine;
};

TEST_F(KeyHelpTest, F1ShowsTheKeysUntilTheNextKeyAndTheGameSeesNeither) {
  const zantil::testing::TempFolder dir{"zantil-help"};
  platform::RunConfig config;
  config.record = dir / "keys.txt";
  Start(config);
  EXPECT_EQ(display->status, "F1: keys");
  EXPECT_EQ(Frame({"a"}), std::vector<KeyString>{"a"});
  EXPECT_TRUE(Frame({kF1}).empty());
  ASSERT_FALSE(display->overlay.empty());
  EXPECT_EQ(display->overlay, KeyHelpLines(bindings));
  EXPECT_TRUE(Frame({}).empty()) << "the help stays without a key";
  EXPECT_FALSE(display->overlay.empty());
  // Both keys come in one frame: b is spent on closing the help, and c still goes through to the
  // game.
  EXPECT_EQ(Frame({"b", "c"}), std::vector<KeyString>{"c"}) << "the first key closes the help";
  EXPECT_TRUE(display->overlay.empty());
  machine->FinishRun();
  // The recording holds what the game read, so F1 and b, which it did not see, must be missing. It
  // is read only after FinishRun.
  const std::string recorded = zantil::testing::ReadFile(dir / "keys.txt");
  EXPECT_NE(recorded.find("1 a\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find(" c"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("F1"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find(" b"), std::string::npos) << recorded;
}

TEST_F(KeyHelpTest, TheHelpGoesBackToTheGamesNoticeAndF1BoundIsTheGames) {
  Start();
  const std::vector<std::string> pause{"PAUSED - press a key"};
  machine->SetOverlay(pause);
  Frame({kF1});
  EXPECT_NE(display->overlay, pause);
  Frame({"x"});
  EXPECT_EQ(display->overlay, pause);

  // F1 is now the second player's rotate, so it reaches the game and the pause notice stays up.
  bindings[2][4] = kF1;
  EXPECT_EQ(Frame({kF1}), std::vector<KeyString>{kF1});
  EXPECT_EQ(display->overlay, pause);
}

TEST_F(KeyHelpTest, AKeyScriptsF1GoesToTheGame) {
  platform::RunConfig config;
  // The script has to be in the config before Start copies it. Its line gives frame 1 two keys, F1
  // and a, and both arrive with nothing typed.
  ASSERT_TRUE(platform::ParseKeyScript("1 F1 a\n", config.script, nullptr));
  Start(config);
  EXPECT_EQ(Frame({}), (std::vector<KeyString>{kF1, "a"}));
  EXPECT_TRUE(display->overlay.empty());
}

TEST_F(KeyHelpTest, NoSoundDeviceIsSaidForAFewSeconds) {
  Start({}, std::make_unique<platform::SilentSound>("no sound device"));
  EXPECT_EQ(display->status, "no sound device");
  machine->SetStatus("PAUSED - press a key");
  EXPECT_EQ(display->status, "PAUSED - press a key") << "a pause says more";
  // An empty status ends the pause's claim on the line; 426 frames later the message about the
  // sound has run out and the hint shows.
  machine->SetStatus("");
  for (int frame = 0; frame < 6 * 71; ++frame) Frame({});
  EXPECT_EQ(display->status, "F1: keys");
}

TEST(KeyHelpLines, NameEveryBindingOfBothPlayers) {
  KeyTable bindings{{{},
                     {{{'\0', '\x4b'}, {'\0', '\x4d'}, {'\0', '\x50'}, {'\0', '\x48'}, " "}},
                     {{"4", "6", "2", "8", "0"}}}};
  const auto lines = KeyHelpLines(bindings);
  const std::pair<std::string, std::vector<std::string>> rows[] = {
      {"LEFT", {"cursor-left", "4"}},  {"RIGHT", {"cursor-right", "6"}},
      {"DROP", {"cursor-down", "2"}},  {"SUSPEND", {"cursor-up", "8"}},
      {"ROTATE", {"Space", "0"}},
  };
  for (const auto& [action, keys] : rows) {
    const std::string& name = action;
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const std::string& l) { return l.starts_with(name); });
    ASSERT_NE(line, lines.end()) << action;
    std::size_t at = 0;
    for (const std::string& key : keys) {
      // The second search starts where the first key was found, so the first player's key must
      // stand before the second's. After a miss, at is npos and the next search fails too.
      at = line->find(key, at);
      EXPECT_NE(at, std::string::npos) << *line;
    }
  }
  const std::string all = [&] {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
  }();
  for (const char* word : {"Esc", "Ctrl-Q", "MENU", "Space title"})
    EXPECT_NE(all.find(word), std::string::npos) << word;
  EXPECT_EQ(KeyName({'\0', '\x2d'}), "Alt-X");
}

TEST(OverlayBand, DarkensOnlyItsRowsAndWritesInTheFontsLettering) {
  std::array<std::uint8_t, platform::kFontBytes> font{};
  const int p = platform::LetteringGlyph('p');
  ASSERT_EQ(p, platform::LetteringGlyph('P'));
  // Only the p glyph gets any pixels, and of those just the leftmost in each scan line: 0x80 is
  // the top bit. Since p and P share a glyph, drawing P must light column x and leave x + 1 unlit.
  for (int scan = 0; scan < platform::kScanLines; ++scan)
    font[static_cast<std::size_t>(p) * platform::kScanLines + scan] = 0x80;
  std::vector<std::uint32_t> pixels(platform::kPictureWidth * platform::kPictureHeight, 0xAAAAAA);
  const std::vector<std::string> lines{"P"};
  const auto rows = platform::OverlayBandRows(lines);
  // One line of text makes a band of three rows, 11 to 13 with bottom exclusive, and the text
  // stands in the middle one.
  EXPECT_EQ(rows.bottom - rows.top, 3);
  EXPECT_EQ(rows.top, 11);
  platform::DrawOverlayBand(pixels, font, lines);
  const auto at = [&](int x, int y) { return pixels[y * platform::kPictureWidth + x]; };
  EXPECT_EQ(at(0, rows.top * platform::kScanLines - 1), 0xAAAAAAu);
  EXPECT_EQ(at(0, rows.bottom * platform::kScanLines), 0xAAAAAAu);
  EXPECT_LT(at(0, rows.top * platform::kScanLines) & 0xFF00, 0xAA00u) << "darkened";
  const int x = platform::OverlayLeft(lines) * platform::kCellWidth;
  EXPECT_EQ(at(x, (rows.top + 1) * platform::kScanLines), 0xFFFFFFu);
  EXPECT_NE(at(x + 1, (rows.top + 1) * platform::kScanLines), 0xFFFFFFu);
}

}  // namespace
}  // namespace zantil
