#include "platform/icon_mark.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace zantil::platform {
namespace {

// At every size the mark is whole pixels of the three pieces' colours, each
// piece with its dark fill and bright edge, on a transparent ground that
// shows in the empty corner cell and around the mark.
TEST(IconMark, EverySizeShowsThePiecesCrispOnATransparentGround) {
  const std::uint32_t colours[] = {0xFFAA0000, 0xFFFF0000, 0xFF0000AA,
                                   0xFF0000FF, 0xFFFFAA00, 0xFFFFFF00};
  for (const int size : {16, 24, 32, 48, 64}) {
    const std::vector<std::uint32_t> icon = DrawIconMark(size);
    ASSERT_EQ(icon.size(), static_cast<std::size_t>(size * size));
    std::map<std::uint32_t, int> seen;
    for (const std::uint32_t pixel : icon) ++seen[pixel];
    for (const std::uint32_t colour : colours) {
      EXPECT_GT(seen[colour], 0) << size << " px lacks " << std::hex << colour;
      seen.erase(colour);
    }
    EXPECT_GT(seen[0], 0) << size;
    seen.erase(0);
    EXPECT_TRUE(seen.empty()) << size << " px has " << seen.size() << " other colours";
    const auto at = [&](int x, int y) { return icon[static_cast<std::size_t>(y * size + x)]; };
    EXPECT_EQ(at(size - 1, 0) | at(size * 5 / 6, size / 8), 0u) << size;  // the empty corner
  }
}

}  // namespace
}  // namespace zantil::platform
