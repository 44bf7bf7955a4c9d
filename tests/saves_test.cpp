// Saving the score and key files from whole runs of the program: killed at
// every step of a save, two programs on one folder, and a save that fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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
