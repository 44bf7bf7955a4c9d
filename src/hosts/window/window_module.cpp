// The one function the window module exports (its link keeps every other
// symbol local, the module's own copy of the platform code included).
#include "hosts/window/window_module.h"

#include "hosts/window/sdl_display.h"

extern "C" __attribute__((visibility("default"))) const zantil::platform::WindowHost*
zantil_window_host_1() {
  static constexpr zantil::platform::WindowHost kHost{
      ZANTIL_VERSION, zantil::platform::MakeWindowDisplay, zantil::platform::MakeWindowSound};
  return &kHost;
}
