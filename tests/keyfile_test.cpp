/*
 * Checks how key bindings and settings are kept in a 30-byte file: ten bytes for each player's
 * five keys, two bytes a key, then ten for the sound and the player mask. Each test writes the
 * file by hand or through SaveKeyFile, reads it with LoadKeyFile and compares the context. Loading
 * puts defaults in place of what is missing or damaged, so tests first set the context to other
 * values to prove that it was overwritten.
 */
#include "frontend/keyfile.h"

#include <filesystem>
#include <fstream>

#include "test_support.h"

namespace zantil {
namespace {

namespace fs = std::filesystem;

// A run whose data folder is a fresh temporary folder.
class KeyFileTest : public ::testing::Test {
 protected:
  KeyFileTest() {
    platform::RunConfig config;
    config.dataDir = folder;
    testing::StartRun(machine, ctx, config);
  }
  fs::path KeyPath() const { return folder / "ZANTIL.KEY"; }
  std::string FileBytes() const { return testing::ReadFile(KeyPath()); }
  void WriteFile(const std::string& bytes) const {
    std::ofstream(KeyPath(), std::ios::binary) << bytes;
  }

  // The order matters: the folder exists before the constructor's body uses it, and as members go
  // in reverse, the context is destroyed before its platform and the folder last.
  testing::TempFolder folder{"zantil-keyfile"};
  std::unique_ptr<platform::Platform> machine;
  std::unique_ptr<Context> ctx;
};

// The length is given because the zero bytes would otherwise end the literal at once. A one-byte
// key is padded with a blank, and sound switched on is written as '/', switched off as '0'.
const std::string kDefaultFile = std::string("\0K\0M\0P\0H  ", 10) + "4 6 2 8 0 " + "/ 1       ";

TEST_F(KeyFileTest, FirstRunCreatesTheFileAndSavesTheDefaults) {
  ctx->SoundOn = false;
  ctx->PlayerMask = 3;
  LoadKeyFile(*ctx);
  EXPECT_TRUE(fs::exists(KeyPath()));
  EXPECT_EQ(FileBytes(), "");
  EXPECT_EQ(ctx->KeyBindings, DefaultKeyBindings());
  EXPECT_EQ(ctx->KeyBindings[1][0], std::string("\0K", 2));
  EXPECT_EQ(ctx->KeyBindings[1][4], " ");
  EXPECT_EQ(ctx->KeyBindings[2][3], "8");
  EXPECT_TRUE(ctx->SoundOn);
  EXPECT_EQ(ctx->PlayerMask, 1);
  SaveKeyFile(*ctx);
  EXPECT_EQ(FileBytes(), kDefaultFile);
}

TEST_F(KeyFileTest, BindingsAndSettingsRoundTrip) {
  ctx->KeyBindings[1] = {"A", "D", std::string("\0;", 2), "W", "S"};
  ctx->KeyBindings[2] = {"J", "L", "K", "I", "\x1b"};
  ctx->SoundOn = false;
  ctx->PlayerMask = 3;
  // A longer file is already there; saving must cut it to 30 bytes and leave no x behind.
  WriteFile(std::string(50, 'x'));
  SaveKeyFile(*ctx);
  EXPECT_EQ(FileBytes(), std::string("A D \0;W S J L K I \x1b 0 3       ", 30));

  // A second platform on the same folder, so the values can have come from nowhere but the file.
  auto again = platform::MakeHeadlessPlatform(machine->Config());
  Context fresh(*again);
  LoadKeyFile(fresh);
  EXPECT_EQ(fresh.KeyBindings, ctx->KeyBindings);
  EXPECT_FALSE(fresh.SoundOn);
  EXPECT_EQ(fresh.PlayerMask, 3);
}

TEST_F(KeyFileTest, ShortFilesGiveAllDefaults) {
  // The first file ends after player 1's keys. The second has 20 bytes, but player 2's record
  // starts with two zero bytes and counts as missing. Player 1's good keys are given up too.
  for (const std::string& bytes :
       {std::string("A D S W X "), std::string("A D S W X \0\0X X X X ", 20)}) {
    WriteFile(bytes);
    ctx->SoundOn = false;
    ctx->PlayerMask = 3;
    LoadKeyFile(*ctx);
    EXPECT_EQ(ctx->KeyBindings, DefaultKeyBindings());
    EXPECT_TRUE(ctx->SoundOn);
    EXPECT_EQ(ctx->PlayerMask, 1);
  }
}

TEST_F(KeyFileTest, DamagedSettingsTakeTheirDefaults) {
  struct Case {
    std::string record3;
    bool sound;
    int mode;
  };
  // Each setting falls back by itself: an unknown sound digit gives sound on, mode 2 gives mode 1,
  // and the other value is kept. An absent record gives both defaults, yet the keys before it
  // still count.
  for (const Case& c : {Case{"0 3       ", false, 3}, Case{"7 3       ", true, 3},
                        Case{"0 2       ", false, 1}, Case{"", true, 1}}) {
    WriteFile("A D S W X J L K I O " + c.record3);
    ::testing::internal::CaptureStderr();
    LoadKeyFile(*ctx);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ctx->KeyBindings[1][0], "A");
    EXPECT_EQ(ctx->KeyBindings[2][4], "O");
    EXPECT_EQ(ctx->SoundOn, c.sound) << c.record3;
    EXPECT_EQ(ctx->PlayerMask, c.mode) << c.record3;
    // A message appears exactly when something had to be replaced.
    EXPECT_EQ(messages.empty(), c.record3 == "0 3       ") << messages;
  }
}

TEST_F(KeyFileTest, AnUnwritableFolderIsReportedAndTheGameGoesOn) {
  // A data "folder" that is a file cannot hold the key file, even for root.
  std::ofstream(folder / "plain-file") << "x";
  platform::RunConfig config;
  config.dataDir = folder / "plain-file";
  auto blocked = platform::MakeHeadlessPlatform(config);
  Context context(*blocked);
  ::testing::internal::CaptureStderr();
  // Neither call may throw: loading falls back to the defaults, and saving reports and returns.
  LoadKeyFile(context);
  SaveKeyFile(context);
  const std::string messages = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(context.KeyBindings, DefaultKeyBindings());
  EXPECT_TRUE(context.SoundOn);
  EXPECT_NE(messages.find("ZANTIL.KEY"), std::string::npos) << messages;
  EXPECT_NE(messages.find("not saved"), std::string::npos) << messages;
}

}  // namespace
}  // namespace zantil

namespace zantil {
namespace {

TEST(KeyFileKeys, OnlyKeysThatReadBackAsThemselvesCanBeStored) {
  // A key of one byte gets a blank as its second, so "A" is stored as "A " and must lose the blank
  // on reading. Two bytes are allowed when the first is zero and the second is not.
  const struct {
    std::string key;
    bool storable;
  } cases[] = {{"A", true},
               {" ", true},
               {std::string("\0K", 2), true},
               {std::string("\0\xFF", 2), true},
               {std::string("\0", 1), false},    // would read back as extended key 32
               {std::string("\0\0", 2), false},  // would read back as a missing record
               {"", false},
               {"AB", false}};
  for (const auto& c : cases)
    EXPECT_EQ(KeyFileCanStore(c.key), c.storable) << ::testing::PrintToString(c.key);
}

}  // namespace
}  // namespace zantil
