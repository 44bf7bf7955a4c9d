#include "hosts/terminal/terminal_display.h"

#include "platform/real_time.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/screen_painter.h"

namespace zantil::platform {

namespace {

// What a signal handler needs to give the terminal back. Signal handlers
// cannot reach an object, so this one record is process-wide; only one
// terminal display exists at a time.
struct TerminalState {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t quitSignals = 0;  // SIGINT, SIGTERM, SIGHUP received
  volatile sig_atomic_t resized = 0;      // SIGWINCH or SIGCONT: repaint
  termios original{};
  int savedStderr = -1;  // the terminal's stderr while ours goes to a file
  int capturedStderr = -1;
  struct sigaction previous[5]{};
};

TerminalState g_terminal;
constexpr int kSignals[5] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT};

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone: nothing more to show
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Gives the terminal back: screen, cursor, line mode, and what the program
// wrote to stderr meanwhile. Async-signal-safe; does nothing the second time.
void RestoreTerminal() {
  if (!g_terminal.active) return;
  g_terminal.active = 0;
  const std::string_view restore = TerminalRestoreSequence();
  WriteAll(STDOUT_FILENO, restore.data(), restore.size());
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_terminal.original);
  if (g_terminal.savedStderr >= 0) {
    ::dup2(g_terminal.savedStderr, STDERR_FILENO);
    ::close(g_terminal.savedStderr);
    g_terminal.savedStderr = -1;
    if (g_terminal.capturedStderr >= 0) {
      char buffer[4096];
      ::lseek(g_terminal.capturedStderr, 0, SEEK_SET);
      for (ssize_t n; (n = ::read(g_terminal.capturedStderr, buffer, sizeof buffer)) > 0;) {
        WriteAll(STDERR_FILENO, buffer, static_cast<std::size_t>(n));
      }
      ::close(g_terminal.capturedStderr);
      g_terminal.capturedStderr = -1;
    }
  }
}

void OnSignal(int signal) {
  if (signal == SIGWINCH) {
    g_terminal.resized = 1;
    return;
  }
  if (signal == SIGCONT) {
    // Back from a stop: raw mode again (the shell may have reset it).
    if (g_terminal.active) {
      termios raw{};
      if (::tcgetattr(STDIN_FILENO, &raw) == 0) {
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
      }
    }
    g_terminal.resized = 1;
    return;
  }
  // The first asks for an orderly end (the files are saved); a second one
  // means the program did not end: give the terminal back and go.
  if (g_terminal.quitSignals > 0) {
    RestoreTerminal();
    ::_exit(128 + signal);
  }
  g_terminal.quitSignals = g_terminal.quitSignals + 1;
}

std::terminate_handler g_previousTerminate = nullptr;

void OnTerminate() {
  RestoreTerminal();
  if (g_previousTerminate) g_previousTerminate();
  std::abort();
}

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(const TerminalOptions& options, double hz)
      : hz_(hz), timer_(hz), painter_(options.style,
                 ColourDepthFor(options.colours,
                                {std::getenv("COLORTERM"), std::getenv("TERM"),
                                 std::getenv("TMUX"), std::getenv("STY")})) {}

  ~TerminalDisplay() override {
    if (g_terminal.active && !hungUp_) SendPicture();  // the last frame's, before the screen goes
    RestoreTerminal();
    if (!installed_) return;
    for (int i = 0; i < 5; ++i) ::sigaction(kSignals[i], &g_terminal.previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
  }

  bool Open(std::string* error) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
      *error = "--display=terminal needs a terminal on standard input and output";
      return false;
    }
    if (::tcgetattr(STDIN_FILENO, &g_terminal.original) != 0) {
      *error = "cannot set the terminal up for the game";
      return false;
    }
    termios raw = g_terminal.original;
    // Raw mode: bytes as typed, no echo, Ctrl+C and Ctrl+Z as keys; reads
    // return at once with what has arrived.
    raw.c_iflag &= static_cast<tcflag_t>(~(BRKINT | ICRNL | INPCK | ISTRIP | IXON));
    raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
      *error = "cannot set the terminal up for the game";
      return false;
    }
    // Messages written to stderr while the game has the screen would be
    // lost with the alternate screen: they are kept and shown at the end.
    if (::isatty(STDERR_FILENO)) {
      std::FILE* file = std::tmpfile();
      if (file) {
        g_terminal.capturedStderr = ::dup(::fileno(file));
        std::fclose(file);
      }
      if (g_terminal.capturedStderr >= 0) {
        std::fflush(stderr);
        g_terminal.savedStderr = ::dup(STDERR_FILENO);
        ::dup2(g_terminal.capturedStderr, STDERR_FILENO);
      }
    }
    g_terminal.quitSignals = 0;
    g_terminal.resized = 0;
    g_terminal.active = 1;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 5; ++i) ::sigaction(kSignals[i], &action, &g_terminal.previous[i]);
    g_previousTerminate = std::set_terminate(OnTerminate);
    installed_ = true;
    const std::string_view enter = TerminalEnterSequence();
    WriteAll(STDOUT_FILENO, enter.data(), enter.size());
    MeasureSize();
    timer_.Start();
    return true;
  }

  std::uint64_t WaitForNextFrame(std::uint64_t frame) override {
    CheckSize();
    if (!painter_.Fits()) {
      SendPicture();
      Hold();
      // The clock starts again where it stood: the next frame is due one
      // frame from now.
      timer_ = FrameTimer(hz_);
      timer_.Start();
      timerBase_ = frame;
    }
    std::chrono::steady_clock::time_point due;
    const std::uint64_t next = timerBase_ + timer_.NextFrame(frame - timerBase_, &due);
    // Frames run in pairs: an odd frame that is on time begins at once,
    // right after the even one before it, and the next even one waits for
    // its time. One wake for two frames halves what waiting costs; the
    // frames keep their number and their rate, and a terminal shows no
    // difference at 35 pictures a second.
    if ((next - timerBase_) % 2 == 1 && next == frame + 1) return next;
    SendPicture();
    // The wait for the frame also waits for keys: one call a wake, and a
    // key is read only when poll says it is there.
    while (!hungUp_) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= due) break;
      // Whole milliseconds, rounded up: the frame begins at most a
      // millisecond late, and one call does the whole wait.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
      for (auto& key : PollKeys(static_cast<int>(left))) pendingKeys_.push_back(std::move(key));
    }
    std::this_thread::sleep_until(due);
    return next;
  }

  // The picture goes out when the display next waits: the first frame of a
  // pair is followed at once by the second, so its picture would stand for
  // no time, and sending only the second halves what painting costs.
  void Present(const Picture& picture) override {
    CheckSize();
    AssignPicture(picture_, picture);
    havePicture_ = true;
    presented_ = true;
  }

  void TakeInput(std::vector<KeyString>& keys, bool& quit) override {
    for (auto& key : pendingKeys_) keys.push_back(std::move(key));
    pendingKeys_.clear();
    if (quitAsked_ || g_terminal.quitSignals > 0) quit = true;
  }

  double SecondsSinceMidnight(std::uint64_t) override { return LocalSecondsSinceMidnight(); }

  // The status goes in the terminal's title; the Linux console has none,
  // and would print the sequence.
  void SetStatus(std::string_view status) override {
    if (const char* term = std::getenv("TERM"); term && std::string_view(term) == "linux") return;
    std::string out = "\x1b]2;ZANTIL";
    if (!status.empty()) out += " - ";
    for (const char c : status)
      if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    out += '\a';
    Write(out);
  }

  void SetOverlay(std::span<const std::string> lines) override {
    painter_.SetOverlay(lines);
    if (presented_) havePicture_ = true;  // painted again at the next wait
  }

  void EndPicture() override {
    const std::string_view clear = "\x1b[0m\x1b[2J";
    WriteAll(STDOUT_FILENO, clear.data(), clear.size());
    painter_.Invalidate();
    havePicture_ = false;
  }

 private:
  void Write(const std::string& out) {
    if (!out.empty()) WriteAll(STDOUT_FILENO, out.data(), out.size());
  }

  void SendPicture() {
    if (!havePicture_) return;
    havePicture_ = false;
    Write(painter_.Paint(picture_));
  }

  void CheckSize() {
    if (!g_terminal.resized) return;
    g_terminal.resized = 0;
    MeasureSize();
  }

  // Waits up to `ms` for standard input (a signal cuts the wait short); the
  // keys that arrived. Ctrl+C, or a terminal that hung up, asks to quit.
  std::vector<KeyString> PollKeys(int ms) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (::poll(&fd, 1, ms) <= 0) return {};
    if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) hungUp_ = quitAsked_ = true;
    DecodedKeys decoded = ReadKeys();
    if (decoded.quit) quitAsked_ = true;
    return std::move(decoded.keys);
  }

  // Everything that has arrived on standard input, as keys; a terminal that
  // is gone asks to quit.
  DecodedKeys ReadKeys() {
    char buffer[256];
    std::string bytes;
    for (;;) {
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) {
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (n == static_cast<ssize_t>(sizeof buffer)) continue;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno != EAGAIN) {
        quitAsked_ = true;  // the terminal is gone
      }
      break;
    }
    return DecodeTerminalKeys(bytes);
  }

  // While the terminal is too small to show the game, no frame passes: the
  // notice stays up, and keys other than a request to quit are dropped, as
  // the player cannot see what they would do. Waits in poll, which a resize
  // signal interrupts.
  void Hold() {
    while (!painter_.Fits() && !quitAsked_ && g_terminal.quitSignals == 0) {
      Write(painter_.Paint(painter_.LastPicture()));
      PollKeys(500);
      CheckSize();
    }
  }

  void MeasureSize() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      painter_.Resize(size.ws_col, size.ws_row);
    } else {
      painter_.Resize(kColumns, kRows);
    }
  }

  double hz_;
  FrameTimer timer_;
  std::uint64_t timerBase_ = 0;  // the frame at which timer_ started
  ScreenPainter painter_;
  bool installed_ = false;
  bool quitAsked_ = false;  // Ctrl+C, or the terminal hung up
  bool hungUp_ = false;
  std::vector<KeyString> pendingKeys_;  // read while waiting for the frame
  Picture picture_;                     // presented, not sent yet
  bool havePicture_ = false;
  bool presented_ = false;  // picture_ holds a picture
};

}  // namespace

std::unique_ptr<Display> MakeTerminalDisplay(const TerminalOptions& options, double hz,
                                             std::string* error) {
  auto display = std::make_unique<TerminalDisplay>(options, hz);
  if (!display->Open(error)) return nullptr;
  return display;
}

}  // namespace zantil::platform
