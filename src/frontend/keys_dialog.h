// The dialog in which both players see and redefine their keys.
#pragma once

namespace zantil {
struct FrontendContext;

void KeysDialog(FrontendContext& ctx);

}  // namespace zantil
