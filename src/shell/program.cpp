#include "shell/program.h"

#include "frontend/keyfile.h"
#include "shell/context.h"
#include "shell/startup.h"

namespace zantil {

void ProgramMain(Context& ctx) {
  StartUp(ctx);
  // The first key ends the run the way the shutdown ends it.
  SaveKeyFile(ctx);
  ctx.platform.ModeReset();
}

void OrderlyQuit(Context& ctx) {
  // A quit before start-up has read the key file must not overwrite it with
  // empty bindings; read keys are never empty.
  if (ctx.KeyBindings[1][0].empty()) return;
  SaveKeyFile(ctx);
}

}  // namespace zantil
