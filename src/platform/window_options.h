// How the window shows the picture.
#pragma once

namespace zantil::platform {

struct WindowOptions {
  int scale = 0;  // 0: as large as fits the desktop
  bool fullscreen = false;
  bool squarePixels = false;  // --aspect=square; the default shows 4:3
};

}  // namespace zantil::platform
