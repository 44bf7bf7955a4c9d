// The falling-piece control: the heart of play.
#pragma once

namespace zantil {
struct PlayContext;

namespace play {
struct FallingState {
  int CurrentFallDelay = 0;
  bool DemoPacing = false;
};
}  // namespace play

// Runs until LinesLeft is 0 or less or GameEnded is set.
void PlayPieces(PlayContext& ctx);

}  // namespace zantil
