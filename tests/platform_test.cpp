// The platform services: palette colours, key mapping, number text, record
// files, the random generator and the frame clock of the headless display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/adapter.h"
#include "hosts/headless/headless.h"
#include "platform/keymap.h"
#include "platform/number_text.h"
#include "platform/random.h"
#include "platform/record_file.h"
#include "hosts/window/window_options.h"
#include "test_support.h"

namespace zantil::platform {
namespace {

// The low three bits each add 0xAA to blue, green or red, and the high three add 0x55 to the same
// channels. So 0x14 is 0x04 plus 0x10, red 0xAA with green 0x55, which gives AA5500, and 0x09 is
// both blue bits, 0xAA + 0x55 = 0xFF.
TEST(Palette, SixBitValuesGiveTheAdapterColours) {
  const struct {
    int value;
    std::uint32_t rgb;
  } cases[] = {{0x00, 0x000000}, {0x07, 0xAAAAAA}, {0x38, 0x555555}, {0x3F, 0xFFFFFF},
               {0x01, 0x0000AA}, {0x02, 0x00AA00}, {0x04, 0xAA0000}, {0x09, 0x0000FF},
               {0x14, 0xAA5500}, {0x24, 0xFF0000}, {0x12, 0x00FF00}, {0x2D, 0xFF00FF}};
  for (const auto& c : cases) EXPECT_EQ(PaletteColour(c.value), c.rgb) << c.value;
}

// Each case changes a copy of one picture and checks the rectangle that has to be redrawn. The
// rectangle must cover cells that look different, whether through their bytes, a palette register,
// the blink state or the font, and stay empty when nothing visible changed.
TEST(Picture, ChangedCellsBoundEveryChangeAndOnlyThose) {
  // Blank cells in colour 0 on 0 but for a grey one and a blinking one.
  Picture before;
  before.palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  // A cell is two bytes, character then attribute, so the + 1 picks the attribute. Colour 8 is
  // used by this cell alone, which lets the palette[8] case expect a single cell.
  before.cells[(4 * kColumns + 10) * 2 + 1] = 0x08;
  // 0x8F is colour 15 on 0 with the top bit set. While blink is on that bit means blinking and not
  // background 8, so changing register 8 must leave this cell out.
  before.cells[(12 * kColumns + 30) * 2 + 1] = 0x8F;
  const struct {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*change)(Picture&);
    // Left and top are inclusive, right and bottom exclusive: the one cell at column 7, row 3 is
    // {7, 3, 8, 4}. Changes at (70, 2) and (5, 20) join into {5, 2, 71, 21}.
    CellRect expected;
  } cases[] = {
      {"nothing", [](Picture&) {}, {}},
      {"one character", [](Picture& p) { p.cells[(3 * kColumns + 7) * 2] = 'x'; }, {7, 3, 8, 4}},
      {"two colours far apart",
       [](Picture& p) {
         p.cells[(2 * kColumns + 70) * 2 + 1] = 0x1F;
         p.cells[(20 * kColumns + 5) * 2 + 1] = 0x1F;
       },
       {5, 2, 71, 21}},
      {"a register one cell shows", [](Picture& p) { p.palette[8] = 0x20; }, {10, 4, 11, 5}},
      {"a register no cell shows", [](Picture& p) { p.palette[12] = 0x20; }, {}},
      {"the register of every blank cell",
       [](Picture& p) { p.palette[0] = 0x01; },
       {0, 0, kColumns, kRows}},
      {"the blink phase", [](Picture& p) { p.blinkPhaseOn = false; }, {30, 12, 31, 13}},
      {"the blink mode", [](Picture& p) { p.blink = false; }, {0, 0, kColumns, kRows}},
      {"the font", [](Picture& p) { p.font[100] = 0xFF; }, {0, 0, kColumns, kRows}},
  };
  for (const auto& c : cases) {
    // Every case starts from a fresh copy, so changes don't add up from one case to the next.
    Picture after = before;
    c.change(after);
    const CellRect got = ChangedCells(before, after);
    // Empty results are compared only by being empty, as their coordinates carry no meaning.
    EXPECT_EQ(got.Empty(), c.expected.Empty()) << c.what;
    if (!c.expected.Empty()) {
      EXPECT_EQ((std::array{got.left, got.top, got.right, got.bottom}),
                (std::array{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
          << c.what;
    }
  }
}

TEST(KeyMap, HostKeysBecomeKeyStrings) {
  using C = HostKeyCode;
  // The two flags in a key are Ctrl and then Alt. Keys without a character give a zero byte
  // followed by a scan code, and those strings are built with an explicit length because a plain
  // literal would stop at the zero. Ctrl with a letter gives its place in the alphabet, so Q, the
  // 17th, is 0x11. Keys with no equivalent give an empty string.
  const struct {
    HostKey key;
    std::string expected;
  } cases[] = {
      {{C::Text, U'a'}, "a"},
      {{C::Text, U'A'}, "A"},
      {{C::Text, U'!'}, "!"},
      {{C::Text, U' '}, " "},
      {{C::Text, U'\u20AC'}, ""},  // no such key on the PC keyboard
      {{C::Enter}, "\r"},
      {{C::Escape}, "\x1b"},
      {{C::Backspace}, "\b"},
      {{C::Tab}, "\t"},
      {{C::Letter, U'q', true, false}, "\x11"},  // Ctrl+Q is 17
      {{C::Letter, U'a', true, false}, "\x01"},
      {{C::Letter, U'z', true, false}, "\x1a"},
      {{C::Letter, U'q', false, true}, std::string("\0\x10", 2)},  // Alt+Q is 0, 16
      {{C::Letter, U'm', false, true}, std::string("\0\x32", 2)},
      {{C::Up}, std::string("\0\x48", 2)},
      {{C::Left}, std::string("\0\x4b", 2)},
      {{C::Right}, std::string("\0\x4d", 2)},
      {{C::Down}, std::string("\0\x50", 2)},
      {{C::Home}, std::string("\0\x47", 2)},
      {{C::End}, std::string("\0\x4f", 2)},
      {{C::PageUp}, std::string("\0\x49", 2)},
      {{C::PageDown}, std::string("\0\x51", 2)},
      {{C::Insert}, std::string("\0\x52", 2)},
      {{C::Delete}, std::string("\0\x53", 2)},
      {{C::F1}, std::string("\0\x3b", 2)},
      {{C::F10}, std::string("\0\x44", 2)},
      {{C::Keypad, U'7'}, "7"},
      {{C::Other}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapHostKey(c.key), c.expected)
        << static_cast<int>(c.key.code) << " " << static_cast<std::uint32_t>(c.key.ch);
  }
}

// The wanted scale is lowered until both sides fit. At 1280 wide, 4 x 640 and 3 x 640 are too wide
// but 2 x 640 is exactly 1280, so an exact fit counts as fitting. The 300 x 200 area is too small
// even for scale 1, which is returned all the same.
TEST(WindowScale, TheLargestScaleThatFitsTheDesktop) {
  const struct {
    int wanted, areaWidth, areaHeight, scale;
  } cases[] = {
      {3, 1920, 1440, 3},  // fits
      {3, 1920, 1040, 2},  // 3 x 480 is too tall for a desktop with a panel
      {4, 1280, 2000, 2},  // too wide
      {5, 300, 200, 1},    // never below 1
      {1, 640, 480, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FittingScale(c.wanted, 640, 480, c.areaWidth, c.areaHeight), c.scale)
        << c.wanted << " in " << c.areaWidth << " x " << c.areaHeight;
  }
}

// A blank stands where the minus sign would go, and a fraction has no zero before its point. Up to
// seven digits are written out, so 9999999 stays plain and 10000000 becomes 1E+07. Longer values
// are rounded to seven significant digits: 12345678 gives 1.234568E+07.
TEST(NumberText, WritesAsTheRuntimeDid) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0, " 0"},
               {5, " 5"},
               {-3, "-3"},
               {1234, " 1234"},
               {1234567, " 1234567"},
               {9999999, " 9999999"},
               {10000000, " 1E+07"},
               {12345678, " 1.234568E+07"},
               {1.5f, " 1.5"},
               {0.5f, " .5"},
               {-0.25f, "-.25"},
               {100, " 100"},
               {0.001f, " .001"},
               {1e-9f, " 1E-09"}};
  for (const auto& c : cases) EXPECT_EQ(NumberToText(c.value), c.text) << c.value;
}

// Leading blanks are skipped and the longest valid number is taken, whatever follows it. "1e" has
// no exponent digits and so reads as 1, while text with no number at its start, such as "x1" or
// "-", gives 0.
TEST(NumberText, ReadsTheNumberAtTheStart) {
  const struct {
    const char* text;
    float value;
  } cases[] = {{"", 0},        {"2", 2},     {"   2", 2}, {"1.5x", 1.5f}, {"x1", 0}, {"-3", -3},
               {".25", 0.25f}, {"1e2", 100}, {"1e", 1},   {"+7 8", 7},    {"-", 0},  {"0.5", 0.5f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(TextToNumber(c.text), c.value) << c.text;
}

// googletest builds a new fixture object for each test, so dir_ is constructed afresh. The tests
// that count folder entries rely on it starting empty.
class RecordFileTest : public ::testing::Test {
 protected:
  zantil::testing::TempFolder dir_{"zantil-records"};
};

TEST_F(RecordFileTest, ReadingCreatesAMissingFileAndRecordsPadWithZeros) {
  const auto path = dir_ / "F.DAT";
  // Starts non-empty so that the check below proves the call clears old contents.
  std::vector<std::uint8_t> bytes{1};
  std::string error;
  // The third argument asks for a missing file to be created. The outcome is still Missing, which
  // lets the caller tell a new empty file from one that was read.
  ASSERT_EQ(ReadRecordFile(path, 8, true, bytes, &error), ReadOutcome::Missing) << error;
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(std::filesystem::file_size(path), 0u);

  std::ofstream(path, std::ios::binary) << "ABCDEFGHIJ";
  // The second argument caps the bytes read: of the ten in the file only ABCDEF arrive. Records
  // count from 1, so record 2 of length 4 is E, F and two zeros, and record 3, wholly past the
  // end, is all zeros.
  ASSERT_EQ(ReadRecordFile(path, 6, false, bytes, &error), ReadOutcome::Read) << error;
  EXPECT_EQ(GetRecord(bytes, 1, 4), (std::vector<std::uint8_t>{'A', 'B', 'C', 'D'}));
  EXPECT_EQ(GetRecord(bytes, 2, 4), (std::vector<std::uint8_t>{'E', 'F', 0, 0}));
  EXPECT_EQ(GetRecord(bytes, 3, 4), std::vector<std::uint8_t>(4, 0));

  // With its parent folder absent the file can't be created, and the system's reason is passed on.
  // Without the request to create, the same path is simply Missing.
  EXPECT_EQ(ReadRecordFile(dir_ / "missing" / "F.DAT", 4, true, bytes, &error),
            ReadOutcome::CannotCreate);
  EXPECT_EQ(error, std::strerror(ENOENT));
  EXPECT_EQ(ReadRecordFile(dir_ / "missing" / "F.DAT", 4, false, bytes, &error),
            ReadOutcome::Missing);
}

TEST_F(RecordFileTest, OnlyRegularFilesAreReadOrWrittenAndNoneIsWaitedOn) {
  // A FIFO without a writer would block an ordinary open for ever.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0666), 0);
  // Binding a Unix socket creates its entry in the folder, which is all this case needs; nothing
  // listens on it.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (dir_ / "sock").string();
  // sun_path is a small fixed array. The length must be strictly less than its size to leave room
  // for the terminator that strcpy writes, so a long temporary path stops the test here.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The kind is judged after following the link, since the expected reason names a device and not
  // a link.
  std::filesystem::create_symlink("/dev/zero", dir_ / "device");
  std::filesystem::create_directory(dir_ / "folder");
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"fifo", "it is a FIFO, not a regular file"},
               {"sock", "it is a socket, not a regular file"},
               {"device", "it is a device, not a regular file"},
               {"folder", "it is a folder, not a regular file"}};
  for (const auto& c : cases) {
    const auto path = dir_ / c.name;
    std::vector<std::uint8_t> bytes;
    std::string error;
    // Creation is requested here as well, yet something that exists but isn't a regular file must
    // give CannotRead and not Missing.
    EXPECT_EQ(ReadRecordFile(path, 8, true, bytes, &error), ReadOutcome::CannotRead) << c.name;
    EXPECT_EQ(error, c.reason);
    // Cleared so that the next check can't pass on the text left by the read.
    error.clear();
    // A negative result means no descriptor was opened, so there is nothing to close.
    EXPECT_LT(OpenRegularForWriting(path, &error), 0) << c.name;
    EXPECT_EQ(error, c.reason);
  }
  ::close(sock);
}

// A leftover is a dot, the file's name, two numbers separated by dots, and .tmp at the very end.
// The kept names each break one part of that: a non-digit, a single number, another file's name,
// no leading dot, or text after .tmp. The file itself must survive too.
TEST_F(RecordFileTest, LeftoverTemporariesOfTheFileAreRemovedAndNothingElse) {
  const std::vector<std::string> leftovers = {".F.DAT.123.0.tmp", ".F.DAT.9.17.tmp"};
  const std::vector<std::string> kept = {"F.DAT", ".F.DAT.x.0.tmp", ".F.DAT.1.tmp",
                                         ".G.DAT.5.0.tmp", "F.DAT.5.0.tmp", ".F.DAT.5.0.tmpx"};
  for (const auto& name : leftovers) std::ofstream(dir_ / name) << "x";
  for (const auto& name : kept) std::ofstream(dir_ / name) << "x";
  RemoveLeftoverTemporaries(dir_ / "F.DAT");
  for (const auto& name : leftovers) EXPECT_FALSE(std::filesystem::exists(dir_ / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir_ / name)) << name;
}

TEST_F(RecordFileTest, ReplaceFileWritesTheWholeFileInStepsAndKeepsItsMode) {
  const auto path = dir_ / "F.DAT";
  // Longer than the new contents, so overwriting without shortening would leave a visible tail.
  std::ofstream(path, std::ios::binary) << "old contents, longer";
  // Under the common umask of 022 a newly made file would get 0644, so finding 0640 afterwards
  // shows that the mode was carried over to the replacement.
  std::filesystem::permissions(path, std::filesystem::perms(0640));
  std::vector<SaveStep> steps;
  const std::vector<std::uint8_t> bytes{'n', 'e', 'w'};
  std::string error;
  ASSERT_TRUE(ReplaceFile(
      path, bytes, [&](SaveStep s) { steps.push_back(s); }, &error))
      << error;
  EXPECT_EQ(zantil::testing::ReadFile(path), "new");
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
  // The order matters. Data is flushed before the rename so that the final name never points at
  // contents not yet on disk, and the folder is synced afterwards because the rename itself is a
  // change to the folder.
  EXPECT_EQ(steps,
            (std::vector<SaveStep>{SaveStep::CreateTemporary, SaveStep::Write, SaveStep::Flush,
                                   SaveStep::Rename, SaveStep::SyncFolder, SaveStep::Done}));
  // Nothing but the file is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(RecordFileTest, APlantedLinkIsReplacedAndADirectoryRefused) {
  const auto target = dir_ / "elsewhere";
  std::ofstream(target) << "keep me";
  const auto link = dir_ / "F.DAT";
  std::filesystem::create_symlink(target, link);
  const std::vector<std::uint8_t> bytes{'x'};
  std::string error;
  // A null step callback is accepted. The rename takes the place of the link itself, so the file
  // it pointed to keeps its contents.
  ASSERT_TRUE(ReplaceFile(link, bytes, nullptr, &error)) << error;
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(zantil::testing::ReadFile(link), "x");
  EXPECT_EQ(zantil::testing::ReadFile(target), "keep me");

  // A link to nowhere is not followed when reading creates the file.
  std::filesystem::remove(link);
  // Opening a dangling link for creation in the ordinary way would make its target. The test
  // expects Missing and no new file at the far end.
  std::filesystem::create_symlink(dir_ / "nowhere", link);
  std::vector<std::uint8_t> read;
  EXPECT_EQ(ReadRecordFile(link, 4, true, read, &error), ReadOutcome::Missing) << error;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere"));

  const auto folder = dir_ / "D.DAT";
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(ReplaceFile(folder, bytes, nullptr, &error));
  EXPECT_EQ(error, std::strerror(EISDIR));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // The three entries are elsewhere, F.DAT and D.DAT. A fourth would be a temporary left behind by
  // the refused replacement.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 3);  // no temporary
}

TEST_F(RecordFileTest, ALockExcludesOthersUntilReleasedAndLeavesNoFile) {
  const auto path = dir_ / "F.DAT.lock";
  FileLock lock;
  std::string error;
  ASSERT_TRUE(lock.Acquire(path, &error)) << error;
  // flock locks belong to an open file description, so a separate open conflicts with the holder
  // even within one process. LOCK_NB makes the attempt below fail at once instead of waiting.
  const int other = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(errno, EWOULDBLOCK);
  lock.Release();
  EXPECT_FALSE(std::filesystem::exists(path));
  // The descriptor still refers to the removed file, whose lock went with the release.
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);  // the old file is free
  ::close(other);
  // Taken again, it makes a new lock file.
  ASSERT_TRUE(lock.Acquire(path, &error)) << error;
  EXPECT_TRUE(std::filesystem::exists(path));

  // A holder that keeps it: the wait gives up.
  FileLock second;
  // A second FileLock in the same process is shut out like another process would be. The message
  // gives the file name without its folder, and the time waited.
  EXPECT_FALSE(second.Acquire(path, &error, std::chrono::milliseconds(100)));
  EXPECT_EQ(error, "another instance holds the lock F.DAT.lock (waited 100 ms)");
  lock.Release();
  // A failed attempt leaves the object usable, so it can take the lock once the holder lets go.
  EXPECT_TRUE(second.Acquire(path, &error, std::chrono::milliseconds(100))) << error;
}

TEST(RecordFields, RealsAreLittleEndianSinglesAndFieldsPadWithBlanks) {
  std::array<std::uint8_t, 4> bytes{};
  // 100 is 1.5625 x 2^6, or 0x42C80000 as a single, and is stored lowest byte first. -1.5 is
  // 0xBFC00000.
  PutReal(bytes, 100.0f);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0x00, 0x00, 0xC8, 0x42}));
  EXPECT_EQ(GetReal(bytes), 100.0f);
  PutReal(bytes, -1.5f);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0x00, 0x00, 0xC0, 0xBF}));
  std::array<std::uint8_t, 5> field{};
  SetField(field, "QZ");
  EXPECT_EQ(field, (std::array<std::uint8_t, 5>{'Q', 'Z', ' ', ' ', ' '}));
  // Text longer than the field is cut to its size, and no terminator is stored.
  SetField(field, "TOOLONG");
  EXPECT_EQ(field, (std::array<std::uint8_t, 5>{'T', 'O', 'O', 'L', 'O'}));
}

TEST(RandomGenerator, SameSeedSameSequenceInUnitInterval) {
  RandomGenerator a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const float x = a.Next();
    EXPECT_EQ(x, b.Next());
    EXPECT_GE(x, 0.0f);
    EXPECT_LT(x, 1.0f);
    // The |= doesn't short-circuit, so c advances on every pass and stays in step with a and b.
    // One difference in the thousand draws is enough.
    differs |= x != c.Next();
  }
  EXPECT_TRUE(differs);
  // Pinned so that a changed generator shows up: runs must replay everywhere.
  RandomGenerator pinned(1);
  EXPECT_EQ(pinned.NextBits(), 0x8FF1FA57u);
}

TEST(HeadlessPlatform, FramesStartAtTheModeSetAndTheStartAddressLatches) {
  RunConfig config;
  // The second argument is the starting clock in seconds.
  auto machine = MakeHeadlessPlatform(config, 3600.0);
  machine->SetTextMode();
  EXPECT_EQ(machine->Frame(), 0u);
  auto& adapter = machine->Adapter();
  // Pages are 4096 bytes apart, so this is the first character of page 1.
  adapter.Memory()[4096] = 'X';
  adapter.ShowPage(1);
  EXPECT_EQ(machine->LastPicture().cells[0], 0);  // shown from the next frame on
  machine->WaitRetrace();
  EXPECT_EQ(machine->Frame(), 1u);
  EXPECT_EQ(machine->LastPicture().cells[0], 'X');
  EXPECT_EQ(adapter.LatchedPage(), 1);
  // One frame lasts 1/70.086 s, but the clock moves in ticks of 1/18.2065 s and is rounded down.
  // Here 3600.0143 s is 65543.66 ticks, cut to 65543, so the clock reads about 3599.978, just
  // below its start.
  EXPECT_DOUBLE_EQ(machine->Clock(), std::floor((3600.0 + 1 / 70.086) * 18.2065) / 18.2065);
}

TEST(HeadlessPlatform, ScriptKeysEnterAtTheirFrameAndFramesEndsTheRun) {
  RunConfig config;
  // Each script line is a frame number followed by the keys that arrive at that frame.
  ASSERT_TRUE(ParseKeyScript("2 a Up\n3 b\n", config.script, nullptr));
  config.frames = 4;
  auto machine = MakeHeadlessPlatform(config);
  machine->SetTextMode();
  machine->WaitRetrace();
  EXPECT_EQ(machine->PollKey(), "");
  machine->WaitRetrace();
  EXPECT_EQ(machine->PollKey(), "a");
  EXPECT_EQ(machine->PollKey(), std::string("\0\x48", 2));
  EXPECT_EQ(machine->PollKey(), "");
  machine->WaitRetrace();
  // The fourth wait reaches the limit of four frames. The frame is counted before the exception
  // leaves, and the key queued at frame 3 can still be polled afterwards.
  EXPECT_THROW(machine->WaitRetrace(), RunEnded);
  EXPECT_EQ(machine->Frame(), 4u);
  EXPECT_EQ(machine->PollKey(), "b");
}

TEST(HeadlessPlatform, AnIdleRunEndsAfterTheScriptIsUsedUp) {
  RunConfig config;
  ASSERT_TRUE(ParseKeyScript("5 a\n", config.script, nullptr));
  config.idleFrames = 10;
  // The count starts once the script is used up and the queue is empty.
  std::uint64_t ended = 0;
  auto machine = MakeHeadlessPlatform(config);
  machine->SetTextMode();
  try {
    for (;;) {
      machine->WaitRetrace();
      // Polling takes the key out of the queue. Left there it would keep the idle count from
      // starting, and this loop has no other way out than the exception.
      machine->PollKey();
    }
  } catch (const RunEnded&) {
    ended = machine->Frame();
  }
  // The key arrives at frame 5 and is polled right after that wait, so frame 6 is the first to
  // find script and queue empty. Ten frames later is 16.
  EXPECT_EQ(ended, 16u);
}

TEST(HeadlessPlatform, ScriptQuitRequestsAnOrderlyQuit) {
  RunConfig config;
  ASSERT_TRUE(ParseKeyScript("1 quit\n", config.script, nullptr));
  auto machine = MakeHeadlessPlatform(config);
  machine->SetTextMode();
  // The script's quit raises a different exception from the one for a used-up frame limit, so
  // callers can tell the two endings apart.
  EXPECT_THROW(machine->WaitRetrace(), QuitRequested);
}

TEST(HeadlessPlatform, MissingOrDamagedImagesAreReported) {
  const zantil::testing::TempFolder dir{"zantil-images"};
  RunConfig config;
  config.assetsDir = dir;
  auto machine = MakeHeadlessPlatform(config);
  try {
    machine->LoadImage("NOSUCH.FNT");
    FAIL();
  } catch (const PlatformError& e) {
    // The message lists the folders in the order searched, the assets folder and then the current
    // one.
    EXPECT_EQ(e.message, "File not found: NOSUCH.FNT (looked in " + dir.string() + ", .)");
  }
  // The header is seven bytes: 0xFD, four more, then the data length with its low byte first. This
  // one promises 16 bytes and holds two.
  const unsigned char shortImage[] = {0xFD, 0, 0, 0, 0, 0x10, 0x00, 1, 2};
  std::ofstream(dir / "SHORT.SCR", std::ios::binary)
      .write(reinterpret_cast<const char*>(shortImage), sizeof shortImage);
  EXPECT_THROW(machine->LoadImage("SHORT.SCR"), PlatformError);
  // The length is 2, so 7 and 8 are the image and the trailing 9 is ignored.
  const unsigned char good[] = {0xFD, 0, 0xB8, 0, 0, 2, 0, 7, 8, 9};
  std::ofstream(dir / "GOOD.SCR", std::ios::binary)
      .write(reinterpret_cast<const char*>(good), sizeof good);
  EXPECT_EQ(machine->LoadImage("GOOD.SCR"), (std::vector<std::uint8_t>{7, 8}));
}

}  // namespace
}  // namespace zantil::platform
