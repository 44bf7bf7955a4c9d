// All state the game shares, created afresh for each run (or each test) and
// alive until the program ends. Each table belongs to the module that
// specifies it; this object only holds them together.
#pragma once

#include <array>
#include <string>

#include "display/screen_state.h"
#include "game/completion.h"
#include "game/panel_types.h"
#include "game/rounds.h"
#include "platform/platform.h"
#include "play/catalogue_types.h"
#include "play/demo.h"
#include "play/falling.h"
#include "play/hazards.h"
#include "play/well_types.h"
#include "scores/score_display.h"
#include "scores/score_types.h"
#include "shell/main_loop.h"

namespace zantil {

using platform::KeyString;

// Layout constants fixed at start-up.
inline constexpr int WellTop = 3;
inline constexpr int WellMargin = 6;
inline constexpr int WellHeight = play::WellHeight;
inline constexpr int WellWidth = play::WellWidth;
inline constexpr int BlueWellLeft = WellMargin;
inline constexpr int RedWellLeft = 80 - 2 * WellWidth - WellMargin - 2;  // 52
inline constexpr int WellDistance = RedWellLeft - BlueWellLeft;          // 46

struct Context {
  explicit Context(platform::Platform& p) : platform(p) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  platform::Platform& platform;

  // ---- settings and constants from start-up --------------------------
  float DemoThinkTime = 0.5f;
  std::array<int, 22> RowWeight{};  // 0..21
  std::array<std::string, 7> PieceTunes{};
  std::string ScoreFileName = "ZANTIL.SCO";
  std::string KeyFileName = "ZANTIL.KEY";

  // ---- display ---------------------------------------------------------
  display::ScreenState screen;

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

  // ---- front end ---------------------------------------------------------
  // KeyBindings[p][k]: p 1 BLUE, 2 RED; k 0..4 LEFT, RIGHT, DROP, SUSPEND, ROTATE.
  std::array<std::array<KeyString, 5>, 3> KeyBindings{};
  bool SoundOn = true;

  // ---- games and rounds ------------------------------------------------
  int PlayerMask = 1;  // 1 SOLO, 3 TEAM
  int PlayerCount = 1;
  int CurrentPlayer = 1;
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
  game::PanelState panels;
  game::RoundState rounds;
  game::CompletionState completion;

  // ---- high scores -----------------------------------------------------
  // ScoreTables[t][e]: t 0 ALL-TIME BEST, 1 TODAY'S BEST; e 1..TableSize.
  ScoreTableSet ScoreTables{};
  std::array<int, 11> RowColours{0, 15, 11, 10, 14, 6, 12, 13, 9, 11, 10};
  std::array<std::array<int, 3>, 2> EntryRow{{{-1, -1, -1}, {-1, -1, -1}}};
  scores::EntryState entry;

  // ---- main loop -------------------------------------------------------
  shell::MainLoopState mainLoop;
};

}  // namespace zantil
