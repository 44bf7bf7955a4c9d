// What many tests share: a temporary folder of their own, headless runs
// started afresh, and the files the game reads and writes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "hosts/headless/headless.h"
#include "platform/platform.h"
#include "play/catalogue.h"
#include "shell/context.h"

namespace zantil::testing {

// A fresh, empty folder named after the prefix, the process and the running
// test; it goes, with everything in it, when the object goes. It is the path
// itself, so `folder / "NAME"` reads as with any path.
class TempFolder : public std::filesystem::path {
 public:
  explicit TempFolder(const std::string& prefix) : path(Name(prefix)) {
    std::filesystem::remove_all(*this);
    std::filesystem::create_directories(*this);
  }
  ~TempFolder() {
    std::error_code ec;
    // A test may have taken the owner's rights away to make it unwritable.
    std::filesystem::permissions(*this, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(*this, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

 private:
  static std::filesystem::path Name(const std::string& prefix) {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');  // parameterised tests: "Name/3"
    return std::filesystem::temp_directory_path() /
           (prefix + "-" + std::to_string(::getpid()) + "-" + test);
  }
};

// Replaces the run with a new one on `config`: the old context goes first,
// then a platform on `display` (the plain headless display when null) and
// `sound` (silence when null), and a fresh context on it.
inline void StartRun(std::unique_ptr<platform::Platform>& machine, std::unique_ptr<Context>& ctx,
                     platform::RunConfig config,
                     std::unique_ptr<platform::Display> display = nullptr,
                     std::unique_ptr<platform::SoundService> sound = nullptr) {
  ctx.reset();
  machine = display ? std::make_unique<platform::Platform>(std::move(config), std::move(display),
                                                           std::move(sound))
                    : platform::MakeHeadlessPlatform(std::move(config), 0, std::move(sound));
  ctx = std::make_unique<Context>(*machine);
}

// Text mode, the play tables and the piece catalogue, as a game begins.
inline void PrepareGame(Context& ctx) {
  ctx.platform.SetTextMode();
  ReadPlayTables(ctx);
  LoadCatalogue(ctx);
}

// The whole of a file; empty when there is none.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A font or title image file: the 7-byte header, then the bytes.
inline void WriteImage(const std::filesystem::path& path, const std::string& bytes) {
  std::string image = std::string("\xFD\0\xB8\0\0", 5);
  image += static_cast<char>(bytes.size() & 0xFF);
  image += static_cast<char>(bytes.size() >> 8);
  std::ofstream(path, std::ios::binary) << image << bytes;
}

}  // namespace zantil::testing
