// Whole-screen dissolves and the logo's reveal and wipe.
#pragma once

namespace zantil {
struct DisplayContext;

void BuildDissolveOrder(DisplayContext& ctx);
void Dissolve(DisplayContext& ctx);
void RevealLogo(DisplayContext& ctx);
void WipeLogo(DisplayContext& ctx);

}  // namespace zantil
