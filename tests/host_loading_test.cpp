// Which shared objects a run has loaded when it ends: the headless and the
// terminal displays start without SDL2, which comes with the window's module
// only when a window is shown or the terminal plays its first note; and a
// missing module is reported, with the displays that remain.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(ZANTIL_TEST_BINARY_DIR) + "/bin/zantil";

// One run of the program, traced so that it stops as it exits: its memory
// map then shows every object it loaded and kept.
struct TracedRun {
  std::string maps;    // the program's /proc/PID/maps as it exited
  std::string output;  // stdout and stderr (the terminal's, on a pty)
  int status = -1;

  // Runs `exe` with `args` and the `env` assignments; on a pseudo-terminal
  // of 80 x 25 when `onPty`.
  void Run(const std::string& exe, const std::vector<std::string>& args,
           const std::vector<std::string>& env, bool onPty, const fs::path& folder) {
    int master = -1;
    const fs::path outputFile = folder / "output.txt";
    pid_t child;
    if (onPty) {
      winsize size{};
      size.ws_col = 80;
      size.ws_row = 25;
      child = forkpty(&master, nullptr, nullptr, &size);
    } else {
      child = fork();
    }
    if (child == 0) {
      if (!onPty) {
        const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        const int none = open("/dev/null", O_RDONLY);
        dup2(none, STDIN_FILENO);
      }
      for (const std::string& assignment : env) putenv(const_cast<char*>(assignment.c_str()));
      // The leak checker cannot work in a traced process (the sanitizer
      // build); the other runs of the program check for leaks.
      const char* asan = getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(125);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    ASSERT_GT(child, 0);
    // The first stop is the exec's.
    int wait = 0;
    ASSERT_EQ(waitpid(child, &wait, 0), child);
    if (WIFEXITED(wait) && WEXITSTATUS(wait) == 125) GTEST_SKIP() << "ptrace is not permitted";
    ASSERT_TRUE(WIFSTOPPED(wait));
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      if (master >= 0) {
        pollfd fd{master, POLLIN, 0};
        while (poll(&fd, 1, 0) > 0) {
          char buffer[65536];
          const ssize_t n = read(master, buffer, sizeof buffer);
          if (n <= 0) break;
          output.append(buffer, static_cast<std::size_t>(n));
        }
      }
      const pid_t got = waitpid(child, &wait, WNOHANG);
      if (got == child && (WIFEXITED(wait) || WIFSIGNALED(wait))) break;
      if (got == child && WIFSTOPPED(wait)) {
        int deliver = WSTOPSIG(wait);
        if (wait >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
          maps = zantil::testing::ReadFile("/proc/" + std::to_string(child) + "/maps");
          deliver = 0;
        }
        ptrace(PTRACE_CONT, child, nullptr, deliver);
        continue;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the program did not end";
        kill(child, SIGKILL);
      }
      usleep(2000);
    }
    status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    if (master >= 0) close(master);
    if (!onPty) output = zantil::testing::ReadFile(outputFile);
  }
  bool Loaded(const std::string& name) const { return maps.find(name) != std::string::npos; }
  // The end of the output, where the messages are.
  std::string Tail() const {
    return output.substr(output.size() - std::min<std::size_t>(output.size(), 1500));
  }
};

#ifdef ZANTIL_TEST_WINDOW
constexpr bool kWindowBuilt = true;
#else
constexpr bool kWindowBuilt = false;
#endif

struct LoadingCase {
  const char* name;
  std::vector<std::string> args;  // "KEYS" and "QUIET" name the key scripts below
  bool onPty;
  bool window;  // the run needs the window's module
  bool sdl;     // SDL2 is loaded when it ends
};

const LoadingCase kLoadingCases[] = {
    {"Headless", {"--display=none", "--frames=1"}, false, false, false},
    {"HeadlessGame", {"--display=none", "KEYS", "--frames=1400"}, false, false, false},
    {"TerminalTitle", {"--display=terminal"}, true, false, false},
    {"TerminalGameMuted", {"--display=terminal", "--mute", "KEYS"}, true, false, false},
    {"TerminalGameSoundOff", {"--display=terminal", "QUIET"}, true, false, false},
    {"TerminalGame", {"--display=terminal", "KEYS"}, true, true, true},
    {"Window", {"--display=window", "--mute", "--frames=3"}, false, true, true},
};

class HostLoadingRun : public ::testing::TestWithParam<LoadingCase> {};

TEST_P(HostLoadingRun, SdlComesOnlyWithTheWindowOrTheTerminalsFirstNote) {
  const LoadingCase& c = GetParam();
  if (c.window && !kWindowBuilt) GTEST_SKIP() << "a build without the window";
  zantil::testing::TempFolder folder("zantil-loading");
  // Past the title onto the menu, then a NOVICE game, whose first note
  // sounds at frame 1212; the same with the sound switched off on the menu.
  std::ofstream(folder / "play.keys") << "100 Space\n200 Space\n300 1\n";
  std::ofstream(folder / "quiet.keys") << "100 Space\n200 Space\n250 S\n300 1\n";
  std::vector<std::string> args{"--dir=" + (folder / "data").string()};
  for (const std::string& arg : c.args) {
    if (arg == "KEYS")
      args.push_back("--keys=" + (folder / "play.keys").string());
    else if (arg == "QUIET")
      args.push_back("--keys=" + (folder / "quiet.keys").string());
    else
      args.push_back(arg);
  }
  // The terminal at ten times the speed, well past the game's first note:
  // a busy machine skips frames it wakes too late for, and the game then
  // reaches the note at a later frame number.
  if (c.onPty) args.insert(args.end(), {"--hz=700", "--frames=2400"});
  TracedRun run;
  run.Run(kProgram, args, {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=offscreen"}, c.onPty, folder);
  if (IsSkipped()) return;
  EXPECT_EQ(run.status, 0) << run.Tail();
  ASSERT_FALSE(run.maps.empty());
  EXPECT_TRUE(run.Loaded("/zantil")) << "the map names the program";
  EXPECT_EQ(run.Loaded("SDL"), c.sdl) << run.maps;
  EXPECT_EQ(run.Loaded("zantil-window.so"), c.sdl);
}

INSTANTIATE_TEST_SUITE_P(Displays, HostLoadingRun, ::testing::ValuesIn(kLoadingCases),
                         [](const auto& info) { return std::string(info.param.name); });

#ifdef ZANTIL_TEST_WINDOW
// The program alone, without the module beside it: asked for a window it
// says what is missing and what else it can do; started at a terminal
// without --display it plays there, silent once its first note finds no
// module. A damaged module is said as such.
TEST(HostLoading, AMissingOrDamagedModuleIsReported) {
  zantil::testing::TempFolder folder("zantil-nomodule");
  fs::create_directories(folder / "bin");
  for (const char* file : {"zantil", "ZANTIL.FNT", "ZANTIL.SCR"})
    fs::copy_file(fs::path(ZANTIL_TEST_BINARY_DIR) / "bin" / file, folder / "bin" / file);
  const std::string exe = (folder / "bin" / "zantil").string();
  const std::string dir = "--dir=" + (folder / "data").string();
  const std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen"};
  const fs::path module = (folder / "bin" / ZANTIL_TEST_WINDOW_MODULE_FROM_BIN).lexically_normal();
  const std::string missing = "the window module is not installed: there is no " + module.string();

  TracedRun asked;
  asked.Run(exe, {"--display=window", dir}, env, false, folder);
  if (::testing::Test::IsSkipped()) return;
  EXPECT_EQ(asked.status, 1);
  EXPECT_NE(asked.output.find("zantil: " + missing + "\n"), std::string::npos) << asked.output;
  EXPECT_NE(asked.output.find("--display=terminal"), std::string::npos) << asked.output;

  // Past the title and the menu into a NOVICE game, to its first note.
  std::ofstream(folder / "play.keys") << "100 Space\n200 Space\n300 1\n";
  TracedRun atTerminal;
  atTerminal.Run(exe,
                 {"--keys=" + (folder / "play.keys").string(), "--hz=700", "--frames=2400", dir},
                 env, true, folder);
  EXPECT_EQ(atTerminal.status, 0) << atTerminal.Tail();
  EXPECT_NE(atTerminal.output.find("zantil: playing in this terminal (--display=terminal)"),
            std::string::npos)
      << atTerminal.Tail();
  EXPECT_NE(atTerminal.output.find("zantil: " + missing + "; sound off"), std::string::npos)
      << atTerminal.Tail();
  EXPECT_FALSE(atTerminal.Loaded("SDL"));

  fs::create_directories(module.parent_path());
  std::ofstream(module) << "not a module\n";
  TracedRun damaged;
  damaged.Run(exe, {"--display=window", dir}, env, false, folder);
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.output.find("zantil: the window module cannot be loaded: " + module.string()),
            std::string::npos)
      << damaged.output;
}
#endif

}  // namespace
