// A game context on the headless platform with keys arriving at chosen
// frames, the catalogue built and the default key bindings.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "display_fixture.h"
#include "frontend/keyfile.h"
#include "play/catalogue.h"
#include "shell/context.h"

namespace zantil::testing {

using KeyFeed = std::function<std::vector<platform::KeyString>(std::uint64_t frame)>;

// Asks the feed for the keys of each frame; keeps the pictures only while
// `recording` is set.
class FedKeysDisplay final : public platform::Display {
 public:
  FedKeysDisplay(KeyFeed& feed, std::vector<platform::Picture>& pictures, bool& recording)
      : feed_(feed), pictures_(pictures), recording_(recording) {}
  std::uint64_t WaitForNextFrame(std::uint64_t frame) override { return frame_ = frame + 1; }
  void Present(const platform::Picture& picture) override {
    if (recording_) pictures_.push_back(picture);
  }
  void TakeInput(std::vector<platform::KeyString>& keys, bool&) override {
    if (!feed_) return;
    const auto fed = feed_(frame_);
    keys.insert(keys.end(), fed.begin(), fed.end());
  }
  double SecondsSinceMidnight(std::uint64_t frame) override { return frame / 70.0; }

 private:
  KeyFeed& feed_;
  std::vector<platform::Picture>& pictures_;
  bool& recording_;
  std::uint64_t frame_ = 0;
};

class GameTest : public ::testing::Test {
 protected:
  GameTest()
      : machine(std::make_unique<platform::Platform>(
            platform::RunConfig{}, std::make_unique<FedKeysDisplay>(feed, pictures, recording),
            std::make_unique<RecordingSound>(music))),
        ctx(*machine) {
    PrepareGame(ctx);
    ctx.KeyBindings = DefaultKeyBindings();
    ctx.SoundOn = false;
    const int rows = WellHeight + 1;  // the demo player's weights, as start-up sets them
    for (int i = 1; i <= rows; ++i) ctx.RowWeight[i] = rows * rows - (rows - i) * (rows - i);
  }

  // One key, `after` frames from now.
  void KeyIn(std::uint64_t after, const std::string& key) {
    const std::uint64_t at = machine->Frame() + after;
    feed = [at, key](std::uint64_t frame) {
      return frame == at ? std::vector<platform::KeyString>{key}
                         : std::vector<platform::KeyString>{};
    };
  }
  void Team() {
    ctx.PlayerMask = 3;
    ctx.PlayerCount = 2;
  }
  std::uint8_t* Memory() { return machine->Adapter().Memory(); }
  int PictureColour(const platform::Picture& picture, int row, int column) {
    return picture.cells[(row - 1) * 160 + (column - 1) * 2 + 1];
  }
  // The first recorded picture showing the glyphs at (row, column), or null.
  const platform::Picture* FirstShowing(const std::string& glyphs, int row, int column) {
    for (const auto& picture : pictures)
      if (PictureGlyphs(picture, row, column, static_cast<int>(glyphs.size())) == glyphs)
        return &picture;
    return nullptr;
  }

  KeyFeed feed;
  std::vector<platform::Picture> pictures;
  bool recording = true;
  std::vector<std::string> music;
  std::unique_ptr<platform::Platform> machine;
  Context ctx;
};

inline const std::string kQuitKey = "\x11";  // Ctrl+Q

}  // namespace zantil::testing
