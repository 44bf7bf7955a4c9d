// A fresh game context for tests of the pure game data.
#pragma once

#include <new>

#include "play/catalogue.h"
#include "shell/context.h"

namespace zantil::test {

// Stand-in until the headless platform exists: these tests never reach the
// platform, so the context only needs a reference it will not use.
struct TestContext {
  alignas(platform::Platform) unsigned char storage[sizeof(platform::Platform)]{};
  Context ctx{*std::launder(reinterpret_cast<platform::Platform*>(storage))};
  TestContext() {
    ReadPlayTables(ctx);
    LoadCatalogue(ctx);
  }
};

}  // namespace zantil::test
