// A fresh context on the headless platform, in text mode, for display tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "platform/platform.h"
#include "shell/context.h"
#include "test_support.h"

namespace zantil::testing {

// Collects every picture the platform presents.
class RecordingDisplay final : public platform::Display {
 public:
  explicit RecordingDisplay(std::vector<platform::Picture>& pictures) : pictures_(pictures) {}
  std::uint64_t WaitForNextFrame(std::uint64_t frame) override { return frame + 1; }
  void Present(const platform::Picture& picture) override { pictures_.push_back(picture); }
  void TakeInput(std::vector<platform::KeyString>&, bool&) override {}
  double SecondsSinceMidnight(std::uint64_t frame) override { return frame / 70.0; }

 private:
  std::vector<platform::Picture>& pictures_;
};

class DisplayTest : public ::testing::Test {
 protected:
  explicit DisplayTest(platform::RunConfig config = {})
      : machine(std::make_unique<platform::Platform>(std::move(config),
                                                     std::make_unique<RecordingDisplay>(pictures),
                                                     std::make_unique<platform::SilentSound>())),
        ctx(*machine) {
    machine->SetTextMode();
  }

  std::uint8_t* Memory() { return machine->Adapter().Memory(); }
  static int Offset(int page, int row, int column) {
    return page * 4096 + (row - 1) * 160 + (column - 1) * 2;
  }
  int Glyph(int page, int row, int column) { return Memory()[Offset(page, row, column)]; }
  int Colour(int page, int row, int column) { return Memory()[Offset(page, row, column) + 1]; }
  // The glyphs of `count` cells from (row, column) of a page.
  std::string Glyphs(int page, int row, int column, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<char>(Glyph(page, row, column + i)));
    return out;
  }
  std::vector<std::uint8_t> Snapshot() { return {Memory(), Memory() + platform::kMemoryBytes}; }

  std::vector<platform::Picture> pictures;
  std::unique_ptr<platform::Platform> machine;
  Context ctx;
};

// The glyphs of `count` cells from (row, column) of a picture.
inline std::string PictureGlyphs(const platform::Picture& picture, int row, int column, int count) {
  std::string out;
  for (int i = 0; i < count; ++i)
    out.push_back(static_cast<char>(picture.cells[(row - 1) * 160 + (column + i - 1) * 2]));
  return out;
}

// Glyph codes written as a byte string.
inline std::string Codes(std::initializer_list<int> codes) {
  std::string out;
  for (int c : codes) out.push_back(static_cast<char>(c));
  return out;
}

}  // namespace zantil::testing
