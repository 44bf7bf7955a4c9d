#include "shell/program.h"

#include "frontend/keyfile.h"
#include "scores/score_file.h"
#include "shell/context.h"
#include "shell/main_loop.h"
#include "shell/startup.h"

namespace zantil {

void ProgramMain(Context& ctx) {
  StartUp(ctx);
  MainLoop(ctx);
}

void OrderlyQuit(Context& ctx) {
  // A quit before start-up has read the key file must not overwrite it with
  // empty bindings; read keys are never empty.
  if (ctx.KeyBindings[1][0].empty()) return;
  // The tables are first read when the main loop paints them; before that
  // the file is left as it is.
  if (ctx.mainLoop.PassCount >= 1) SaveScoreTables(ctx, SaveOccasion::Shutdown);
  SaveKeyFile(ctx);
}

}  // namespace zantil
