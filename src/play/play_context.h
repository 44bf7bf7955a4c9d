// The play layer's part of the world: the catalogue, the Well and the
// falling pieces, the players' keys, and the game being played as play
// reads it (chosen by the menu, run by the game, scored by the score
// tables). Play tells the game around it about points and lines through a
// Scoreboard.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "display/display_context.h"
#include "play/catalogue_types.h"
#include "play/demo.h"
#include "play/falling.h"
#include "play/hazards.h"
#include "play/well_types.h"

namespace zantil {

using platform::KeyString;
// Indexed [player 1..2][LEFT, RIGHT, DROP, SUSPEND, ROTATE]; row 0 unused.
using KeyTable = std::array<std::array<KeyString, 5>, 3>;

namespace play {

// What play reports as it happens, for the game to show.
class Scoreboard {
 public:
  // Points to CurrentPlayer, with a figure that ends at (row, rightColumn)
  // in BLUE-well columns; style -1 the fixed colours, else the catalogue
  // piece whose colours the figure takes.
  virtual void Award(std::int32_t points, int row, int rightColumn, int style) = 0;
  // LinesCleared changed for the players of a well mask.
  virtual void ShowLinesCleared(int wells) = 0;
  // LinesLeft changed.
  virtual void ShowLinesLeft() = 0;

 protected:
  ~Scoreboard() = default;
};

}  // namespace play

struct PlayContext : DisplayContext {
  explicit PlayContext(platform::Platform& p) : DisplayContext(p) {}

  // ---- settings and constants from start-up --------------------------
  float DemoThinkTime = 0.5f;
  std::array<int, 22> RowWeight{};  // 0..21
  std::array<std::string, 7> PieceTunes{};

  // ---- pieces and play -------------------------------------------------
  play::Catalogue catalogue;
  play::WellState well;
  std::array<play::PlayerPiece, 3> players{};  // [1] BLUE, [2] RED
  // Per piece 0..28 and frame 0..3, filled at the start of every game.
  std::array<std::array<int, 4>, play::PieceCount> LeftmostColumn{};
  std::array<std::array<int, 4>, play::PieceCount> RightmostColumn{};
  play::FallingState falling;
  play::HazardState hazards;
  play::DemoState demo;

  KeyTable KeyBindings;  // [1] BLUE, [2] RED
  bool SoundOn = true;

  // ---- the game being played -------------------------------------------
  int PlayerCount = 1;
  int SkillLevel = 1;
  int LastSkill = 0;
  bool DemoMode = false;
  int RoundNumber = 1;
  int StartRound = 1;
  int ReachedRound = 0;
  bool GameEnded = false;
  int LinesGoal = 0;
  int LinesLeft = 0;
  int LandingPointsPerRow = 0;
  int LandingPointsBase = 0;
  std::array<float, 3> Score{};
  std::array<int, 3> LinesCleared{};

  // Set by the game; play reports points and lines through it.
  play::Scoreboard* scoreboard = nullptr;
};

}  // namespace zantil
