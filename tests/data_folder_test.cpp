/*
 * Checks how the data folder is chosen from two environment values passed in as arguments: an
 * absolute first value wins, otherwise the home folder is used, and without a home there is no
 * folder.
 */
#include "platform/data_folder.h"

#include <gtest/gtest.h>

namespace zantil::platform {
namespace {

struct FolderCase {
  const char* xdg;
  const char* home;
  std::optional<std::filesystem::path> data;
};

TEST(DataFolder, FollowsTheXdgRules) {
  const FolderCase cases[] = {
      {"/x", "/home/p", "/x/zantil"},
      {nullptr, "/home/p", "/home/p/.local/share/zantil"},
      {"relative", "/home/p", "/home/p/.local/share/zantil"},
      {"", "/home/p", "/home/p/.local/share/zantil"},
      {nullptr, "", std::nullopt},
      {"relative", nullptr, std::nullopt},
  };
  for (const FolderCase& c : cases) {
    // Null stands for an unset variable and can't be made into a std::string.
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(DataFolderFrom(c.xdg, c.home), c.data);
  }
}

}  // namespace
}  // namespace zantil::platform
