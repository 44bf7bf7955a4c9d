// Saving the score and key files from whole runs of the program: killed at
// every step of a save, two programs on one folder, and a save that fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "display/big_text.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using zantil::testing::ReadFile;

const std::string kDate = "01-02-2026";

// A score file of 20 entries "OLD" scoring 0, so that any game's score
// files at the top of both tables.
std::string ZeroScores() {
  std::string file;
  for (int i = 0; i < 20; ++i) file += "OLD" + std::string(4, '\0') + std::string(7, ' ');
  return file + "   " + kDate + " ";
}
// A NOVICE game, SOLO or TEAM, that ends by itself: every piece dropped
// at once until the last one locks too high, at frame GameEnd (the first
// frame at which the game has ended). The GAME OVER box shows at Box; a key
// cuts its wait short, then each player types initials and Enter (BLUE's
// at BlueEnter, RED's at RedEnter); a save follows each Enter. Then the
// title page and the menu's QUIT.
struct NaturalGame {
  bool team;
  int GameEnd() const { return team ? 986 : 859; }
  int Box() const { return team ? 1012 : 891; }
  int BlueEnter() const { return team ? 1093 : 966; }
  int RedEnter() const { return team ? 1133 : 0; }
  int LastSave() const { return team ? RedEnter() : BlueEnter(); }
  // The script, ending with a close (the window's, say) at frame `quit`.
  std::string Script(std::optional<int> quit = std::nullopt) const {
    std::vector<std::pair<int, std::string>> items = {
        {100, "Space"}, {200, "Space"}, {300, "S"}, {320, "1"}, {Box() + 35, "x"}};
    if (team) items.emplace_back(310, "G");
    for (int f = 420; f < GameEnd(); f += 6) {
      items.emplace_back(f, "Down");
      if (team && f + 3 < GameEnd()) items.emplace_back(f + 3, "2");
    }
    if (team) {
      items.insert(items.end(), {{1090, "A"}, {1093, "Enter"}, {1130, "R"}, {1133, "Enter"}});
    } else {
      items.insert(items.end(), {{960, "A"}, {963, "B"}, {966, "Enter"}});
    }
    items.insert(items.end(), {{LastSave() + 300, "Space"}, {LastSave() + 500, "Q"}});
    if (quit) items.emplace_back(*quit, "quit");
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string script;
    for (const auto& [frame, item] : items) {
      if (quit && frame > *quit) break;
      script += std::to_string(frame) + " " + item + "\n";
    }
    return script;
  }
};

// Ends the program when it hangs: a hang is status 124.
const std::string kTimeout = "timeout -s KILL 20";

const std::string kDefaultKeys = std::string("\0K\0M\0P\0H  ", 10) + "4 6 2 8 0 " + "/ 1       ";

// From the title page: sound off (S), a NOVICE game ended at once (Ctrl+Q),
// initials typed and confirmed, then the title page, the menu and quit.
std::string GameScript(const std::string& initials) {
  std::string script = "100 Space\n200 Space\n300 S\n320 1\n800 Ctrl+Q\n900 Space\n";
  for (std::size_t i = 0; i < initials.size(); ++i)
    script += std::to_string(1100 + 5 * i) + " " + initials[i] + "\n";
  return script + "1115 Enter\n1400 Space\n1600 Q\n";
}

class SavingRun : public ::testing::Test {
 protected:
  SavingRun() {
    fs::create_directories(data_);
    std::ofstream(data_ / "ZANTIL.SCO", std::ios::binary) << ZeroScores();
    std::ofstream(data_ / "ZANTIL.KEY", std::ios::binary) << kDefaultKeys;
  }
  // Runs the program headless in the folder on the shared data folder,
  // through `prefix` (a command that runs its arguments: env, setpriv); its
  // output goes to NAME.out and NAME.err. The exit status, or -1 for a kill.
  int Run(const std::string& name, const std::string& script, const std::string& prefix = "") {
    std::ofstream(dir_ / (name + ".keys")) << script;
    const std::string command = "cd '" + dir_.string() + "' && exec " + prefix + " '" +
                                std::string(ZANTIL_TEST_BINARY_DIR) +
                                "/bin/zantil' --display=none --seed=1 --date=" + kDate +
                                " --dir=data --keys=" + name + ".keys >" + name + ".out 2>" + name +
                                ".err";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Err(const std::string& name) { return ReadFile(dir_ / (name + ".err")); }
  // As root the program runs as nobody, on a folder that nobody may write,
  // so that the mode of a file is what keeps it from being read.
  std::string AsNobody() {
    if (::geteuid() != 0) return "";
    fs::permissions(data_, fs::perms::all);
    return "setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  std::string Scores() { return ReadFile(data_ / "ZANTIL.SCO"); }
  std::string Keys() { return ReadFile(data_ / "ZANTIL.KEY"); }
  void Reset() {
    fs::remove_all(data_);
    fs::create_directories(data_);
    std::ofstream(data_ / "ZANTIL.SCO", std::ios::binary) << ZeroScores();
    std::ofstream(data_ / "ZANTIL.KEY", std::ios::binary) << kDefaultKeys;
  }

  zantil::testing::TempFolder dir_{"zantil-saves"};
  fs::path data_ = dir_ / "data";
};

TEST_F(SavingRun, AKillAtAnyStepOfASaveLeavesEachFileWhollyOldOrWhollyNew) {
  ASSERT_EQ(Run("whole", GameScript("ABC")), 0) << Err("whole");
  const std::string newScores = Scores(), newKeys = Keys();
  ASSERT_EQ(newScores.substr(0, 3), "ABC");
  ASSERT_NE(newKeys, kDefaultKeys);
  ASSERT_EQ(newKeys.size(), 30u);

  // The program kills itself before save step 1, 2, ... (the initials save
  // of the score file, then the shutdown save of the key file) until a run
  // gets through every step.
  bool scoresNew = false, keysNew = false;
  int step = 1;
  for (;; ++step) {
    ASSERT_LT(step, 40) << "the run never got through";
    Reset();
    const int status = Run("killed", GameScript("ABC"),
                           "env ZANTIL_TEST_KILL_AT_SAVE_STEP=" + std::to_string(step));
    const std::string scores = Scores(), keys = Keys();
    ASSERT_TRUE(scores == ZeroScores() || scores == newScores) << "step " << step;
    ASSERT_TRUE(keys == kDefaultKeys || keys == newKeys) << "step " << step;
    // Once new, a file stays new at every later step.
    ASSERT_TRUE(!scoresNew || scores == newScores) << "step " << step;
    ASSERT_TRUE(!keysNew || keys == newKeys) << "step " << step;
    scoresNew = scores == newScores;
    keysNew = keys == newKeys;
    if (status != -1) {
      EXPECT_EQ(status, 0) << Err("killed");
      break;
    }
  }
  // The temporary file that a kill in the middle of a save leaves is removed
  // by the next save.
  Reset();
  ASSERT_EQ(Run("killed", GameScript("ABC"), "env ZANTIL_TEST_KILL_AT_SAVE_STEP=3"), -1);
  ASSERT_EQ(std::distance(fs::directory_iterator(data_), {}), 4) << "a lock and a temporary";
  EXPECT_EQ(Run("whole", GameScript("ABC")), 0) << Err("whole");
  // Both files were seen old and new; each save has more than one step.
  EXPECT_TRUE(scoresNew && keysNew);
  EXPECT_GT(step, 8);
  // No lock or temporary file is left behind by a run that got through.
  EXPECT_EQ(std::distance(fs::directory_iterator(data_), {}), 2);
}

// The blocked waiters on a lock file, from /proc/locks.
int Waiters(const fs::path& lock) {
  struct stat st {};
  if (::stat(lock.c_str(), &st) != 0) return 0;
  std::ifstream locks("/proc/locks");
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  int count = 0;
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) ++count;
  return count;
}

TEST_F(SavingRun, TwoProgramsOnOneFolderBothKeepTheirEntries) {
  // The test holds the score file's lock, so that both programs read the
  // tables for their entries before either can write.
  const fs::path lockPath = data_ / "ZANTIL.SCO.lock";
  const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  std::atomic<int> finished{0};
  int statusA = -2, statusB = -2;
  std::thread a([&] {
    statusA = Run("a", GameScript("AAA"));
    ++finished;
  });
  std::thread b([&] {
    statusB = Run("b", GameScript("BBB"));
    ++finished;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Waiters(lockPath) < 2 && finished == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool bothWaited = Waiters(lockPath) == 2;
  ::close(lock);
  a.join();
  b.join();
  ASSERT_TRUE(bothWaited);
  EXPECT_EQ(statusA, 0) << Err("a");
  EXPECT_EQ(statusB, 0) << Err("b");
  const std::string scores = Scores();
  ASSERT_EQ(scores.size(), 294u);
  // Both new entries stand at the top of both tables, the later above.
  for (int table = 0; table <= 1; ++table) {
    const std::string first = scores.substr(table * 140, 3);
    const std::string second = scores.substr(table * 140 + 14, 3);
    EXPECT_TRUE((first == "AAA" && second == "BBB") || (first == "BBB" && second == "AAA"))
        << table << ": " << first << " " << second;
    EXPECT_EQ(scores.substr(table * 140 + 28, 3), "OLD");
  }
  EXPECT_FALSE(fs::exists(lockPath));
}

TEST_F(SavingRun, AFailedSaveIsNamedTheGameGoesOnAndTheExitStatusIsOne) {
  // A data folder the program may read but not write: as root, the program
  // runs as nobody.
  std::string prefix;
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "no setpriv";
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    fs::permissions(data_, fs::perms(0755));
  } else {
    fs::permissions(data_, fs::perms(0555));
  }
  EXPECT_EQ(Run("failed", GameScript("ABC"), prefix), 1);
  fs::permissions(data_, fs::perms::owner_all, fs::perm_options::add);
  const std::string err = Err("failed");
  const std::string reason = std::strerror(EACCES);
  // Reported when it happened: the entry, shown in its table, is kept in
  // memory; the game went on to the menu and the shutdown.
  const auto failed = err.find("cannot write data/ZANTIL.SCO: " + reason);
  const auto keys = err.find("cannot write data/ZANTIL.KEY: " + reason);
  EXPECT_NE(failed, std::string::npos) << err;
  EXPECT_NE(keys, std::string::npos) << err;
  EXPECT_LT(failed, keys) << err;
  // And named again at the end.
  EXPECT_NE(err.find("zantil: data/ZANTIL.SCO could not be saved: " + reason +
                     "\n"
                     "zantil: data/ZANTIL.KEY could not be saved: " +
                     reason + "\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(Scores(), ZeroScores());
  EXPECT_EQ(Keys(), kDefaultKeys);
}

}  // namespace

namespace {

// Mode 000 (for nobody) or an I/O error on every read: /proc/self/mem, read
// at its start, fails with EIO for any process that opens it.
enum class Unreadable { Mode000, IoError };
struct UnreadableCase {
  const char* name;
  const char* file;
  Unreadable how;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class UnreadableFile : public SavingRun, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFile, IsKeptByteForByteAndNamedWithStatusOne) {
  const UnreadableCase& c = GetParam();
  const fs::path path = data_ / c.file;
  const bool scores = std::string(c.file) == "ZANTIL.SCO";
  std::string prefix = kTimeout;
  int expectedError = EIO;
  if (c.how == Unreadable::Mode000) {
    if (::geteuid() == 0 && std::system("command -v setpriv >/dev/null") != 0)
      GTEST_SKIP() << "no setpriv";
    fs::permissions(path, fs::perms::none);
    prefix += " " + AsNobody();
    expectedError = EACCES;
  } else {
    fs::remove(path);
    fs::create_symlink("/proc/self/mem", path);
  }
  const std::string before = c.how == Unreadable::Mode000 ? (scores ? ZeroScores() : kDefaultKeys) : "";
  // A qualifying game for the score file; a plain quit from the menu for
  // the key file.
  const std::string script =
      scores ? NaturalGame{false}.Script() : "100 Space\n200 Space\n400 Q\n";
  EXPECT_EQ(Run("unreadable", script, prefix), 1) << Err("unreadable");
  const std::string err = Err("unreadable");
  EXPECT_NE(err.find("zantil: data/" + std::string(c.file) +
                     " could not be saved: it cannot be read (" + std::strerror(expectedError) +
                     ")\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("the run stops here"), std::string::npos) << "the script went astray";
  if (c.how == Unreadable::Mode000) {
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::none);
    fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(ReadFile(path), before);
  } else {
    ASSERT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(fs::read_symlink(path), "/proc/self/mem");
  }
  // The other file was saved as ever.
  if (scores) {
    EXPECT_NE(Keys(), kDefaultKeys);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableFile,
    ::testing::Values(UnreadableCase{"ScoresMode000", "ZANTIL.SCO", Unreadable::Mode000},
                      UnreadableCase{"ScoresIoError", "ZANTIL.SCO", Unreadable::IoError},
                      UnreadableCase{"KeysMode000", "ZANTIL.KEY", Unreadable::Mode000},
                      UnreadableCase{"KeysIoError", "ZANTIL.KEY", Unreadable::IoError}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO, a socket or a device where a data file should be.
enum class Node { Fifo, Socket, Device };
struct NodeCase {
  const char* name;
  const char* file;
  Node node;
  const char* kind;
};

void PrintTo(const NodeCase& c, std::ostream* out) { *out << c.name; }

class NotARegularFile : public SavingRun, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(NotARegularFile, IsRefusedAtOnceAndTheGameGoesOn) {
  const NodeCase& c = GetParam();
  const fs::path path = data_ / c.file;
  fs::remove(path);
  switch (c.node) {
    case Node::Fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
      break;
    case Node::Socket: {
      const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.string().size(), sizeof address.sun_path);
      std::strcpy(address.sun_path, path.c_str());
      ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ::close(sock);
      break;
    }
    case Node::Device:
      // /dev/zero's own numbers as root; a link to it otherwise.
      if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0)
        fs::create_symlink("/dev/zero", path);
      break;
  }
  const auto type = fs::symlink_status(path).type();
  EXPECT_EQ(Run("node", NaturalGame{false}.Script(), kTimeout), 1) << Err("node");
  const std::string err = Err("node");
  EXPECT_NE(err.find("cannot read data/" + std::string(c.file) + ": it is " + c.kind +
                     ", not a regular file"),
            std::string::npos)
      << err;
  // The game went on to its end; the node is as it was.
  EXPECT_EQ(err.find("the run stops here"), std::string::npos) << "the script went astray";
  EXPECT_NE(err.find("data/" + std::string(c.file) + " could not be saved"), std::string::npos);
  EXPECT_EQ(fs::symlink_status(path).type(), type);
  if (std::string(c.file) == "ZANTIL.SCO") {
    EXPECT_NE(Keys(), kDefaultKeys);
  } else {
    EXPECT_EQ(Scores().substr(0, 3), "AB ");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, NotARegularFile,
    ::testing::Values(NodeCase{"ScoresFifo", "ZANTIL.SCO", Node::Fifo, "a FIFO"},
                      NodeCase{"ScoresSocket", "ZANTIL.SCO", Node::Socket, "a socket"},
                      NodeCase{"ScoresDevice", "ZANTIL.SCO", Node::Device, "a device"},
                      NodeCase{"KeysFifo", "ZANTIL.KEY", Node::Fifo, "a FIFO"},
                      NodeCase{"KeysSocket", "ZANTIL.KEY", Node::Socket, "a socket"},
                      NodeCase{"KeysDevice", "ZANTIL.KEY", Node::Device, "a device"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The scores of the records of a score file's all-time table, as stored.
std::vector<std::string> AllTimeScores(const std::string& file) {
  std::vector<std::string> scores;
  for (int i = 0; i < 10 && file.size() >= (i + 1) * 14u; ++i) scores.push_back(file.substr(i * 14 + 3, 4));
  return scores;
}

class CloseAfterTheGame : public SavingRun, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseAfterTheGame, AtAnyFrameFromTheLastLockToTheSaveFilesTheScores) {
  const NaturalGame game{GetParam()};
  // The whole game, closed from the menu: the scores it files.
  ASSERT_EQ(Run("whole", game.Script()), 0) << Err("whole");
  const auto whole = AllTimeScores(Scores());
  const std::string old = AllTimeScores(ZeroScores())[0];
  std::vector<std::string> expected;
  for (const auto& score : whole)
    if (score != old) expected.push_back(score);
  ASSERT_EQ(expected.size(), game.team ? 2u : 1u);

  // A close at every frame, each in a folder of its own, a few at once.
  const int first = game.GameEnd() - 1, last = game.LastSave() + 2;
  std::vector<std::string> files(static_cast<std::size_t>(last - first + 1));
  std::vector<int> statuses(files.size());
  std::atomic<int> next{first};
  const auto worker = [&] {
    for (int quit; (quit = next++) <= last;) {
      const std::string name = "q" + std::to_string(quit);
      const fs::path folder = dir_ / name;
      fs::create_directories(folder);
      std::ofstream(folder / "ZANTIL.SCO", std::ios::binary) << ZeroScores();
      std::ofstream(dir_ / (name + ".keys")) << game.Script(quit);
      const std::string command =
          "cd '" + dir_.string() + "' && exec " + kTimeout + " '" + ZANTIL_TEST_BINARY_DIR +
          "/bin/zantil' --display=none --seed=1 --date=" + kDate + " --dir=" + name +
          " --keys=" + name + ".keys >" + name + ".out 2>" + name + ".err";
      const int status = std::system(command.c_str());
      const auto at = static_cast<std::size_t>(quit - first);
      statuses[at] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      files[at] = ReadFile(folder / "ZANTIL.SCO");
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) workers.emplace_back(worker);
  for (auto& w : workers) w.join();

  for (int quit = first; quit <= last; ++quit) {
    const auto at = static_cast<std::size_t>(quit - first);
    EXPECT_EQ(statuses[at], 0) << "quit at frame " << quit;
    if (quit < game.GameEnd()) {
      // Still playing: nothing is filed.
      EXPECT_EQ(files[at], ZeroScores()) << "quit at frame " << quit;
      continue;
    }
    auto scores = AllTimeScores(files[at]);
    for (const auto& score : expected)
      EXPECT_NE(std::find(scores.begin(), scores.end(), score), scores.end())
          << "quit at frame " << quit;
  }
}

INSTANTIATE_TEST_SUITE_P(Games, CloseAfterTheGame, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Team" : "Solo"; });

}  // namespace

namespace {

TEST_F(SavingRun, AStoppedLockHolderMakesTheOthersSaveFailUntilItGoesOn) {
  // A stops itself while it holds the lock, in the save of its entry.
  std::ofstream(dir_ / "a.keys") << GameScript("AAA");
  const std::string program = std::string(ZANTIL_TEST_BINARY_DIR) + "/bin/zantil";
  const std::string date = "--date=" + kDate;
  const pid_t a = ::fork();
  if (a == 0) {
    // A group of its own: a stopped process in an orphaned group (as under
    // a runner that has gone on without job control) is sent SIGHUP.
    ::setpgid(0, 0);
    const int err = ::open((dir_ / "a.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (::chdir(dir_.c_str()) != 0 || err < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    ::setenv("ZANTIL_TEST_STOP_AT_SAVE_STEP", "1", 1);
    ::execl(program.c_str(), "zantil", "--display=none", "--seed=1", date.c_str(), "--dir=data",
            "--keys=a.keys", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(a, 0);
  // Never left stopped when the test fails half-way.
  struct Reaper {
    pid_t pid;
    bool done = false;
    ~Reaper() {
      if (done) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{a};
  int statusA = 0;
  ASSERT_EQ(::waitpid(a, &statusA, WUNTRACED), a);
  ASSERT_TRUE(WIFSTOPPED(statusA)) << Err("a");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const fs::path lockPath = data_ / "ZANTIL.SCO.lock";
  ASSERT_TRUE(fs::exists(lockPath));

  // B plays on: its entry's save gives up after the lock's wait, and its
  // shutdown tries again; A goes on while B waits that second time.
  int statusB = -2;
  std::thread b([&] { statusB = Run("b", GameScript("BBB")); });
  bool failed = false;
  while (!(failed && Waiters(lockPath) == 1) && std::chrono::steady_clock::now() < deadline) {
    failed = Err("b").find("another instance holds the lock ZANTIL.SCO.lock") != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(failed) << Err("b");
  ::kill(a, SIGCONT);
  b.join();
  ASSERT_EQ(::waitpid(a, &statusA, 0), a);
  reaper.done = true;
  EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << Err("a");
  EXPECT_EQ(statusB, 0) << Err("b");
  const std::string scores = Scores();
  for (int table = 0; table <= 1; ++table) {
    const std::string top = scores.substr(table * 140, 3) + scores.substr(table * 140 + 14, 3);
    EXPECT_TRUE(top == "AAABBB" || top == "BBBAAA") << table << ": " << top;
  }
}

}  // namespace

namespace {

// One 14-byte record of a score file.
std::string ScoreRecord(const std::string& initials, float score) {
  char bytes[4];
  std::memcpy(bytes, &score, 4);
  return initials + std::string(bytes, 4) + std::string(7, ' ');
}

TEST_F(SavingRun, EightDigitScoresStandInTheirColumnsAndSurviveASave) {
  // 12,345,678 heads the all-time table, 99,999,992 (the widest score a
  // single-precision value holds in eight digits) today's.
  std::string file = ScoreRecord("BIG", 12345678);
  for (int i = 2; i <= 10; ++i) file += ScoreRecord("OLD", 0);
  file += ScoreRecord("TOP", 99999992);
  for (int i = 12; i <= 20; ++i) file += ScoreRecord("OLD", 0);
  file += "   " + kDate + " ";
  // The title page with its tables, as a dump, then a qualifying game.
  const std::string script =
      "100 Space\n590 dump=title.bin\n600 Space\n700 S\n720 1\n1200 Ctrl+Q\n1300 Space\n"
      "1500 Z\n1510 Enter\n1800 Space\n2000 Q\n";
  std::ofstream(data_ / "ZANTIL.SCO", std::ios::binary) << file;
  ASSERT_EQ(Run("eight", script), 0) << Err("eight");
  const std::string title = ReadFile(dir_ / "title.bin");
  ASSERT_EQ(title.size(), 4000u);
  const std::string saved = Scores();
  // The same with the file of seven-digit scores.
  Reset();
  ASSERT_EQ(Run("seven", script), 0) << Err("seven");
  const std::string plain = ReadFile(dir_ / "title.bin");

  const auto glyphs = [](const std::string& dump, int row, int column, int count) {
    std::string out;
    for (int c = column; c < column + count; ++c) out += dump[((row - 1) * 80 + c - 1) * 2];
    return out;
  };
  EXPECT_EQ(glyphs(title, 12, 11, 18), zantil::BigNumber(12345678));
  EXPECT_EQ(glyphs(title, 12, 41, 18), zantil::BigNumber(99999992));
  EXPECT_EQ(glyphs(title, 12, 31, 6), zantil::BigGlyphs("BIG") + " ");  // I is one cell
  EXPECT_EQ(glyphs(title, 12, 61, 6), zantil::BigGlyphs("TOP"));
  // Nothing else on the screen differs: the numbers overwrite nothing.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool table = row == 12 && ((column >= 11 && column <= 36) || column >= 41);
      if (table && column <= 66) continue;
      const auto at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
      EXPECT_EQ(title.substr(at, 2), plain.substr(at, 2)) << row << ", " << column;
    }
  }
  // The save after the game keeps both, byte for byte; the new entry
  // stands below them.
  ASSERT_EQ(saved.size(), 294u);
  EXPECT_EQ(saved.substr(0, 14), ScoreRecord("BIG", 12345678));
  EXPECT_EQ(saved.substr(10 * 14, 14), ScoreRecord("TOP", 99999992));
  EXPECT_EQ(saved.substr(14, 3), "Z  ");
}

}  // namespace
