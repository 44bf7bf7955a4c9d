// The piece catalogue and the tables that go with it.
#pragma once

namespace zantil {
struct Context;

// Reads ClosedSides, LinkFromSides, GoalTable and FallDelay.
void ReadPlayTables(Context& ctx);
// Builds all 29 piece definitions with halos and extents, then LinkGlyphs
// and FillerPieces.
void LoadCatalogue(Context& ctx);

}  // namespace zantil
