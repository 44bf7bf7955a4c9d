// Start-up: the display set up, all shared state created, the files read,
// the title image dissolved in and the first key awaited.
#pragma once

#include <string_view>

namespace zantil {
struct Context;

// The demo player's thinking time from the command line: 0.5 when it is
// empty, else the number it starts with (0 when there is none).
float DemoThinkTimeFrom(std::string_view commandLine);

// Reads ZANTIL.FNT and hands its 256 glyphs to the adapter.
void LoadFont(Context& ctx);

// The game's palette: its 18 register writes in order.
void SetStartPalette(Context& ctx);

// Everything up to the main loop; returns once the first key has come.
void StartUp(Context& ctx);

}  // namespace zantil
