// The program as a whole, from start-up to the end of the run.
#pragma once

namespace zantil {
struct Context;

// Start-up, then the main loop; returns when the program ends normally.
void ProgramMain(Context& ctx);
// An orderly quit (the window closed): saves the files as the shutdown
// saves them. The caller then resets the mode and ends.
void OrderlyQuit(Context& ctx);

}  // namespace zantil
