// A fresh game context on the headless platform with the catalogue built
// and an empty Well, recording the pictures shown and the music played.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display_fixture.h"
#include "play/catalogue.h"
#include "shell/context.h"

namespace zantil::testing {

class RecordingSound final : public platform::SoundService {
 public:
  explicit RecordingSound(std::vector<std::string>& music) : music_(music) {}
  void PlayMusic(std::string_view music) override { music_.emplace_back(music); }
  void Tone(double, double) override {}

 private:
  std::vector<std::string>& music_;
};

// An empty Well on its floor row of blocks.
inline void EmptyWell(Context& ctx) {
  for (int r = 0; r <= WellHeight; ++r) {
    ctx.well.WellPiece[r].fill(-1);
    ctx.well.WellLink[r].fill(0);
  }
  ctx.well.WellPiece[WellHeight + 1].fill(1);
  ctx.well.WellLink[WellHeight + 1].fill(0);
}

class BoardTest : public ::testing::Test {
 protected:
  BoardTest()
      : machine(std::make_unique<platform::Platform>(platform::RunConfig{},
                                                     std::make_unique<RecordingDisplay>(pictures),
                                                     std::make_unique<RecordingSound>(music))),
        ctx(*machine) {
    PrepareGame(ctx);
    EmptyWell(ctx);
  }

  static constexpr int kLeft[3] = {0, BlueWellLeft, RedWellLeft};

  std::uint8_t* Memory() { return machine->Adapter().Memory(); }
  static int Offset(int page, int row, int column) {
    return page * 4096 + (row - 1) * 160 + (column - 1) * 2;
  }
  int Glyph(int page, int row, int column) { return Memory()[Offset(page, row, column)]; }
  int Colour(int page, int row, int column) { return Memory()[Offset(page, row, column) + 1]; }

  // Both character cells of Well cell (row, column) in a well (1 BLUE, 2 RED)
  // of a page: glyph, glyph, colour, colour.
  struct WellCell {
    int left, right, leftColour, rightColour;
    bool operator==(const WellCell&) const = default;
  };
  WellCell At(int page, int well, int row, int column) {
    const int r = WellTop + row - 1;
    const int c = kLeft[well] + 2 * column;
    return {Glyph(page, r, c), Glyph(page, r, c + 1), Colour(page, r, c), Colour(page, r, c + 1)};
  }
  // The picture of a block of LinkCode link in a colour.
  static WellCell Block(int link, int colour) {
    return {222 + 2 * link, 223 + 2 * link, colour, colour};
  }
  int PieceColour(int piece) const {
    const auto& def = ctx.catalogue.PieceCatalogue[piece];
    return def.foreground + 16 * def.background;
  }
  void Fill(int row, int column, int piece, int link = 1) {
    ctx.well.WellPiece[row][column] = piece;
    ctx.well.WellLink[row][column] = link;
  }
  void FillRow(int row, int piece = 3) {
    for (int c = 1; c <= WellWidth; ++c) Fill(row, c, piece);
  }
  void Place(int player, int piece, int frame, int row, int column) {
    auto& pp = ctx.players[player];
    pp.Piece = pp.ShownPiece = piece;
    pp.Frame = pp.ShownFrame = frame;
    pp.Row = pp.ShownRow = row;
    pp.Column = pp.ShownColumn = column;
  }
  void Team() {
    ctx.PlayerMask = 3;
    ctx.PlayerCount = 2;
  }
  std::vector<std::uint8_t> Snapshot() { return {Memory(), Memory() + 2 * 4096}; }

  std::vector<platform::Picture> pictures;
  std::vector<std::string> music;
  std::unique_ptr<platform::Platform> machine;
  Context ctx;
};

}  // namespace zantil::testing
