// The score file: its byte layout, defaults, the change of date, damaged
// files, a folder that cannot be written, and filing scores into the tables.
#include "scores/score_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "shell/context.h"
#include "test_support.h"

namespace zantil {
namespace {

namespace fs = std::filesystem;

const char* const kToday = "03-14-2024";

class ScoreFileTest : public ::testing::Test {
 protected:
  ScoreFileTest() { Restart(folder); }
  // A new run (fresh tables in memory) on the given data folder.
  void Restart(const fs::path& dataDir, const char* date = kToday) {
    platform::RunConfig config;
    config.dataDir = dataDir;
    config.date = date;
    testing::StartRun(machine, ctx, config);
  }
  fs::path ScorePath() const { return folder / "ZANTIL.SCO"; }
  std::string FileBytes() const { return testing::ReadFile(ScorePath()); }
  void WriteFile(const std::string& bytes) const {
    std::ofstream(ScorePath(), std::ios::binary) << bytes;
  }
  ScoreEntry& Entry(int t, int i) { return ctx->ScoreTables[t][i]; }

  testing::TempFolder folder{"zantil-scores"};
  std::unique_ptr<platform::Platform> machine;
  std::unique_ptr<Context> ctx;
};

// One 14-byte record: initials, the score as a little-endian single, 7 spaces.
std::string Record(const std::string& initials, float score) {
  char bytes[4];
  std::memcpy(bytes, &score, 4);
  return initials + std::string(bytes, 4) + std::string(7, ' ');
}
std::string DateRecord(const std::string& date) { return "   " + date + " "; }

TEST_F(ScoreFileTest, NoFileGivesTheDefaultsAndTheFirstWritingTheWholeFile) {
  LoadScoreTables(*ctx);
  EXPECT_TRUE(fs::exists(ScorePath()));
  EXPECT_EQ(FileBytes(), "");
  for (int i = 1; i <= TableSize; ++i) {
    EXPECT_EQ(Entry(0, i).initials, "QZX");
    EXPECT_EQ(Entry(0, i).score, 10000.0f - 1000.0f * (i - 1));
    EXPECT_EQ(Entry(1, i).initials, "QZX");
    EXPECT_EQ(Entry(1, i).score, 1000.0f - 100.0f * (i - 1));
  }
  SaveScoreTables(*ctx);
  std::string expected;
  for (int t = 0; t <= 1; ++t)
    for (int i = 1; i <= TableSize; ++i) expected += Record("QZX", Entry(t, i).score);
  expected += DateRecord(kToday);
  EXPECT_EQ(expected.size(), 294u);
  EXPECT_EQ(FileBytes(), expected);
}

TEST_F(ScoreFileTest, TablesRoundTripByteForByte) {
  LoadScoreTables(*ctx);
  EXPECT_EQ(InsertScore(*ctx, 0, 123456, "A B"), 1);
  EXPECT_EQ(InsertScore(*ctx, 1, 950, "x"), 2);        // padded with spaces
  EXPECT_EQ(InsertScore(*ctx, 1, 200, "LONGER"), 10);  // cut to three bytes
  WriteFile(std::string(400, 'z'));  // damaged and longer: the saved file is exactly 21 records
  ::testing::internal::CaptureStderr();
  SaveScoreTables(*ctx);
  ::testing::internal::GetCapturedStderr();
  const std::string bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 294u);
  EXPECT_EQ(bytes.substr(0, 14), Record("A B", 123456));
  EXPECT_EQ(bytes.substr(11 * 14, 14), Record("x  ", 950));
  EXPECT_EQ(bytes.substr(19 * 14, 14), Record("LON", 200));
  EXPECT_EQ(bytes.substr(20 * 14), DateRecord(kToday));

  Restart(folder);
  LoadScoreTables(*ctx);
  EXPECT_EQ(Entry(0, 1).initials, "A B");
  EXPECT_EQ(Entry(0, 1).score, 123456.0f);
  EXPECT_EQ(Entry(1, 2).initials, "x  ");
  EXPECT_EQ(Entry(1, 10).initials, "LON");
  EXPECT_EQ(Entry(0, 3).score, 9000.0f);
}

TEST_F(ScoreFileTest, ANewDateStartsTodaysTableOver) {
  std::string file;
  for (int i = 1; i <= 20; ++i) file += Record("ABC", 50000.0f - i);
  WriteFile(file + DateRecord("03-13-2024"));
  LoadScoreTables(*ctx);
  EXPECT_EQ(Entry(0, 1).initials, "ABC");
  EXPECT_EQ(Entry(0, 10).score, 49990.0f);
  EXPECT_EQ(Entry(1, 1).initials, "QZX");
  EXPECT_EQ(Entry(1, 1).score, 1000.0f);
  EXPECT_EQ(Entry(1, 10).score, 100.0f);
  SaveScoreTables(*ctx);
  EXPECT_EQ(FileBytes().substr(20 * 14), DateRecord(kToday));

  // The same file read on its own date keeps today's table.
  WriteFile(file + DateRecord(kToday));
  LoadScoreTables(*ctx);
  EXPECT_EQ(Entry(1, 1).initials, "ABC");
  EXPECT_EQ(Entry(1, 1).score, 49989.0f);
}

TEST_F(ScoreFileTest, AShortFileLeavesTheMissingEntriesAtTheirDefaults) {
  WriteFile(Record("ONE", 20000) + Record("TWO", 15000));
  LoadScoreTables(*ctx);
  EXPECT_EQ(Entry(0, 1).initials, "ONE");
  EXPECT_EQ(Entry(0, 2).score, 15000.0f);
  EXPECT_EQ(Entry(0, 3).initials, "QZX");
  EXPECT_EQ(Entry(0, 3).score, 8000.0f);
  EXPECT_EQ(Entry(1, 1).score, 1000.0f);  // no date record: today's table starts over
}

TEST_F(ScoreFileTest, DamagedRecordsGetTheirDefaultsAndAreReported) {
  std::string file;
  file += Record("OK ", 30000);                                    // 1 kept
  file += Record("NAN", std::numeric_limits<float>::quiet_NaN());  // 2
  file += Record("BIG", 3.0e38f);                                  // 3
  file += Record("NEG", -5);                                       // 4
  file += Record(std::string("A\nB"), 9999);                       // 5
  file += Record("\x01\x02\x03", 100);                             // 6
  file += Record("HLF", 12.5f);                                    // 7: not whole
  file += Record("WID", 100000000);                                // 8: wider than the column
  file += Record("TOP", HighestScore);                             // 9 kept: eight digits
  for (int i = 10; i <= 20; ++i) file += Record("FIN", 500);
  file += DateRecord(kToday);
  file += "extra";  // beyond the 21 records: ignored
  WriteFile(file);
  ::testing::internal::CaptureStderr();
  LoadScoreTables(*ctx);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("ZANTIL.SCO is damaged (records 2, 3, 4, 5, 6, 7, 8)"), std::string::npos)
      << report;
  EXPECT_EQ(Entry(0, 1).initials, "OK ");
  for (int i = 2; i <= 8; ++i) {
    EXPECT_EQ(Entry(0, i).initials, "QZX") << i;
    EXPECT_EQ(Entry(0, i).score, 10000.0f - 1000.0f * (i - 1)) << i;
  }
  EXPECT_EQ(Entry(0, 9).score, HighestScore);
  EXPECT_EQ(Entry(0, 9).score, 99999992.0f);
  EXPECT_EQ(Entry(1, 10).initials, "FIN");

  // A second reading of the same file does not repeat the report.
  ::testing::internal::CaptureStderr();
  LoadScoreTables(*ctx);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  // A file cut inside a record: the whole records stay, the cut one is damaged.
  WriteFile(Record("ONE", 20000) + Record("TWO", 15000).substr(0, 6));
  ::testing::internal::CaptureStderr();
  LoadScoreTables(*ctx);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("(record 2)"), std::string::npos);
  EXPECT_EQ(Entry(0, 1).initials, "ONE");
  EXPECT_EQ(Entry(0, 2).initials, "QZX");
  EXPECT_EQ(Entry(0, 2).score, 9000.0f);
}

TEST_F(ScoreFileTest, AnUnwritableFolderKeepsTheTablesInMemory) {
  Restart(folder / "no-such-folder");
  ::testing::internal::CaptureStderr();
  LoadScoreTables(*ctx);
  EXPECT_EQ(Entry(0, 1).score, 10000.0f);  // defaults stand in for the file
  EXPECT_EQ(InsertScore(*ctx, 0, 12345, "NEW"), 1);
  SaveScoreTables(*ctx);
  LoadScoreTables(*ctx);  // the file is older than the tables: they stay
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("cannot create"), std::string::npos) << report;
  EXPECT_NE(report.find("not saved"), std::string::npos) << report;
  EXPECT_EQ(Entry(0, 1).initials, "NEW");
  EXPECT_EQ(Entry(0, 2).score, 10000.0f);
}

// A second instance on the same folder, as a second player's program.
struct Instance {
  explicit Instance(const fs::path& folder, const char* date = kToday) {
    platform::RunConfig config;
    config.dataDir = folder;
    config.date = date;
    testing::StartRun(machine, ctx, config);
  }
  std::unique_ptr<platform::Platform> machine;
  std::unique_ptr<Context> ctx;
};

TEST_F(ScoreFileTest, TwoInstancesKeepEachOthersEntries) {
  Instance other(folder);
  LoadScoreTables(*ctx);
  LoadScoreTables(*other.ctx);
  // Both read the file before either writes; equal scores, the later above.
  EXPECT_EQ(InsertScore(*ctx, 0, 20000, "AAA"), 1);
  EXPECT_EQ(InsertScore(*other.ctx, 0, 20000, "BBB"), 1);
  EXPECT_EQ(InsertScore(*other.ctx, 1, 150, "BBB"), 10);
  SaveScoreTables(*ctx);
  SaveScoreTables(*other.ctx);
  EXPECT_EQ(Entry(0, 1).initials, "AAA");  // this instance's tables are the file as it wrote it

  Restart(folder);
  LoadScoreTables(*ctx);
  EXPECT_EQ(Entry(0, 1), (ScoreEntry{"BBB", 20000}));
  EXPECT_EQ(Entry(0, 2), (ScoreEntry{"AAA", 20000}));
  EXPECT_EQ(Entry(0, 3), (ScoreEntry{"QZX", 10000}));
  EXPECT_EQ(Entry(0, 10).score, 3000.0f);
  EXPECT_EQ(Entry(1, 9), (ScoreEntry{"QZX", 200}));
  EXPECT_EQ(Entry(1, 10), (ScoreEntry{"BBB", 150}));

  // An entry of today's table goes into the file's table of today: one from
  // yesterday is not there any more.
  Instance yesterday(folder, "03-13-2024");
  LoadScoreTables(*yesterday.ctx);
  InsertScore(*yesterday.ctx, 1, 900, "OLD");
  SaveScoreTables(*yesterday.ctx);
  LoadScoreTables(*ctx);
  InsertScore(*ctx, 1, 950, "NEW");
  SaveScoreTables(*ctx);
  Restart(folder);
  LoadScoreTables(*ctx);
  EXPECT_EQ(Entry(1, 2), (ScoreEntry{"NEW", 950}));
  EXPECT_EQ(Entry(1, 3), (ScoreEntry{"QZX", 900}));
  EXPECT_EQ(Entry(0, 1).initials, "BBB");  // the all-time table stays
}

TEST_F(ScoreFileTest, AShutdownWithNothingNewLeavesTheFileAsItIs) {
  std::string file;
  for (int i = 1; i <= 20; ++i) file += Record("ABC", 50000.0f - i);
  file += DateRecord("03-13-2024");
  WriteFile(file);
  LoadScoreTables(*ctx);
  SaveScoreTables(*ctx, SaveOccasion::Shutdown);
  EXPECT_EQ(FileBytes(), file);

  // Another instance wrote meanwhile: its file stays too.
  Instance other(folder);
  LoadScoreTables(*other.ctx);
  InsertScore(*other.ctx, 0, 60000, "BBB");
  SaveScoreTables(*other.ctx);
  const std::string written = FileBytes();
  SaveScoreTables(*ctx, SaveOccasion::Shutdown);
  EXPECT_EQ(FileBytes(), written);

  // After an initials entry the file is written even with nothing new.
  SaveScoreTables(*ctx);
  EXPECT_EQ(FileBytes().substr(20 * 14), DateRecord(kToday));
  EXPECT_EQ(FileBytes().substr(0, 14), Record("BBB", 60000));
}

// Keeps the host's status line.
class StatusDisplay final : public platform::Display {
 public:
  explicit StatusDisplay(std::string& status) : status_(status) {}
  std::uint64_t WaitForNextFrame(std::uint64_t frame) override { return frame + 1; }
  void Present(const platform::Picture&) override {}
  void TakeInput(std::vector<platform::KeyString>&, bool&) override {}
  double SecondsSinceMidnight(std::uint64_t) override { return 0; }
  void SetStatus(std::string_view status) override { status_ = status; }

 private:
  std::string& status_;
};

TEST_F(ScoreFileTest, AFailedSaveIsShownAndMadeGoodByTheNextSave) {
  std::string status;
  platform::RunConfig config;
  config.dataDir = folder;
  config.date = kToday;
  testing::StartRun(machine, ctx, config, std::make_unique<StatusDisplay>(status));
  fs::create_directory(ScorePath());  // a file that is a folder
  ::testing::internal::CaptureStderr();
  LoadScoreTables(*ctx);
  InsertScore(*ctx, 0, 12345, "NEW");
  SaveScoreTables(*ctx);
  const std::string report = ::testing::internal::GetCapturedStderr();
  const std::string reason = "it cannot be read (it is a folder, not a regular file)";
  // Reported once, by the reading; the save leaves the folder alone.
  EXPECT_EQ(report, "zantil: cannot read " + ScorePath().string() +
                        ": it is a folder, not a regular file; the high scores in memory are "
                        "used, and none is saved while it cannot be read\n");
  EXPECT_TRUE(fs::is_empty(ScorePath()));
  EXPECT_EQ(status, "cannot save " + ScorePath().string() + ": " + reason);
  EXPECT_EQ(machine->SaveProblems(),
            std::vector<std::string>{ScorePath().string() + " could not be saved: " + reason});
  machine->SetStatus("PAUSED");  // another status line stands after it
  EXPECT_EQ(status, "cannot save " + ScorePath().string() + ": " + reason + " - PAUSED");
  machine->SetStatus("");

  // The entry is still there to see, and the shutdown saves it once it can.
  LoadScoreTables(*ctx);
  EXPECT_EQ(Entry(0, 1).initials, "NEW");
  fs::remove(ScorePath());
  SaveScoreTables(*ctx, SaveOccasion::Shutdown);
  EXPECT_EQ(FileBytes().substr(0, 14), Record("NEW", 12345));
  EXPECT_EQ(status, "");
  EXPECT_TRUE(machine->SaveProblems().empty());
}

TEST_F(ScoreFileTest, InsertScorePositionsAndTies) {
  LoadScoreTables(*ctx);  // today's table 1000, 900, ..., 100
  const struct {
    float score;
    int position;
  } cases[] = {{5000, 1}, {1000, 1}, {950, 2}, {800, 3}, {100, 10}, {99, -1}};
  for (const auto& c : cases) {
    Restart(folder);
    LoadScoreTables(*ctx);
    const int position = InsertScore(*ctx, 1, c.score, "NEW");
    EXPECT_EQ(position, c.position) << c.score;
    if (position < 0) {
      EXPECT_EQ(Entry(1, 10).score, 100.0f);
      continue;
    }
    EXPECT_EQ(Entry(1, position).initials, "NEW");
    EXPECT_EQ(Entry(1, position).score, c.score);
    if (position < TableSize) {
      // The old entry moved down one place; the old entry 10 dropped out.
      EXPECT_EQ(Entry(1, position + 1).score, 1000.0f - 100.0f * (position - 1));
      EXPECT_EQ(Entry(1, 10).score, 200.0f);
    }
  }
  EXPECT_EQ(Entry(0, 1).score, 10000.0f);  // the other table is untouched
}

TEST_F(ScoreFileTest, ANewScoreIsCappedAtEightDigits) {
  LoadScoreTables(*ctx);
  EXPECT_EQ(InsertScore(*ctx, 0, 2.0e8f, "TOP"), 1);
  EXPECT_EQ(Entry(0, 1).score, 99999992.0f);
  SaveScoreTables(*ctx);
  Restart(folder);
  LoadScoreTables(*ctx);
  EXPECT_EQ(Entry(0, 1), (ScoreEntry{"TOP", 99999992.0f}));
}

TEST_F(ScoreFileTest, QualifiesAgainstEitherTablesLastEntry) {
  LoadScoreTables(*ctx);  // entry 10: 1000 all-time, 100 today
  EXPECT_TRUE(Qualifies(*ctx, 100));
  EXPECT_FALSE(Qualifies(*ctx, 99));
  Entry(1, 10).score = 2000;
  EXPECT_TRUE(Qualifies(*ctx, 1000));  // the all-time table's entry 10
  EXPECT_FALSE(Qualifies(*ctx, 999));
}

}  // namespace
}  // namespace zantil
