// The main menu.
#pragma once

namespace zantil {
struct FrontendContext;

// menuResult in/out: -2 on entry means the menu is on screen already.
void MainMenu(FrontendContext& ctx, int& menuResult);

}  // namespace zantil
