// The dialog in which both players see and redefine their keys.
#pragma once

namespace zantil {
struct Context;

void KeysDialog(Context& ctx);

}  // namespace zantil
