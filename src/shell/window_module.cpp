/*
 * Opens the window host from a shared library at run time, and gives the terminal a sound service
 * that puts this off as long as it can. LoadWindowHost finds the file, looks up its entry function
 * and accepts the host if its version text equals the program's own. MakeTerminalSound wraps this
 * in a service whose first note triggers the load; a failed load turns into silence and a message,
 * not an error for the caller.
 */
#include "shell/window_module.h"

#include <dlfcn.h>

#include <iostream>
#include <string_view>
#include <system_error>
#include <utility>

namespace zantil {

std::filesystem::path WindowModulePath(const std::filesystem::path& exeDir) {
  return (exeDir / ZANTIL_WINDOW_MODULE_PATH).lexically_normal();
}

const platform::WindowHost* LoadWindowHost(const std::filesystem::path& exeDir,
                                           std::string* error) {
  const auto path = WindowModulePath(exeDir);
  // With the error code given, exists reports a failed lookup as false and does not throw, so that
  // case ends in the same message.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    *error = "the window module is not installed: there is no " + path.string();
    return nullptr;
  }
  // Functions bound at their first call, as the loader binds a linked
  // library's: binding all of SDL2's up front would cost the window's start
  // a millisecond. Never closed: the display and the sound it makes live
  // until the program ends.
  void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!module) {
    *error = "the window module cannot be loaded: " + std::string(::dlerror());
    return nullptr;
  }
  using Entry = const platform::WindowHost* (*)();
  const auto entry = reinterpret_cast<Entry>(::dlsym(module, platform::kWindowHostEntry));
  // A module without the entry function gives no host and ends in the same refusal as a wrong
  // version, just without the version in brackets.
  const platform::WindowHost* host = entry ? entry() : nullptr;
  if (!host || std::string_view(host->version) != ZANTIL_VERSION) {
    *error = "the window module " + path.string() + " belongs to another build of ZANTIL" +
             (host ? std::string(" (") + host->version + ")" : std::string()) +
             "; install the module that came with this program (" ZANTIL_VERSION ")";
    return nullptr;
  }
  return host;
}

namespace {

class DeferredWindowSound final : public platform::SoundService {
 public:
  explicit DeferredWindowSound(platform::RunConfig config) : config_(std::move(config)) {}
  void PlayMusic(std::string_view music) override { Opened().PlayMusic(music); }
  void Tone(double hz, double ticks) override { Opened().Tone(hz, ticks); }
  void AdvanceToFrame(std::uint64_t frame, double hz) override {
    if (sound_) sound_->AdvanceToFrame(frame, hz);
  }
  void Finish() override {
    if (sound_) sound_->Finish();
  }
  std::string_view Problem() const override {
    return sound_ ? sound_->Problem() : std::string_view();
  }

 private:
  // A failed load is stored as SilentSound, so sound_ is set after the first call and the message
  // appears once, not at each note.
  platform::SoundService& Opened() {
    if (!sound_) {
      std::string error;
      if (const auto* host = LoadWindowHost(config_.exeDir, &error)) {
        sound_ = host->makeSound(config_);
      } else {
        std::cerr << "zantil: " << error << "; sound off\n";
        sound_ = std::make_unique<platform::SilentSound>("no sound: no window module");
      }
    }
    return *sound_;
  }

  platform::RunConfig config_;
  std::unique_ptr<platform::SoundService> sound_;
};

}  // namespace

std::unique_ptr<platform::SoundService> MakeTerminalSound(const platform::RunConfig& config) {
  if (config.mute) return std::make_unique<platform::SilentSound>();
  return std::make_unique<DeferredWindowSound>(config);
}

}  // namespace zantil
