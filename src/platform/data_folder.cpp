/*
 * Chooses the data folder by falling back from the environment to the account's home and then to
 * the current folder. DefaultDataFolder only names a path; MakeDataFolder is what creates it.
 */
#include "platform/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/keyscript.h"

namespace zantil::platform {

std::optional<std::filesystem::path> DataFolderFrom(const char* xdgDataHome, const char* home) {
  // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
  if (xdgDataHome && xdgDataHome[0] == '/') return std::filesystem::path(xdgDataHome) / "zantil";
  if (home && home[0] != '\0') return std::filesystem::path(home) / ".local" / "share" / "zantil";
  return std::nullopt;
}

std::filesystem::path DefaultDataFolder() {
  if (auto folder = DataFolderFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")))
    return *folder;
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    // The null skips the XDG rule, leaving the same .local/share path under the account's home.
    if (auto folder = DataFolderFrom(nullptr, found->pw_dir)) return *folder;
  }
  return ".";
}

bool MakeDataFolder(const std::filesystem::path& folder, std::string* error) {
  std::error_code ec;
  // An error left in ec here does not matter, because create_directories sets it anew.
  if (std::filesystem::is_directory(folder, ec)) return true;
  std::filesystem::create_directories(folder, ec);
  // The second test catches a path that is still no folder although no error was reported.
  if (ec || !std::filesystem::is_directory(folder)) {
    if (error) {
      *error = "cannot make the data folder " + ShownPath(folder) + ": " +
               (ec ? ec.message() : std::string("a file of that name is in the way"));
    }
    return false;
  }
  return true;
}

}  // namespace zantil::platform
