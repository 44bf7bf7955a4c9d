// The built font and title image read back byte-exact.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

std::vector<std::uint8_t> ReadBuilt(const std::string& name) {
  std::ifstream in(std::string(ZANTIL_TEST_BINARY_DIR) + "/bin/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Word(const std::vector<std::uint8_t>& f, int at) { return f[at] | (f[at + 1] << 8); }

// The 14 scan lines of glyph g in the font image.
std::array<std::uint8_t, 14> Glyph(const std::vector<std::uint8_t>& fnt, int g) {
  std::array<std::uint8_t, 14> out{};
  for (int s = 0; s < 14; ++s) out[s] = fnt[7 + 16 + 14 * g + s];
  return out;
}

bool Blank(const std::array<std::uint8_t, 14>& g) {
  for (auto b : g)
    if (b) return false;
  return true;
}

class BuiltAssets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fnt_ = ReadBuilt("ZANTIL.FNT");
    scr_ = ReadBuilt("ZANTIL.SCR");
  }
  static std::vector<std::uint8_t> fnt_, scr_;
};
std::vector<std::uint8_t> BuiltAssets::fnt_, BuiltAssets::scr_;

TEST_F(BuiltAssets, HeadersAndSizes) {
  ASSERT_EQ(fnt_.size(), 7u + 3600u);
  EXPECT_EQ(fnt_[0], 0xFD);
  EXPECT_EQ(Word(fnt_, 5), 3600);
  ASSERT_EQ(scr_.size(), 7u + 4096u);
  EXPECT_EQ(scr_[0], 0xFD);
  EXPECT_EQ(Word(scr_, 5), 4096);
  for (int i = 4000; i < 4096; ++i) EXPECT_EQ(scr_[7 + i], 0) << "undisplayed byte " << i;
}

TEST_F(BuiltAssets, BlankFullAndDrawnGlyphs) {
  ASSERT_EQ(fnt_.size(), 3607u);
  EXPECT_TRUE(Blank(Glyph(fnt_, 0)));
  EXPECT_TRUE(Blank(Glyph(fnt_, 32)));
  for (auto b : Glyph(fnt_, 219)) EXPECT_EQ(b, 0xFF);
  // Every glyph the game paints shows something (191 is the logo's spacer).
  std::vector<int> drawn = {47, 48, 49, 50, 51, 52, 56, 57, 216};
  for (int g = 1; g <= 27; ++g) drawn.push_back(g);
  for (int g = 64; g <= 78; ++g) drawn.push_back(g);
  for (int g = 96; g <= 118; ++g) drawn.push_back(g);
  for (int g = 128; g <= 213; ++g)
    if (g != 191) drawn.push_back(g);
  for (int g = 224; g <= 255; ++g) drawn.push_back(g);
  for (int g : drawn) EXPECT_FALSE(Blank(Glyph(fnt_, g))) << "glyph " << g;
}

// A joined side runs on into the neighbour: where two cells meet across a
// join, the top and bottom lines (or left and right lines) carry on, and the
// facing edges are not drawn as a closed side.
TEST_F(BuiltAssets, JoinedBlocksMeetWithoutSeams) {
  ASSERT_EQ(fnt_.size(), 3607u);
  auto dot = [&](int g, int x, int s) { return (Glyph(fnt_, g)[s] >> (7 - x)) & 1; };
  auto edgeColumn = [&](int g, int x) {  // lit from top to bottom
    for (int s = 0; s < 14; ++s)
      if (!dot(g, x, s)) return false;
    return true;
  };
  // Left cell | right cell pairs: the halves of every block, C | E, and the
  // halves strung into the bonus bar (E4, EC..., E9).
  std::vector<std::pair<int, int>> across = {{229, 232}, {228, 236}, {236, 236}, {236, 233}};
  for (int n = 1; n <= 16; ++n) across.push_back({222 + 2 * n, 223 + 2 * n});
  for (auto [l, r] : across) {
    EXPECT_FALSE(edgeColumn(l, 7)) << l << " | " << r;
    EXPECT_FALSE(edgeColumn(r, 0)) << l << " | " << r;
    EXPECT_EQ(dot(l, 7, 0), dot(r, 0, 0)) << l << " | " << r;
    EXPECT_EQ(dot(l, 7, 13), dot(r, 0, 13)) << l << " | " << r;
  }
  // B (joined below) over D (joined above), both halves: the side lines run on
  // and the meeting rows are not closed edges.
  for (int half = 0; half < 2; ++half) {
    int top = 226 + half, bottom = 230 + half;
    EXPECT_NE(Glyph(fnt_, top)[13], 0xFF);
    EXPECT_NE(Glyph(fnt_, bottom)[0], 0xFF);
    EXPECT_EQ(Glyph(fnt_, top)[13], Glyph(fnt_, bottom)[0]);
  }
  // A closed side shows: the single block A has its outline all round.
  EXPECT_TRUE(edgeColumn(224, 0));
  EXPECT_TRUE(edgeColumn(225, 7));
  EXPECT_EQ(Glyph(fnt_, 224)[0], 0xFF);
  EXPECT_EQ(Glyph(fnt_, 225)[13], 0xFF);
}

TEST_F(BuiltAssets, TitleHoldsTheLogo) {
  ASSERT_EQ(scr_.size(), 4103u);
  const int logo[4][17] = {
      {1, 2, 3, 4, 5, 6, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14},
      {33, 34, 35, 36, 37, 38, 33, 34, 35, 39, 40, 41, 42, 43, 44, 45, 46},
      {166, 167, 191, 168, 169, 191, 181, 182, 191, 200, 201, 191, 206, 207, 191, 168, 169},
      {15, 16, 17, 18, 17, 32, 19, 20, 21, 21, 32, 22, 23, 24, 25, 26, 27},
  };
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 17; ++c) {
      int at = 7 + (3 + r - 1) * 160 + (32 + c - 1) * 2;
      EXPECT_EQ(scr_[at], logo[r][c]) << "row " << 3 + r << " column " << 32 + c;
      EXPECT_EQ(scr_[at + 1] >> 4, 0) << "the logo stands on black";
    }
}

}  // namespace

namespace {

// A damaged source stops the build with the file, the line and the fault.
TEST(AssetCompiler, DamagedSourcesAreReportedByLine) {
  const zantil::testing::TempFolder dir{"zantil-assetc"};
  const std::string rows14 = [] {
    std::string s;
    for (int i = 0; i < 14; ++i) s += "........\n";
    return s;
  }();
  struct Case {
    std::string font, title, message;
  };
  const Case cases[] = {
      {"glyph 3 : x\n..#.\n", "", "font.txt:2: row must be 8 dots wide"},
      {"glyph 300 : x\n" + rows14, "", "font.txt:1: glyph code out of range"},
      {"glyph 5 : x\n" + rows14 + "glyph 5 : y\n" + rows14, "",
       "font.txt:16: glyph 5 defined twice"},
      {"glyph 7 : x\n........\n", "", "font.txt:3: glyph block ends early"},
      {"glyph 7 : x\n" + rows14, "colour 15 0\nbig 25 80 \"AB\"\n",
       "title.txt:2: cell (25, 81) is off"},
      {"glyph 7 : x\n" + rows14, "small 1 1 \"Q\"\n", "title.txt:1: the font has no small 'Q'"},
      {"glyph 7 : x\n" + rows14, "blocks 2 2\naa\n", "title.txt:1: \"blocks\" without \"end\""},
      {"glyph 7 : x\n" + rows14, "piece a 9 1\nblocks 2 2\naa\n.b\nend\n",
       "title.txt:4: no piece colours for 'b'"},
      {"glyph 7 : x\n" + rows14, "sparkle 1 1\n", "title.txt:1: unknown command \"sparkle\""},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "font.txt") << c.font;
    std::ofstream(dir / "title.txt") << c.title;
    std::string command = std::string("cd '") + dir.string() + "' && '" + ZANTIL_TEST_BINARY_DIR +
                          "/bin/zantil_assetc' --font font.txt --fnt out.fnt";
    if (!c.title.empty()) command += " --title title.txt --scr out.scr";
    command += " 2>err.txt";
    EXPECT_NE(std::system(command.c_str()), 0) << c.message;
    std::ifstream err(dir / "err.txt");
    std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
}

}  // namespace
