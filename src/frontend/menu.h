// The main menu.
#pragma once

namespace zantil {
struct Context;

// menuResult in/out: -2 on entry means the menu is on screen already.
void MainMenu(Context& ctx, int& menuResult);

}  // namespace zantil
