// Whole headless runs of the program: exit statuses, reproducible dumps,
// screenshots and recordings, and a recording that replays.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using zantil::testing::ReadFile;
using zantil::testing::WriteImage;

// Runs the built program as a separate process through the shell, in a temporary folder that
// belongs to one test, and judges it by its exit status, its captured output and the files it
// leaves. SetUp lays down the fixture assets, Script writes key scripts beside them, Run starts
// the program with that folder as its current one, and File reads the results back. Runs within a
// test share the folder, and each Run overwrites out.txt and err.txt, so messages must be checked
// before the next Run. The parameterised fixtures build on this one; KeysFrom assembles its own
// command line because its cases need pipes and redirections.
class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "assets");
    // A small fixture font (every glyph a distinct pattern) and title page.
    std::string font(16 + 256 * 14, '\0');
    // Glyph 0 and the 16 leading bytes stay zero. Two glyphs differ in every row, since the same
    // row value is XORed into different numbers: row 1 of glyph 2 is byte 16 + 28 + 1 = 45 and
    // holds 2 ^ 37 = 39.
    for (int g = 1; g < 256; ++g) {
      for (int s = 0; s < 14; ++s) font[16 + g * 14 + s] = static_cast<char>(g ^ (s * 37));
    }
    WriteImage(dir_ / "assets" / "ZANTIL.FNT", font);
    std::string page(4096, '\0');
    // Fills 2000 pairs of character and attribute, 4000 bytes, and leaves the last 96 at zero.
    // Cell 27 puts 'B' in byte 54 and 27 in byte 55; the modulo keeps the attribute's top bit
    // clear.
    for (int i = 0; i < 2000; ++i) {
      page[2 * i] = static_cast<char>('A' + i % 26);
      page[2 * i + 1] = static_cast<char>(i % 128);
    }
    WriteImage(dir_ / "assets" / "ZANTIL.SCR", page);
  }
  // Runs the program in the test's folder; its data folder is data/zantil
  // there unless `env` (assignments before the command) says otherwise.
  int Run(const std::string& options,
          const std::string& exe = std::string(ZANTIL_TEST_BINARY_DIR) + "/bin/zantil",
          const std::string& env = "XDG_DATA_HOME=\"$PWD/data\"") {
    // $PWD in `env` is expanded after the cd, so it names the test's folder. `env` and `options`
    // stand unquoted on purpose: the shell splits them into words, which lets one string carry
    // several options or a flag of env such as -u.
    const std::string command = std::string("cd '") + dir_.string() + "' && env " + env + " '" +
                                exe + "' --display=none --assets=assets " + options +
                                " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    // -1 lies outside the 0 to 255 of real exit statuses, so a shell that did not exit normally
    // matches no expected value.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string File(const std::string& name) { return ReadFile(dir_ / name); }
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before a
  // Run that follows.
  void Script(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
  }

  zantil::testing::TempFolder dir_{"zantil-run"};
};

TEST_F(ProgramRun, SameOptionsAndScriptGiveTheSameFiles) {
  Script("keys.txt", "50 dump=mid.bin shot=mid.png\n90 a Up x:23\n");
  const std::string options =
      "--seed=5 --date=01-02-2026 --keys=keys.txt --frames=120 --dump=end.bin "
      "--screenshot=end.png --record=rec.txt";
  ASSERT_EQ(Run(options), 0) << File("err.txt");
  // Kept in memory because the second run writes to the same names.
  const std::string dump = File("end.bin"), shot = File("end.png"), mid = File("mid.bin"),
                    record = File("rec.txt");
  EXPECT_EQ(dump.size(), 4000u);
  EXPECT_EQ(mid.size(), 4000u);
  // A PNG file starts with one non-ASCII byte before these letters, hence offset 1.
  EXPECT_EQ(shot.substr(1, 3), "PNG");
  EXPECT_NE(record.find("90 a Up x:23"), std::string::npos) << record;
  ASSERT_EQ(Run(options), 0) << File("err.txt");
  EXPECT_EQ(File("end.bin"), dump);
  EXPECT_EQ(File("end.png"), shot);
  EXPECT_EQ(File("mid.bin"), mid);
  EXPECT_EQ(File("rec.txt"), record);
}

TEST_F(ProgramRun, ARecordingReplaysToTheSameDump) {
  Script("keys.txt", "70 a\n140 b\n");
  ASSERT_EQ(Run("--seed=9 --date=01-02-2026 --keys=keys.txt --frames=300 --dump=first.bin "
                "--record=rec.txt"),
            0)
      << File("err.txt");
  // Seed, date and frame count must repeat those of the first run, so that only the source of the
  // keys differs. Without --record, the file being replayed is not also an output.
  ASSERT_EQ(Run("--seed=9 --date=01-02-2026 --keys=rec.txt --frames=300 --dump=replay.bin"), 0)
      << File("err.txt");
  EXPECT_EQ(File("replay.bin"), File("first.bin"));
}

TEST_F(ProgramRun, MissingAssetsBadOptionsAndBadScriptsFail) {
  fs::remove(dir_ / "assets" / "ZANTIL.FNT");
  // A copy of the program, away from the font the build puts beside it.
  fs::create_directories(dir_ / "alone");
  fs::copy_file(fs::path(ZANTIL_TEST_BINARY_DIR) / "bin" / "zantil", dir_ / "alone" / "zantil");
  EXPECT_EQ(Run("--frames=50", (dir_ / "alone" / "zantil").string()), 1);
  EXPECT_NE(File("err.txt").find("File not found"), std::string::npos) << File("err.txt");
  EXPECT_NE(File("err.txt").find("ZANTIL.FNT"), std::string::npos) << File("err.txt");

  EXPECT_EQ(Run("--frames=x"), 2);
  EXPECT_NE(File("err.txt").find("--frames takes a whole number"), std::string::npos);
  EXPECT_NE(File("err.txt").find("Usage: zantil"), std::string::npos);

  // The first line is valid, so the message has to point at the faulty line itself, counting from
  // 1.
  Script("bad.txt", "10 a\n20 Nokey\n");
  EXPECT_EQ(Run("--keys=bad.txt --frames=50"), 2);
  EXPECT_NE(File("err.txt").find("line 2"), std::string::npos) << File("err.txt");
}

TEST_F(ProgramRun, QuitFromTheMenuSavesTheKeysAndEndsCleanly) {
  // The real font and title beside the program; the keys end start-up, the
  // title page and the menu.
  fs::remove_all(dir_ / "assets");
  Script("keys.txt", "10 a\n20 b\n30 Q\n");
  // No --frames here: the Q in the script is what has to end the run.
  ASSERT_EQ(Run("--seed=2 --date=01-02-2026 --keys=keys.txt"), 0) << File("err.txt");
  // The explicit length 10 is needed because the literal contains NUL bytes and would otherwise
  // end at the first. With the two other ten-byte groups the file comes to 30 bytes.
  EXPECT_EQ(File("data/zantil/ZANTIL.KEY"),
            std::string("\0K\0M\0P\0H  ", 10) + "4 6 2 8 0 " + "/ 1       ");
  // No new entry: the score file stays as the first reading made it.
  EXPECT_TRUE(fs::exists(dir_ / "data" / "zantil" / "ZANTIL.SCO"));
  EXPECT_EQ(File("data/zantil/ZANTIL.SCO"), "");
  EXPECT_EQ(File("err.txt"), "");
}

TEST_F(ProgramRun, HelpAndVersionExitZero) {
  for (const char* help : {"--help", "-h", "2 -h"}) {
    EXPECT_EQ(Run(help), 0) << help;
    EXPECT_NE(File("out.txt").find("--display=window|terminal|none"), std::string::npos) << help;
  }
  EXPECT_EQ(Run("--version"), 0);
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  EXPECT_EQ(File("out.txt").rfind("zantil ", 0), 0u);
  EXPECT_NE(File("out.txt").find("MIT"), std::string::npos);
}

TEST_F(ProgramRun, OptionsAfterTheNumberCountAndABadOneGivesTheUsageLine) {
  EXPECT_EQ(Run("2 --frames=5 --dump=end.bin"), 0) << File("err.txt");
  EXPECT_EQ(File("end.bin").size(), 4000u);
  EXPECT_EQ(Run("2 --bogus"), 2);
  // The whole error output is compared, so an extra line or a full help text would fail as well.
  EXPECT_EQ(File("err.txt"),
            "zantil: unknown option --bogus\nUsage: zantil [OPTION]... [NUMBER]\n"
            "Try 'zantil --help' for more information.\n");
  EXPECT_EQ(File("out.txt"), "");
}

// Where a quit from the menu leaves the key and score files.
struct DataFolderCase {
  const char* name;
  // Placed unquoted after `env`, so it may hold assignments or flags; -u drops a variable
  // inherited from whoever runs the tests.
  const char* env;
  const char* options;
  // Must be spelt exactly as in the test's list of places, which is compared as text to skip the
  // chosen one.
  const char* folder;  // in the test's folder
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const DataFolderCase& c, std::ostream* out) { *out << c.name; }

class DataFolderRun : public ProgramRun, public ::testing::WithParamInterface<DataFolderCase> {};

TEST_P(DataFolderRun, KeyAndScoreFilesGoToTheChosenFolder) {
  const DataFolderCase& c = GetParam();
  fs::remove_all(dir_ / "assets");
  // Only this folder is made beforehand; in the XDG and HOME cases the program has to create the
  // whole path itself.
  fs::create_directories(dir_ / "given");
  Script("keys.txt", "10 a\n20 b\n30 Q\n");
  ASSERT_EQ(Run(std::string("--keys=keys.txt --date=01-02-2026 ") + c.options,
                std::string(ZANTIL_TEST_BINARY_DIR) + "/bin/zantil", c.env),
            0)
      << File("err.txt");
  EXPECT_EQ(File(std::string(c.folder) + "/ZANTIL.KEY").size(), 30u) << File("err.txt");
  // Read (and so made) there; with no new entry it is not written.
  EXPECT_TRUE(fs::exists(dir_ / c.folder / "ZANTIL.SCO"));
  // Looks in the remaining places too, so a key file written twice is caught. A relative
  // XDG_DATA_HOME that was obeyed would show up as xdg/zantil.
  for (const char* other : {"xdg/zantil", "home/.local/share/zantil", ".", "given"}) {
    if (std::string(other) == c.folder) continue;
    EXPECT_FALSE(fs::exists(dir_ / other / "ZANTIL.KEY")) << other;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, DataFolderRun,
    ::testing::Values(DataFolderCase{"XdgDataHome", "XDG_DATA_HOME=\"$PWD/xdg\" HOME=\"$PWD/home\"",
                                     "", "xdg/zantil"},
                      DataFolderCase{"HomeWithoutXdg", "-u XDG_DATA_HOME HOME=\"$PWD/home\"", "",
                                     "home/.local/share/zantil"},
                      DataFolderCase{"RelativeXdgIsIgnored", "XDG_DATA_HOME=xdg HOME=\"$PWD/home\"",
                                     "", "home/.local/share/zantil"},
                      DataFolderCase{"DirDotIsTheCurrentFolder",
                                     "XDG_DATA_HOME=\"$PWD/xdg\" HOME=\"$PWD/home\"", "--dir=.",
                                     "."},
                      DataFolderCase{"DirGiven", "XDG_DATA_HOME=\"$PWD/xdg\" HOME=\"$PWD/home\"",
                                     "--dir=given", "given"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Where --keys can read a script from, each through a shell command, with
// ZANTIL for the program and a time limit so that a hang fails the case.
struct KeysCase {
  const char* name;
  // Must contain ZANTIL, since replacing at a failed find would throw; only the first occurrence
  // is replaced. The text ends up inside single quotes, so its own quoting uses double quotes.
  const char* command;
  int status;
  const char* message;  // in the error output; "" for none
};

void PrintTo(const KeysCase& c, std::ostream* out) { *out << c.name; }

class KeysFrom : public ProgramRun, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(KeysFrom, PlaysOrIsRefusedWithStatusTwo) {
  const KeysCase& c = GetParam();
  // The script writes a dump at frame 10, which shows it was read.
  const std::string script = "10 dump=mid.bin\n";
  Script("keys.txt", script);
  // The three bytes are the UTF-8 byte order mark, followed by the same script.
  Script("bom.txt", "\xEF\xBB\xBF" + script);
  fs::create_directories(dir_ / "folder");
  fs::create_directories(dir_ / "data");
  std::string command = c.command;
  const std::string program = std::string("timeout -s KILL 20 '") + ZANTIL_TEST_BINARY_DIR +
                              "/bin/zantil' --display=none --assets=assets --dir=data "
                              "--frames=30";
  command.replace(command.find("ZANTIL"), 6, program);
  // bash is named because std::system uses sh, which need not know the <( ) form. Standard input
  // is /dev/null unless the case pipes something in, so no case waits on a terminal.
  const std::string shell = "cd '" + dir_.string() + "' && bash -c '" + command +
                            "' >out.txt 2>err.txt </dev/null";
  const int status = std::system(shell.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  // A pipeline reports the status of its last command, and in the piped cases that is the program.
  EXPECT_EQ(WEXITSTATUS(status), c.status) << File("err.txt");
  if (c.status == 0) {
    EXPECT_EQ(File("mid.bin").size(), 4000u) << "the script was not read";
    EXPECT_EQ(File("err.txt"), "");
  } else {
    EXPECT_NE(File("err.txt").find(c.message), std::string::npos) << File("err.txt");
    EXPECT_FALSE(fs::exists(dir_ / "mid.bin"));
  }
}

// In the Fifo case the writer goes to the background, because opening a FIFO for writing blocks
// until a reader opens it.
INSTANTIATE_TEST_SUITE_P(
    Sources, KeysFrom,
    ::testing::Values(
        KeysCase{"RegularFile", "ZANTIL --keys=keys.txt", 0, ""},
        KeysCase{"StdinFromAPipe", "cat keys.txt | ZANTIL --keys=/dev/stdin", 0, ""},
        KeysCase{"ProcessSubstitution", "ZANTIL --keys=<(cat keys.txt)", 0, ""},
        KeysCase{"Fifo", "mkfifo fifo && { cat keys.txt >fifo & } && ZANTIL --keys=fifo", 0, ""},
        KeysCase{"ByteOrderMark", "ZANTIL --keys=bom.txt", 0, ""},
        KeysCase{"Folder", "ZANTIL --keys=folder", 2,
                 "zantil: cannot read key script folder: it is a folder\n"},
        KeysCase{"DevNull", "ZANTIL --keys=/dev/null", 2,
                 "zantil: cannot read key script /dev/null: it is a device, not a file, a pipe "
                 "or a FIFO\n"},
        KeysCase{"BadLineInAPipe", "printf \"10 a\\n20 Nokey\\n\" | ZANTIL --keys=/dev/stdin", 2,
                 "/dev/stdin, line 2: unknown item: Nokey"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramRun, ARecordingThatCannotBeWrittenIsNamed) {
  Script("keys.txt", "10 a\n");
  // At once: the run does not begin.
  for (const char* place : {"/dev/full", "no-such-folder/rec.txt"}) {
    EXPECT_EQ(Run(std::string("--keys=keys.txt --frames=30 --record=") + place), 2) << place;
    EXPECT_NE(File("err.txt").find(std::string("cannot write the recording ") + place),
              std::string::npos)
        << File("err.txt");
  }
  // Later, when the file may grow no more (a limit of 1 KiB, its signal
  // ignored): named at the end, status 1.
  std::string keys;
  // The 390 lines come to 90 * 17 + 300 * 18 = 6930 bytes, so a recording of them goes well past
  // the limit.
  for (int frame = 10; frame < 400; ++frame) keys += std::to_string(frame) + " a b c d e f g\n";
  Script("many.txt", keys);
  // The limit and the ignored signal are both inherited by the program. With XFSZ ignored, an
  // oversized write returns EFBIG instead of killing the process, which leaves it able to report
  // the error.
  const std::string command = "cd '" + dir_.string() + "' && trap \"\" XFSZ && ulimit -f 1 && '" +
                              ZANTIL_TEST_BINARY_DIR +
                              "/bin/zantil' --display=none --assets=assets --dir=data "
                              "--keys=many.txt --frames=400 --record=rec.txt >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << File("err.txt");
  EXPECT_NE(File("err.txt").find("zantil: rec.txt could not be saved: " +
                                 std::string(std::strerror(EFBIG))),
            std::string::npos)
      << File("err.txt");
}

}  // namespace

namespace {

TEST_F(ProgramRun, ALongPathIsCutInEveryMessage) {
  std::string folder;
  // Makes 4000 bytes of nested folders, none of which exist.
  for (int i = 0; i < 2000; ++i) folder += "d/";
  // The dump at once, the score file when the title page shows.
  Script("keys.txt", "10 dump=" + folder + "x.bin\n100 Space\n");
  Run("--keys=keys.txt --frames=400 --dir=" + folder);
  const std::string err = File("err.txt");
  std::size_t lines = 0;
  // Takes one line per newline found; `end` is set in the condition, and the next search starts
  // just after it.
  for (std::size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = err.substr(at, end - at);
    EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
    // The path's first 200 bytes must survive, directly followed by the dots, so a message still
    // shows which path it means.
    EXPECT_NE(line.find(folder.substr(0, 200) + "..."), std::string::npos) << line.substr(0, 400);
    ++lines;
  }
  EXPECT_GE(lines, 3u) << err.substr(0, 1000);  // the key file, the score file, the dump
}

}  // namespace

namespace {

TEST_F(ProgramRun, DumpsAndShotsGoOnlyToRegularFiles) {
  // A FIFO without a reader would hold an ordinary open for ever.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0666), 0);
  // Frame 10 gives three refusals in the order of its items, and --dump adds the fourth at the
  // end. The dump at frame 20 proves that the run carried on after them.
  Script("keys.txt", "10 dump=fifo shot=fifo dump=/dev/null\n20 dump=fine.bin\n");
  // Refused dumps and screenshots are reported but leave the exit status at 0.
  EXPECT_EQ(Run("--keys=keys.txt --frames=30 --dir=. --dump=fifo"), 0) << File("err.txt");
  EXPECT_EQ(File("err.txt"),
            "zantil: cannot write fifo: it is a FIFO, not a regular file\n"
            "zantil: cannot write fifo: it is a FIFO, not a regular file\n"
            "zantil: cannot write /dev/null: it is a device, not a regular file\n"
            "zantil: cannot write fifo: it is a FIFO, not a regular file\n");
  EXPECT_EQ(File("fine.bin").size(), 4000u);
}

}  // namespace
