// Whole-screen dissolves and the logo's reveal and wipe.
#pragma once

namespace zantil {
struct Context;

void BuildDissolveOrder(Context& ctx);
void Dissolve(Context& ctx);
void RevealLogo(Context& ctx);
void WipeLogo(Context& ctx);

}  // namespace zantil
