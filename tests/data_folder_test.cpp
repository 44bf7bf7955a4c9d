#include "platform/data_folder.h"

#include <gtest/gtest.h>

namespace zantil::platform {
namespace {

struct FolderCase {
  const char* xdg;
  const char* home;
  std::optional<std::filesystem::path> data;
  std::optional<std::filesystem::path> cache;
};

TEST(DataFolder, FollowsTheXdgRules) {
  const FolderCase cases[] = {
      {"/x", "/home/p", "/x/zantil", "/x/zantil"},
      {nullptr, "/home/p", "/home/p/.local/share/zantil", "/home/p/.cache/zantil"},
      {"relative", "/home/p", "/home/p/.local/share/zantil", "/home/p/.cache/zantil"},
      {"", "/home/p", "/home/p/.local/share/zantil", "/home/p/.cache/zantil"},
      {nullptr, "", std::nullopt, std::nullopt},
      {"relative", nullptr, std::nullopt, std::nullopt},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(DataFolderFrom(c.xdg, c.home), c.data);
    EXPECT_EQ(CacheFolderFrom(c.xdg, c.home), c.cache);
  }
}

}  // namespace
}  // namespace zantil::platform
