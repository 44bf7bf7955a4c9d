// The piece catalogue and the tables that go with it.
#pragma once

#include "play/catalogue_types.h"

namespace zantil {
struct PlayContext;

// Reads ClosedSides, LinkFromSides, GoalTable and FallDelay.
void ReadPlayTables(PlayContext& ctx);
// Builds all 29 piece definitions with halos and extents, then LinkGlyphs
// and FillerPieces.
void LoadCatalogue(PlayContext& ctx);

// The same, on a catalogue alone.
void ReadPlayTables(play::Catalogue& catalogue);
void LoadCatalogue(play::Catalogue& catalogue);

}  // namespace zantil
