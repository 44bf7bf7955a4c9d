#include "platform/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace zantil::platform {

namespace {

// Our folder under an XDG base folder, or under its default place in the home
// folder. A relative XDG value is invalid and ignored, as the XDG rules say.
std::optional<std::filesystem::path> XdgFolderFrom(const char* xdgHome, const char* home,
                                                   const std::filesystem::path& inHome) {
  if (xdgHome && xdgHome[0] == '/') return std::filesystem::path(xdgHome) / "zantil";
  if (home && home[0] != '\0') return std::filesystem::path(home) / inHome / "zantil";
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> DataFolderFrom(const char* xdgDataHome, const char* home) {
  return XdgFolderFrom(xdgDataHome, home, std::filesystem::path(".local") / "share");
}

std::optional<std::filesystem::path> CacheFolderFrom(const char* xdgCacheHome, const char* home) {
  return XdgFolderFrom(xdgCacheHome, home, ".cache");
}

std::filesystem::path DefaultDataFolder() {
  if (auto folder = DataFolderFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")))
    return *folder;
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    if (auto folder = DataFolderFrom(nullptr, found->pw_dir)) return *folder;
  }
  return ".";
}

bool MakeDataFolder(const std::filesystem::path& folder, std::string* error) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    if (error) {
      *error = "cannot make the data folder " + folder.string() + ": " +
               (ec ? ec.message() : std::string("a file of that name is in the way"));
    }
    return false;
  }
  return true;
}

}  // namespace zantil::platform
