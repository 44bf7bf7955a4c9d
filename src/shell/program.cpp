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

void OrderlyQuit(Context& ctx) { SaveKeyFile(ctx); }

}  // namespace zantil
