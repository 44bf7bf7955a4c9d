// How the window shows the picture.
#pragma once

namespace zantil::platform {

struct WindowOptions {
  int scale = 0;  // 0: as large as fits the desktop
  bool fullscreen = false;
  bool squarePixels = false;  // --aspect=square; the default shows 4:3
  // No frame passes while the window is minimised or without the focus for
  // this long (off with --no-hold, and for scripted runs).
  bool hold = true;
  double holdAfterSeconds = 1.0;
};

// The largest whole scale up to `wanted` at which a picture of width x height
// pixels fits into a desktop area of areaWidth x areaHeight; at least 1.
constexpr int FittingScale(int wanted, int width, int height, int areaWidth, int areaHeight) {
  int scale = wanted;
  while (scale > 1 && (width * scale > areaWidth || height * scale > areaHeight)) --scale;
  return scale < 1 ? 1 : scale;
}

}  // namespace zantil::platform
