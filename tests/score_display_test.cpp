// The best-scores display and the initials entry: where the tables stand on
// screen, the editor's keys, the rows filed for one and two players, saving.
#include "scores/score_display.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

#include "display/big_text.h"
#include "display_fixture.h"
#include "platform/keyscript.h"
#include "scores/score_file.h"
#include "test_support.h"

namespace zantil {
namespace {

namespace fs = std::filesystem;

// A run with its own data folder, a fixed date and a key script; --frames
// turns an entry that never ends into a failure instead of a hang.
platform::RunConfig Config(const fs::path& folder, const std::string& script = "") {
  platform::RunConfig config;
  config.dataDir = folder;
  config.date = "03-14-2024";
  config.frames = 5000;
  std::string error;
  EXPECT_TRUE(platform::ParseKeyScript(script, config.script, &error)) << error;
  return config;
}

// The data folder, made before the display test's run and gone after it.
struct EntryFolder {
  testing::TempFolder folder{"zantil-entry"};
};

class ShowBestScoresTest : private EntryFolder, public testing::DisplayTest {
 protected:
  ShowBestScoresTest() : DisplayTest(Config(folder)) {}
};

TEST_F(ShowBestScoresTest, TablesStandInTheirColumnsAndRowColours) {
  LoadScoreTables(ctx);
  InsertScore(ctx, 0, 1234567, "IAN");
  InsertScore(ctx, 1, 950, "AB");
  SaveScoreTables(ctx);
  ShowBestScores(ctx, display::kDrawingPage);
  const int page = ctx.screen.pages.drawing;
  const std::string allTime = BigGlyphs("ALL-TIME BEST");
  const std::string today = BigGlyphs("TODAY'S BEST");
  EXPECT_EQ(Glyphs(page, 10, 15, allTime.size()), allTime);
  EXPECT_EQ(Glyphs(page, 10, 46, today.size()), today);
  EXPECT_EQ(Colour(page, 10, 15), 15);

  // Row 12: "IAN" in big letters from column 31 (I is one cell, the rest of
  // the six cleared cells stays blank); 1,234,567 ends at column 28.
  EXPECT_EQ(Glyphs(page, 12, 31, 6), BigGlyphs("IAN") + " ");
  const std::string million = BigNumber(1234567);
  EXPECT_EQ(Glyphs(page, 12, 29 - static_cast<int>(million.size()), million.size()), million);
  EXPECT_EQ(Glyph(page, 12, 29), 0);  // untouched
  // Row 13, today's entry 2: "AB " from column 61, 950 ends at column 58.
  EXPECT_EQ(Glyphs(page, 13, 61, 6), BigGlyphs("AB "));
  EXPECT_EQ(Glyphs(page, 13, 53, 6), BigGlyphs("950"));
  // Row 21: entry 10 of both tables, the old entries 9 pushed down.
  EXPECT_EQ(Glyphs(page, 21, 20, 9), BigNumber(2000));
  EXPECT_EQ(Glyphs(page, 21, 53, 6), BigNumber(200));
  EXPECT_EQ(Glyphs(page, 21, 61, 6), BigGlyphs("QZX"));

  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(Colour(page, 11 + i, 31), ctx.RowColours[i]) << i;
    EXPECT_EQ(Colour(page, 11 + i, 28), ctx.RowColours[i]) << i;
    EXPECT_EQ(Colour(page, 11 + i, 58), ctx.RowColours[i]) << i;
  }
  EXPECT_EQ(Glyph(ctx.screen.pages.shown, 12, 31), 0);  // page mask 2: the shown page stays
}

// The initials entry on a headless run.
class EnterInitialsTest : public ::testing::Test {
 protected:
  // Every music string the entry plays.
  struct MusicLog final : platform::SoundService {
    std::vector<std::string>* out;
    explicit MusicLog(std::vector<std::string>* o) : out(o) {}
    void PlayMusic(std::string_view music) override { out->emplace_back(music); }
    void Tone(double, double) override {}
  };
  void Start(const std::string& script) {
    ctx.reset();
    music.clear();
    testing::StartRun(machine, ctx, Config(folder, script), nullptr,
                      std::make_unique<MusicLog>(&music));
    machine->SetTextMode();
    ctx->SoundOn = false;
  }
  std::string FileBytes() const { return testing::ReadFile(folder / "ZANTIL.SCO"); }
  int Glyph(int page, int row, int column) {
    return machine->Adapter().Memory()[page * 4096 + (row - 1) * 160 + (column - 1) * 2];
  }

  testing::TempFolder folder{"zantil-entry"};
  std::vector<std::string> music;
  std::unique_ptr<platform::Platform> machine;
  std::unique_ptr<Context> ctx;
};

TEST_F(EnterInitialsTest, AScoreBelowBothTablesDoesNothing) {
  Start("");
  ctx->SoundOn = true;
  ctx->Score[1] = 99;
  ctx->EntryRow[0][1] = 4;
  EnterInitials(*ctx);
  EXPECT_EQ(ctx->EntryRow[0][1], -1);
  EXPECT_EQ(ctx->EntryRow[1][1], -1);
  EXPECT_EQ(machine->Frame(), 0u);  // no waiting, no texts
  EXPECT_TRUE(music.empty());
  EXPECT_EQ(FileBytes(), "");  // created empty by the reading, never written
}

TEST_F(EnterInitialsTest, TypedInitialsAreFiledAndSaved) {
  Start("40 a\n41 b\n42 c\n43 Enter\n");
  ctx->Score[1] = 5000;
  ctx->SoundOn = true;
  EnterInitials(*ctx);
  // The sweep: one header, then 17 groups of three single notes.
  ASSERT_EQ(music.size(), 52u);
  EXPECT_EQ(music[0], "MBMLT255L64");
  EXPECT_EQ(music[1] + music[2] + music[3], "N52N36N20");
  EXPECT_EQ(music[51], "N52");
  EXPECT_EQ(ctx->EntryRow[0][1], 6);  // equal to entry 6 (5000): goes above it
  EXPECT_EQ(ctx->EntryRow[1][1], 1);
  EXPECT_EQ(ctx->entry.LastInitials[1], "ABC");
  EXPECT_EQ(ctx->ScoreTables[0][6].initials, "ABC");
  EXPECT_EQ(ctx->ScoreTables[0][7].score, 5000.0f);
  const std::string bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 294u);
  EXPECT_EQ(bytes.substr(5 * 14, 3), "ABC");
  EXPECT_EQ(bytes.substr(10 * 14, 3), "ABC");
  // The texts and the initials are wiped from both pages: those rows look
  // like the empty well row 1.
  for (int page = 0; page <= 1; ++page) {
    for (int column = 8; column <= 27; ++column) {
      EXPECT_EQ(Glyph(page, 7, column), Glyph(page, 3, column));
      EXPECT_EQ(Glyph(page, 18, column), Glyph(page, 3, column));
    }
  }
}

TEST_F(EnterInitialsTest, EditorKeys) {
  const struct {
    const char* last;  // the player's last confirmed initials
    const char* keys;  // one key a frame from frame 40, then Enter
    const char* initials;
  } cases[] = {
      {"", "a b c d", "ABD"},                       // the third place takes the rest
      {"XYZ", "Left Backspace 1 ; Q", "QYZ"},       // nothing moves left of place 1
      {"XYZ", "Right Right Right Right m", "XYM"},  // nor right of place 3
      {"XYZ", "Right Right Backspace q", "XQZ"},    // Backspace moves, deletes nothing
      {"", "Right e:30 x:00 Tab k", " K "},         // other keys are ignored
  };
  for (const auto& c : cases) {
    std::string script;
    int frame = 40;
    std::string keys = std::string(c.keys) + " Enter";
    std::size_t at = 0;
    while (at < keys.size()) {
      const std::size_t end = keys.find(' ', at);
      script += std::to_string(frame++) + " " + keys.substr(at, end - at) + "\n";
      at = end == std::string::npos ? keys.size() : end + 1;
    }
    Start(script);
    ctx->entry.LastInitials[1] = c.last;
    ctx->Score[1] = 20000;
    EnterInitials(*ctx);
    EXPECT_EQ(ctx->ScoreTables[0][1].initials, c.initials) << c.keys;
    EXPECT_EQ(ctx->entry.LastInitials[1], c.initials) << c.keys;
  }
}

TEST_F(EnterInitialsTest, TheCursorIsTheHighlightedPlace) {
  // The screen between the keys: "Q" typed at place 1, the cursor on place 2.
  std::vector<platform::Picture> pictures;
  testing::StartRun(machine, ctx, Config(folder, "40 q\n60 Enter\n"),
                    std::make_unique<testing::RecordingDisplay>(pictures));
  machine->SetTextMode();
  ctx->entry.LastInitials[2] = "ABC";
  ctx->Score[2] = 20000;
  ctx->PlayerMask = 3;
  ctx->CurrentPlayer = 2;  // RED: the texts stand 46 columns further right
  EnterInitials(*ctx);
  const platform::Picture* seen = nullptr;
  for (const auto& p : pictures)
    if (p.frame == 55) seen = &p;
  ASSERT_NE(seen, nullptr);
  auto cell = [&](int row, int column) {
    return std::make_pair(static_cast<int>(seen->cells[(row - 1) * 160 + (column - 1) * 2]),
                          static_cast<int>(seen->cells[(row - 1) * 160 + (column - 1) * 2 + 1]));
  };
  EXPECT_EQ(cell(18, 61), std::make_pair(192, 15));           // Q, normal
  EXPECT_EQ(cell(18, 63), std::make_pair(162, 15 + 16 * 9));  // B, cursor
  EXPECT_EQ(cell(18, 65), std::make_pair(164, 15));           // C, normal
  EXPECT_EQ(cell(7, 59), std::make_pair(172, 15));            // "GREAT" in RED's well
  EXPECT_EQ(cell(10, 55).second, 11);                         // "TYPE YOUR"
  EXPECT_EQ(ctx->entry.LastInitials[2], "QBC");
}

TEST_F(EnterInitialsTest, EscLeavesTheTablesButRewritesTheFile) {
  {
    std::ofstream out(folder / "ZANTIL.SCO", std::ios::binary);
    out << std::string(5, 'z');  // damaged: a cut first record
  }
  Start("40 a\n41 Esc\n");
  ctx->Score[1] = 20000;
  ctx->entry.LastInitials[1] = "OLD";
  ::testing::internal::CaptureStderr();
  EnterInitials(*ctx);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ctx->EntryRow[0][1], -1);
  EXPECT_EQ(ctx->EntryRow[1][1], -1);
  EXPECT_EQ(ctx->entry.LastInitials[1], "OLD");
  EXPECT_EQ(ctx->ScoreTables[0][1].initials, "QZX");
  const std::string bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 294u);
  EXPECT_EQ(bytes.substr(0, 3), "QZX");
  EXPECT_EQ(bytes.substr(20 * 14), "   03-14-2024 ");
}

TEST_F(EnterInitialsTest, AQuitDuringTheEntryFilesTheInitialsAsTheyStand) {
  const struct {
    const char* last;
    const char* script;
    const char* initials;
  } cases[] = {
      {"", "40 a\n41 b\n45 quit\n", "AB "},  // blanks for the places not typed
      {"XYZ", "40 q\n45 quit\n", "QYZ"},     // as Enter would have filed them
      {"", "45 quit\n", "   "},
  };
  for (const auto& c : cases) {
    Start(c.script);
    ctx->entry.LastInitials[1] = c.last;
    ctx->Score[1] = 20000;
    EXPECT_THROW(EnterInitials(*ctx), platform::QuitRequested) << c.script;
    const std::string bytes = FileBytes();
    ASSERT_EQ(bytes.size(), 294u) << c.script;
    EXPECT_EQ(bytes.substr(0, 3), c.initials) << c.script;        // ALL-TIME BEST 1
    EXPECT_EQ(bytes.substr(10 * 14, 3), c.initials) << c.script;  // TODAY'S BEST 1
    EXPECT_EQ(bytes.substr(3, 4), bytes.substr(10 * 14 + 3, 4)) << "the same score";
    EXPECT_EQ(ctx->EntryRow[0][1], 1);
  }
}

TEST_F(EnterInitialsTest, AQuitDuringBluesEntryKeepsRedsScoreToo) {
  const struct {
    const char* script;
    float red;
    const char* redLast;
    int redRow;  // in today's table; -1: not filed
  } cases[] = {
      {"40 a\n45 quit\n", 1500, "", 2},    // below BLUE's 20000, in blanks
      {"5 quit\n", 30000, "RRR", 1},       // before BLUE typed, above BLUE
      {"40 a\n45 quit\n", 50, "RRR", -1},  // too low for either table
  };
  for (const auto& c : cases) {
    fs::remove(folder / "ZANTIL.SCO");
    Start(c.script);
    ctx->PlayerMask = 3;
    ctx->PlayerCount = 2;
    ctx->Score[1] = 20000;
    ctx->Score[2] = c.red;
    ctx->entry.LastInitials[2] = c.redLast;
    ctx->CurrentPlayer = 1;
    EXPECT_THROW(EnterInitials(*ctx), platform::QuitRequested) << c.script;
    const std::string bytes = FileBytes();
    ASSERT_EQ(bytes.size(), 294u) << c.script;
    const int blueRow = c.redRow == 1 ? 2 : 1;
    EXPECT_EQ(bytes.substr((10 + blueRow - 1) * 14, 3), c.script[0] == '5' ? "   " : "A  ");
    if (c.redRow > 0) {
      EXPECT_EQ(bytes.substr((10 + c.redRow - 1) * 14, 3), *c.redLast ? c.redLast : "   ");
    }
    EXPECT_EQ(ctx->EntryRow[1][2], c.redRow) << c.script;
  }
}

TEST_F(EnterInitialsTest, TeamEntriesMoveTheOtherPlayersRows) {
  const struct {
    float blue, red;
    int blueRows[2], redRows[2];  // all-time, today, after both entries
  } cases[] = {
      {8500, 20000, {4, 2}, {1, 1}},  // RED files above BLUE in both tables
      {8500, 950, {3, 1}, {-1, 3}},   // RED reaches today's table only, below BLUE
      {1000, 5000, {-1, 2}, {6, 1}},  // BLUE's all-time row 10 is pushed out
  };
  for (const auto& c : cases) {
    fs::remove(folder / "ZANTIL.SCO");
    Start("40 b\n41 Enter\n200 r\n201 Enter\n");
    ctx->PlayerMask = 3;
    ctx->PlayerCount = 2;
    ctx->Score[1] = c.blue;
    ctx->Score[2] = c.red;
    for (int p = 1; p <= 2; ++p) {
      ctx->CurrentPlayer = p;
      EnterInitials(*ctx);
    }
    for (int t = 0; t <= 1; ++t) {
      EXPECT_EQ(ctx->EntryRow[t][1], c.blueRows[t]) << c.blue << " " << c.red << " t" << t;
      EXPECT_EQ(ctx->EntryRow[t][2], c.redRows[t]) << c.blue << " " << c.red << " t" << t;
    }
    // RED's entry read BLUE's from the file.
    if (c.blueRows[0] > 0) {
      EXPECT_EQ(ctx->ScoreTables[0][c.blueRows[0]].initials, "B  ");
    }
  }
}

TEST_F(EnterInitialsTest, TheNewRowsFollowEntriesThatOtherInstancesFileAbove) {
  // Another program on the same folder files 30000 above BLUE's 20000.
  std::unique_ptr<platform::Platform> otherMachine;
  std::unique_ptr<Context> other;
  const auto fileAbove = [&](float score) {
    testing::StartRun(otherMachine, other, Config(folder));
    LoadScoreTables(*other);
    InsertScore(*other, 0, score, "OTH");
    SaveScoreTables(*other);
  };
  ::testing::internal::CaptureStderr();
  // BLUE's save fails (a folder stands in the file's place): the entry
  // waits in memory; the other program files meanwhile; the next save
  // merges both.
  fs::create_directory(folder / "ZANTIL.SCO");
  Start("40 a\n41 Enter\n");
  ctx->Score[1] = 20000;
  EnterInitials(*ctx);
  EXPECT_EQ(ctx->EntryRow[0][1], 1);
  fs::remove(folder / "ZANTIL.SCO");
  fileAbove(30000);
  SaveScoreTables(*ctx, SaveOccasion::Shutdown);
  EXPECT_EQ(ctx->ScoreTables[0][2].initials, "A  ");
  EXPECT_EQ(ctx->EntryRow[0][1], 2);
  // And once more after the save: the title page's reading finds it lower.
  fileAbove(25000);
  ShowBestScores(*ctx, display::kDrawingPage);
  EXPECT_EQ(ctx->EntryRow[0][1], 3);
  EXPECT_EQ(ctx->ScoreTables[0][3].initials, "A  ");
  EXPECT_EQ(ctx->EntryRow[1][1], 1);  // today's table: nobody above
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace zantil
