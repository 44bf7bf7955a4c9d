// Random blocks and advancing lines of the later rounds.
#pragma once

namespace zantil {
struct PlayContext;

namespace play {
struct HazardState {
  int HazardSteps = 0;
  int HazardDue = 0;
};
}  // namespace play

void ResetHazards(PlayContext& ctx);
void HazardStep(PlayContext& ctx);
// Each returns true when it changed the Well.
bool DropRandomBlock(PlayContext& ctx);
bool AdvanceLine(PlayContext& ctx);

}  // namespace zantil
