// Where a player's key and score files live: one folder per user.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zantil::platform {

// The per-user data folder from the environment's values (null when unset):
// $XDG_DATA_HOME/zantil when that is an absolute path, else
// $HOME/.local/share/zantil; nothing when neither gives a folder.
std::optional<std::filesystem::path> DataFolderFrom(const char* xdgDataHome, const char* home);

// The data folder of this user: DataFolderFrom the environment, else from the
// home folder of the account, else the current folder.
std::filesystem::path DefaultDataFolder();

// Makes the folder and its parents when missing; false with a message when
// that fails.
bool MakeDataFolder(const std::filesystem::path& folder, std::string* error);

}  // namespace zantil::platform
