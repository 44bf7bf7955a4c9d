// A fresh game context on the headless platform, with the catalogue built.
#pragma once

#include <memory>

#include "platform/headless.h"
#include "play/catalogue.h"
#include "shell/context.h"

namespace zantil::test {

struct TestContext {
  std::unique_ptr<platform::Platform> machine = platform::MakeHeadlessPlatform();
  Context ctx{*machine};
  TestContext() {
    ReadPlayTables(ctx);
    LoadCatalogue(ctx);
  }
};

}  // namespace zantil::test
