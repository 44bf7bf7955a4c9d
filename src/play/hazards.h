// Random blocks and advancing lines of the later rounds.
#pragma once

namespace zantil {
struct Context;

namespace play {
struct HazardState {
  int HazardSteps = 0;
  int HazardDue = 0;
};
}  // namespace play

void ResetHazards(Context& ctx);
void HazardStep(Context& ctx);
// Each returns true when it changed the Well.
bool DropRandomBlock(Context& ctx);
bool AdvanceLine(Context& ctx);

}  // namespace zantil
