// A context on the headless platform for the menu, the keys dialog and the
// main loop: the catalogue built, the tones and music recorded, keys typed
// ahead, a fresh data folder, and a frame limit that ends a stuck run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "display/big_text.h"
#include "display_fixture.h"
#include "play/catalogue.h"
#include "shell/context.h"

namespace zantil::testing {

class ToneRecorder final : public platform::SoundService {
 public:
  explicit ToneRecorder(std::vector<int>& tones) : tones_(tones) {}
  void PlayMusic(std::string_view) override {}
  void Tone(double hz, double ticks) override {
    tones_.push_back(static_cast<int>(hz));
    EXPECT_EQ(ticks, 1);
  }

 private:
  std::vector<int>& tones_;
};

class FrontTest : public ::testing::Test {
 protected:
  FrontTest() {
    platform::RunConfig config;
    config.dataDir = folder;
    config.frames = 20000;  // a run waiting for keys that never come ends here
    StartRun(machine, ctx, config, std::make_unique<RecordingDisplay>(pictures),
             std::make_unique<ToneRecorder>(tones));
    PrepareGame(*ctx);
    ctx->KeyBindings = {};
    ctx->KeyBindings[1] = {std::string("\0K", 2), std::string("\0M", 2), std::string("\0P", 2),
                           std::string("\0H", 2), " "};
    ctx->KeyBindings[2] = {"4", "6", "2", "8", "0"};
  }
  void Type(std::initializer_list<std::string> keys) {
    for (const auto& key : keys) machine->PushKey(key);
  }
  std::uint8_t* Memory() { return machine->Adapter().Memory(); }
  int Glyph(int page, int row, int column) {
    return Memory()[page * 4096 + (row - 1) * 160 + (column - 1) * 2];
  }
  int Colour(int page, int row, int column) {
    return Memory()[page * 4096 + (row - 1) * 160 + (column - 1) * 2 + 1];
  }
  int Shown() const { return ctx->screen.pages.shown; }
  // True when the shown page holds `text` in big letters at (row, column).
  bool ShowsBig(std::string_view text, int row, int column) {
    const std::string glyphs = BigGlyphs(text);
    for (std::size_t i = 0; i < glyphs.size(); ++i)
      if (Glyph(Shown(), row, column + static_cast<int>(i)) != static_cast<std::uint8_t>(glyphs[i]))
        return false;
    return true;
  }

  TempFolder folder{"zantil-front"};
  std::vector<platform::Picture> pictures;
  std::vector<int> tones;
  std::unique_ptr<platform::Platform> machine;
  std::unique_ptr<Context> ctx;
};

inline const std::vector<int> kRefusal = {1666, 1333};

}  // namespace zantil::testing
