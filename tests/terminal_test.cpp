// The terminal display: key sequences, the characters and colours sent for a
// picture, and the terminal given back when a run ends.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/screen_painter.h"
#include "test_support.h"

namespace {

using namespace zantil::platform;
using Style = TerminalOptions::Style;

std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

struct KeyCase {
  std::string bytes;
  std::vector<KeyString> keys;
};

TEST(TerminalKeys, SequencesBecomePcKeys) {
  const KeyCase cases[] = {
      {"a", {"a"}},
      {"Q7 ", {"Q", "7", " "}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {Ext(72), Ext(80), Ext(77), Ext(75)}},
      {"\x1bOA\x1bOD", {Ext(72), Ext(75)}},  // application cursor
      {"\x1b[1;5C", {Ext(77)}},              // with a modifier
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~", {Ext(71), Ext(79), Ext(71), Ext(79)}},
      {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {Ext(73), Ext(81), Ext(82), Ext(83)}},
      {"\x1bOP\x1bOS\x1b[15~\x1b[21~", {Ext(59), Ext(62), Ext(63), Ext(68)}},
      {"\x1b[11~\x1b[[B", {Ext(59), Ext(60)}},  // vt220, Linux console
      {"\x1b", {"\x1b"}},                       // Esc alone
      {"\x1b\x1b[A", {"\x1b", Ext(72)}},
      {"\x1bq\x1bX", {Ext(16), Ext(45)}},  // Alt+Q, Alt+X
      {"\x1bO", {Ext(24)}},                // Alt+O, nothing after
      {"\x11\x01", {"\x11", "\x01"}},      // Ctrl+Q, Ctrl+A
      {"\r\n\t\x7f\x08", {"\r", "\r", "\t", "\b", "\b"}},
      {"\xc3\xa9", {"\xe9"}},       // UTF-8 e acute
      {"\xe2\x82\xac", {}},         // euro: no PC key
      {"\x1b[24~\x1b[Z\x1b[", {}},  // F12, Shift+Tab, cut off
  };
  for (const auto& c : cases) {
    const DecodedKeys decoded = DecodeTerminalKeys(c.bytes);
    EXPECT_EQ(decoded.keys, c.keys) << "bytes: " << testing::PrintToString(c.bytes);
    EXPECT_FALSE(decoded.quit);
  }
}

TEST(TerminalKeys, CtrlCAsksToQuit) {
  const DecodedKeys decoded = DecodeTerminalKeys("x\x03");
  EXPECT_TRUE(decoded.quit);
  EXPECT_EQ(decoded.keys, std::vector<KeyString>{"x"});
}

// A picture with a font whose glyph 1 is solid, 160/161 (the big A) and 176
// (the big I) have dots, everything else blank; palette as the game sets it.
Picture SmallPicture() {
  Picture p;
  for (int line = 0; line < kScanLines; ++line) {
    p.font[1 * kScanLines + line] = 0xFF;
    p.font[160 * kScanLines + line] = 0x3C;
    p.font[161 * kScanLines + line] = 0x3C;
    p.font[176 * kScanLines + line] = 0x18;
  }
  p.palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x26, 0x07,
               0x38, 0x09, 0x12, 0x1B, 0x24, 0x2D, 0x36, 0x3F};
  p.blink = false;
  return p;
}

void Put(Picture& p, int row, int column, int glyph, int colour) {
  p.cells[(row * kColumns + column) * 2] = static_cast<std::uint8_t>(glyph);
  p.cells[(row * kColumns + column) * 2 + 1] = static_cast<std::uint8_t>(colour);
}

TEST(TerminalPainter, FirstPictureInColourThenOnlyChangedCells) {
  ScreenPainter painter(Style::Text, ColourDepth::TrueColour);
  painter.Resize(80, 25);
  Picture p = SmallPicture();
  Put(p, 0, 0, 160, 0x1E);  // big A, yellow on blue
  Put(p, 0, 1, 161, 0x1C);  // the halves of a colour sweep: still one letter
  Put(p, 2, 5, 1, 0x0C);    // solid glyph, bright red
  const std::string first = painter.Paint(p);
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  // The big A as one full-width letter in its colours.
  EXPECT_NE(first.find("\x1b[1;1H\x1b[38;2;255;255;0;48;2;0;0;170m\xef\xbc\xa1"),
            std::string::npos);
  EXPECT_NE(first.find("\x1b[38;2;255;0;0m\xe2\x96\x88"), std::string::npos);

  EXPECT_EQ(painter.Paint(p), "");  // nothing changed, nothing sent

  Put(p, 10, 40, 176, 0x0F);  // a big I, white on black
  EXPECT_EQ(painter.Paint(p), "\x1b[11;41H\x1b[38;2;255;255;255mI");

  // A new palette value re-sends just the cells in that colour.
  p.palette[12] = 0x3F;
  EXPECT_EQ(painter.Paint(p), "\x1b[3;6H\xe2\x96\x88");
}

TEST(TerminalPainter, HalfOfAWideLetterResendsBothColumns) {
  ScreenPainter painter(Style::Text, ColourDepth::TrueColour);
  painter.Resize(80, 25);
  Picture p = SmallPicture();
  Put(p, 0, 10, 160, 0x0F);
  Put(p, 0, 11, 161, 0x0F);
  painter.Paint(p);
  Put(p, 0, 11, 0, 0x0F);  // the right half goes: a narrow A and a blank
  EXPECT_EQ(painter.Paint(p), "\x1b[1;11HA ");
}

TEST(TerminalPainter, PaletteOf256ColoursWithoutTrueColour) {
  EXPECT_EQ(ColourDepthFor("truecolor"), ColourDepth::TrueColour);
  EXPECT_EQ(ColourDepthFor("24bit"), ColourDepth::TrueColour);
  EXPECT_EQ(ColourDepthFor(nullptr), ColourDepth::Palette256);
  EXPECT_EQ(ColourDepthFor("yes"), ColourDepth::Palette256);
  EXPECT_EQ(NearestPalette256(0x000000), 16);
  EXPECT_EQ(NearestPalette256(0xFFFFFF), 231);
  EXPECT_EQ(NearestPalette256(0x0000AA), 19);   // blue: cube 0,0,175
  EXPECT_EQ(NearestPalette256(0x555555), 240);  // dark grey: the grey ramp's 88

  ScreenPainter painter(Style::Text, ColourDepth::Palette256);
  painter.Resize(80, 25);
  Picture p = SmallPicture();
  Put(p, 0, 0, 176, 0x1E);
  EXPECT_NE(painter.Paint(p).find("\x1b[38;5;226;48;5;19mI"), std::string::npos);
}

TEST(TerminalPainter, CentredAndScaledGlyphs) {
  ScreenPainter painter(Style::Glyphs, ColourDepth::TrueColour);
  painter.Resize(200, 60);
  EXPECT_EQ(painter.Scale(), 2);
  Picture p = SmallPicture();
  painter.Paint(p);
  Put(p, 0, 0, 1, 0x0C);  // a solid glyph: four full blocks from (6, 21)
  EXPECT_EQ(painter.Paint(p),
            "\x1b[6;21H\x1b[38;2;255;0;0m\xe2\x96\x88\xe2\x96\x88"
            "\x1b[7;21H\xe2\x96\x88\xe2\x96\x88");
  painter.Resize(120, 40);  // too small for two: one character a cell
  EXPECT_EQ(painter.Scale(), 1);
}

TEST(TerminalPainter, TooSmallTerminalGetsAMessage) {
  ScreenPainter painter(Style::Text, ColourDepth::TrueColour);
  painter.Resize(60, 20);
  const Picture p = SmallPicture();
  const std::string out = painter.Paint(p);
  EXPECT_NE(out.find("at least 80 x 25"), std::string::npos);
  EXPECT_NE(out.find("This one is 60 x 20"), std::string::npos);
  EXPECT_EQ(painter.Paint(p), "");
  painter.Resize(80, 25);
  EXPECT_NE(painter.Paint(p).find("\x1b[2J"), std::string::npos);
}

// Runs the program on the terminal display in a pseudo-terminal.
class TerminalRun : public ::testing::Test {
 protected:
  // Starts the program; `signal` (if not 0) is sent once the picture shows.
  // Returns the exit status; output_ and the terminal's modes afterwards.
  int Run(const std::string& frames, int signal) {
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
      const std::string exe = std::string(ZANTIL_TEST_BINARY_DIR) + "/bin/zantil";
      const std::string dirOption = "--dir=" + dir_.string();
      if (frames.empty()) {
        execl(exe.c_str(), exe.c_str(), "--display=terminal", "--mute", dirOption.c_str(),
              static_cast<char*>(nullptr));
      } else {
        const std::string framesOption = "--frames=" + frames;
        execl(exe.c_str(), exe.c_str(), "--display=terminal", "--mute", dirOption.c_str(),
              framesOption.c_str(), static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    EXPECT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool signalled = false;
    for (;;) {
      pollfd fd{master, POLLIN, 0};
      if (poll(&fd, 1, 100) > 0) {
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the program closed the terminal: it ended
        output_.append(buffer, static_cast<std::size_t>(n));
      }
      if (!signalled && signal != 0 && output_.find("\x1b[2J") != std::string::npos) {
        kill(child, signal);
        signalled = true;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        break;
      }
    }
    int status = 0;
    waitpid(child, &status, 0);
    tcgetattr(master, &after_);
    close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  zantil::testing::TempFolder dir_{"zantil-term"};
  std::string output_;
  termios after_{};
};

TEST_F(TerminalRun, EndOfRunGivesTheTerminalBack) {
  EXPECT_EQ(Run("30", 0), 0);
  const std::string enter(TerminalEnterSequence());
  const std::string restore(TerminalRestoreSequence());
  EXPECT_EQ(output_.rfind(enter, 0), 0u) << testing::PrintToString(output_.substr(0, 40));
  ASSERT_GE(output_.size(), restore.size());
  EXPECT_EQ(output_.substr(output_.size() - restore.size()), restore);
  EXPECT_TRUE(after_.c_lflag & ICANON);
  EXPECT_TRUE(after_.c_lflag & ECHO);
}

TEST_F(TerminalRun, SignalsEndInAnOrderlyQuit) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    output_.clear();
    EXPECT_EQ(Run("", signal), 0) << "signal " << signal;  // not killed by it
    const std::string restore(TerminalRestoreSequence());
    EXPECT_NE(output_.find(restore), std::string::npos) << "signal " << signal;
    EXPECT_TRUE(after_.c_lflag & ECHO) << "signal " << signal;
  }
}

}  // namespace
