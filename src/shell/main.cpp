// Program entry: options, the display and sound chosen by them, then the game.
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "frontend/key_help.h"
#include "platform/data_folder.h"
#include "hosts/headless/headless.h"
#include "platform/platform.h"
#include "hosts/terminal/terminal_display.h"
#include "shell/context.h"
#include "shell/options.h"
#include "shell/program.h"

#ifdef ZANTIL_HAVE_WINDOW
#include "shell/window_module.h"
#endif
#ifdef ZANTIL_HAVE_WEB
#include "hosts/web/web_display.h"
#endif
#include "shell/net_play.h"

namespace {

double SecondsSinceMidnightNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

// What to do when no window can be shown.
[[maybe_unused]] constexpr const char* kOtherDisplays =
    "zantil: start with --display=terminal to play in a terminal, or with\n"
    "zantil: --display=none to run headless (no picture, no sound).\n";

// When no window can be shown for `reason`: a run started without
// --display at a terminal plays in it (true); otherwise the program says why
// and what else it can do (false).
[[maybe_unused]] bool FallBackToTerminal(zantil::Options& options, const std::string& reason) {
  std::cerr << "zantil: " << reason << "\n";
  if (!options.displayGiven && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
    std::cerr << "zantil: playing in this terminal (--display=terminal)\n";
    options.display = zantil::Options::Display::Terminal;
    return true;
  }
  std::cerr << kOtherDisplays;
  return false;
}

// (The page of the browser build is always seen.)
[[maybe_unused]] bool HasGraphicalDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value && value[0] != '\0') return true;
  }
  return false;
}

std::filesystem::path ExecutableFolder(const char* argv0) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  return self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zantil;
  std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  std::string error;
  if (!ParseOptions(args, options, &error)) {
    std::cerr << "zantil: " << error << "\n"
              << UsageLine() << "Try 'zantil --help' for more information.\n";
    return 2;
  }
  if (options.help) {
    std::cout << UsageText();
    return 0;
  }
  if (options.version) {
    std::cout << VersionText(ZANTIL_VERSION);
    return 0;
  }
  if (!options.keysFile.empty()) {
    // Checked through now, so that a bad line stops the run before it begins.
    bool readWhole = false;
    if (!platform::PrepareKeyScript(options.keysFile, options.run.script, readWhole, &error)) {
      std::cerr << "zantil: " << error << "\n";
      return 2;
    }
    if (!readWhole) options.run.scriptFile = options.keysFile;
    // A scripted run goes on whether or not anyone watches.
    options.window.hold = false;
  }
  if (options.run.record) {
    options.run.recording = platform::KeyRecorder::Open(*options.run.record, &error);
    if (!options.run.recording) {
      std::cerr << "zantil: " << error << "\n";
      return 2;
    }
  }
  options.run.exeDir = ExecutableFolder(argv[0]);
  // Tests of interrupted saves stop the program between the steps of a save.
  if (const char* step = std::getenv("ZANTIL_TEST_KILL_AT_SAVE_STEP")) {
    options.run.killAtSaveStep = std::atoi(step);
  }
  if (const char* step = std::getenv("ZANTIL_TEST_STOP_AT_SAVE_STEP")) {
    options.run.stopAtSaveStep = std::atoi(step);
  }
  if (options.dir) {
    options.run.dataDir = *options.dir;
  } else {
    options.run.dataDir = platform::DefaultDataFolder();
    options.run.makeDataDir = true;
  }

#ifndef ZANTIL_HAVE_WEB
  // Without X11 or Wayland (a console, SSH) a window cannot be seen.
  if (options.display == Options::Display::Window && !HasGraphicalDisplay() &&
      !FallBackToTerminal(options, "no graphical display (DISPLAY and WAYLAND_DISPLAY are not set)"))
    return 1;
#endif

  // Network play: a guest or watcher takes the run from the host first (its
  // rate, seed, date and files); the host waits for its partner below, with
  // its display showing how to join.
  options.net.displayPaces = options.display != Options::Display::None;
  NetPlay net(options);
  if (net.Active()) {
    const bool host = options.net.mode == platform::NetOptions::Mode::Host;
    if (!(host ? net.Open(options.run, &error) : net.Join(options.run, &error))) {
      std::cerr << "zantil: " << error << "\n";
      return 1;
    }
  }

  // A network game goes on whether or not this player watches.
  if (options.net.mode != platform::NetOptions::Mode::Local) options.window.hold = false;

#if defined(ZANTIL_HAVE_WINDOW) && !defined(ZANTIL_HAVE_WEB)
  // SDL2 comes with the window's module, loaded only to show the window. A
  // window that cannot be shown (no module, or no display that opens) is
  // said; started from a terminal without --display, the game plays there.
  const platform::WindowHost* windowHost = nullptr;
  std::unique_ptr<platform::Display> window;
  if (options.display == Options::Display::Window) {
    windowHost = LoadWindowHost(options.run.exeDir, &error);
    if (windowHost) window = windowHost->makeDisplay(options.window, options.run.hz, &error);
    if (!window && !FallBackToTerminal(options, error)) return 1;
  }
#endif

  std::unique_ptr<platform::Display> display;
  std::unique_ptr<platform::SoundService> sound;
  if (options.display == Options::Display::None) {
    // An hour of the game's time without keys once the script is used up.
    if (!options.run.frames)
      options.run.idleFrames = static_cast<std::uint64_t>(options.run.hz * 3600);
    auto headless = std::make_unique<platform::HeadlessDisplay>(
        options.run.hz, options.net.clock.value_or(SecondsSinceMidnightNow()));
    // --realtime paces a local run here; a network session paces itself.
    headless->Pace(options.net.realtime && options.net.mode == platform::NetOptions::Mode::Local);
    display = std::move(headless);
    sound = platform::MakeHeadlessSound(options.run);
  } else if (options.display == Options::Display::Terminal) {
    // The sound opens at its first note; what it reports then is shown
    // once the game gives the terminal back.
#ifdef ZANTIL_HAVE_WINDOW
    sound = MakeTerminalSound(options.run);
#else
    sound = std::make_unique<platform::SilentSound>();
#endif
    if (options.terminal.style == platform::TerminalOptions::Style::Sextants) {
      std::cerr << "zantil: --terminal=sextants draws in the block sextants of Unicode 13: the "
                   "terminal's font must have them, or the picture shows scattered bars\n";
    }
    display = platform::MakeTerminalDisplay(options.terminal, options.run.hz, &error);
    if (!display) {
      std::cerr << "zantil: " << error << "\n";
      return 1;
    }
  } else {
#if defined(ZANTIL_HAVE_WEB)
    // In the browser the page is the game's window.
    display = platform::MakeWebDisplay(options.run);
    sound = platform::MakeWebSound(options.run);
#elif defined(ZANTIL_HAVE_WINDOW)
    display = std::move(window);
    sound = windowHost->makeSound(options.run);
#else
    std::cerr << "zantil: this build has no window; run with --display=none\n";
    return 1;
#endif
  }
  if (net.Active()) {
    display = net.Wrap(std::move(display), options.run, &error);
    if (!display) {
      if (error.empty()) return 0;  // the host's window closed while it waited
      std::cerr << "zantil: " << error << "\n";
      return 1;
    }
  }
  auto machine =
      std::make_unique<platform::Platform>(options.run, std::move(display), std::move(sound));

  Context ctx(*machine);
  // A gamepad's presses enter the queue as the keys the players have bound.
  machine->SetBoundKeys([&ctx](int player, int action) { return ctx.KeyBindings[player][action]; });
  machine->SetKeyHelp([&ctx] { return KeyHelpLines(ctx.KeyBindings); });
  net.Attach(ctx);
  int status = 0;
  bool quit = false;
  try {
    ProgramMain(ctx);
  } catch (const platform::RunEnded&) {
  } catch (const platform::QuitRequested&) {
    quit = true;
    OrderlyQuit(ctx);
    machine->ModeReset();
  } catch (const platform::PlatformError& failure) {
    std::cerr << failure.message << "\n";
    machine->ModeReset();
    status = 1;
  } catch (const std::exception& failure) {
    std::cerr << "zantil: " << failure.what() << "\n";
    machine->ModeReset();
    status = 1;
  }
  machine->FinishRun();
  // The other side ended the session: say why.
  if (const auto why = net.Finish(quit); !why.empty()) {
    std::cerr << "zantil: " << why << "\n";
    machine->ShowMessage(why);
  }
  // A file whose latest save failed: the player must learn of it.
  const auto problems = machine->SaveProblems();
  if (!problems.empty()) {
    std::string message;
    for (const auto& problem : problems) {
      std::cerr << "zantil: " << problem << "\n";
      message += problem + "\n";
    }
    machine->ShowMessage(message);
    status = 1;
  }
  return status;
}
