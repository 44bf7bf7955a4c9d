#include "platform/headless.h"

namespace zantil::platform {

std::unique_ptr<SoundService> MakeHeadlessSound(const RunConfig& config) {
  (void)config;
  return std::make_unique<SilentSound>();
}

}  // namespace zantil::platform
