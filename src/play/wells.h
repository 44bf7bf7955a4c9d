// Emptying the wells and keeping the two pages' wells in step. Masks are
// well masks: bit 0 the BLUE well, bit 1 the RED well. Well row w is screen
// row w + 2; rows -1 and 0 are the two rows above a well.
#pragma once

namespace zantil {
struct PlayContext;

// Empties the Well (the floor row below stays occupied) and wipes the wells
// of mask on both pages, with two page flips.
void ClearWells(PlayContext& ctx, int mask);
// Copies well rows firstRow .. firstRow + count - 1 from the shown page onto
// the drawing page.
void SyncWellRows(PlayContext& ctx, int mask, int firstRow, int count);
// Screen rows 1..20: the two rows above each well and well rows 1..18.
void SyncWells(PlayContext& ctx, int mask);
void FlipAndSyncWells(PlayContext& ctx, int mask);
void FlipAndSyncRows(PlayContext& ctx, int mask, int firstRow, int count);

}  // namespace zantil
