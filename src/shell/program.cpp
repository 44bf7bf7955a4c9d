#include "shell/program.h"

#include <algorithm>

#include "shell/context.h"

namespace zantil {

// Sets the adapter up, shows the title image and waits for a key.
void ProgramMain(Context& ctx) {
  auto& machine = ctx.platform;
  auto& adapter = machine.Adapter();
  machine.SetTextMode();
  adapter.ShowPage(0);
  adapter.SetModeControl(0);
  static constexpr int kPalette[][2] = {{0, 0x00}, {8, 0x38},  {7, 0x07},  {15, 0x3F},
                                        {9, 0x09}, {1, 0x01},  {10, 0x12}, {2, 0x02},
                                        {12, 0x24}, {4, 0x04}, {14, 0x36}, {6, 0x26},
                                        {13, 0x2D}, {5, 0x05}, {11, 0x1B}, {3, 0x03},
                                        {15, 0x3F}, {7, 0x07}};
  for (const auto& [reg, value] : kPalette) adapter.SetPalette(reg, value);
  const auto font = machine.LoadImage("ZANTIL.FNT");
  if (font.size() < 16 + platform::kFontBytes)
    throw platform::PlatformError{"Bad file format: ZANTIL.FNT is too short"};
  adapter.LoadFont(std::span<const std::uint8_t, platform::kFontBytes>(font.data() + 16,
                                                                      platform::kFontBytes));
  const auto title = machine.LoadImage("ZANTIL.SCR");
  std::copy_n(title.begin(), std::min<std::size_t>(title.size(), platform::kPageBytes),
              adapter.Memory());
  while (machine.PollKey().empty()) machine.WaitRetrace();
  machine.ModeReset();
}

void OrderlyQuit(Context&) {}

}  // namespace zantil
