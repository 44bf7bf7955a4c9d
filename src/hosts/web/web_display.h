// The browser page as the game's display: the picture in a canvas, the
// page's keyboard, the speaker through Web Audio, the data files in the
// browser's storage. The page side lives in page.js.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace zantil::platform {

// The display of a page run at the frame rate of `config`; the page keeps
// the data folder in IndexedDB and copies it there after every save.
std::unique_ptr<Display> MakeWebDisplay(const RunConfig& config);
// The speaker through Web Audio: it starts sounding at the first key or click
// (browsers allow sound only after one); silence when muted.
std::unique_ptr<SoundService> MakeWebSound(const RunConfig& config);

}  // namespace zantil::platform
