// The window away from the player: the hold while it has no focus, and a
// display that cannot show it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "hosts/window/sdl_display.h"
#include "test_support.h"

namespace zantil::platform {
namespace {

void PushWindowEvent(Uint8 which) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = which;
  SDL_PushEvent(&event);
}

// SDL's dummy driver, asked for: a window that shows nothing, whose focus
// events the test sends.
class WindowHold : public ::testing::TestWithParam<bool> {
 protected:
  WindowHold() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  ~WindowHold() override { unsetenv("SDL_VIDEODRIVER"); }
};

TEST_P(WindowHold, AWindowWithoutTheFocusHoldsTheFrameClockUnlessTold) {
  const bool hold = GetParam();
  WindowOptions options;
  options.hold = hold;
  options.holdAfterSeconds = 0;
  std::string error;
  auto display = MakeWindowDisplay(options, 70.0, &error);
  ASSERT_TRUE(display) << error;
  display->Present(Picture{});
  std::vector<KeyString> keys;
  bool quit = false;
  // A busy machine may start late and skip frames: count from where it is.
  const std::uint64_t first = display->WaitForNextFrame(0);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  display->TakeInput(keys, quit);
  // Half a second away, then the focus comes back.
  std::thread player([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  });
  if (!hold) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::uint64_t next = display->WaitForNextFrame(first);
  player.join();
  if (hold) {
    // (one frame, or a few on a machine too busy to wake in time; the half
    // second away would be 35)
    EXPECT_LT(next, first + 5) << "no frame passed while away";
  } else {
    EXPECT_GE(next, first + 30) << "the frames of the half second passed";
  }
  display->TakeInput(keys, quit);
  EXPECT_FALSE(quit);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowHold, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Held" : "NoHold"; });

// The program with DISPLAY naming no server: on a pseudo-terminal it says
// so and plays there; without a terminal it ends with status 1.
TEST(DeadDisplay, TheWindowsFailureIsSaidAndATerminalTakesOver) {
  const zantil::testing::TempFolder dir{"zantil-dead"};
  const std::string exe = std::string(ZANTIL_TEST_BINARY_DIR) + "/bin/zantil";
  const std::string dirOption = "--dir=" + dir.string();
  const auto start = [&](bool terminal, int& master) {
    const auto child = [&] {
      setenv("DISPLAY", ":97", 1);
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
      setenv("TERM", "xterm", 1);
      execl(exe.c_str(), exe.c_str(), "--mute", dirOption.c_str(), "--frames=40",
            static_cast<char*>(nullptr));
      _exit(127);
    };
    if (terminal) {
      winsize size{};
      size.ws_col = 80;
      size.ws_row = 25;
      const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
      if (pid == 0) child();
      return pid;
    }
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(pipeFds[1], STDOUT_FILENO);
      dup2(pipeFds[1], STDERR_FILENO);
      close(pipeFds[0]);
      child();
    }
    close(pipeFds[1]);
    master = pipeFds[0];
    return pid;
  };
  for (const bool terminal : {true, false}) {
    int master = -1;
    const pid_t pid = start(terminal, master);
    ASSERT_GT(pid, 0);
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd fd{master, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    EXPECT_NE(output.find("cannot open a window on DISPLAY=:97: "), std::string::npos) << output;
    if (terminal) {
      EXPECT_NE(output.find("playing in this terminal"), std::string::npos) << output;
      EXPECT_NE(output.find("\x1b[?1049h"), std::string::npos) << "the game took the terminal";
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    }
  }
}

}  // namespace
}  // namespace zantil::platform
