// The records behind the points figures and the lines-left badge.
#pragma once

#include <array>
#include <string>

namespace zantil::game {

struct ScorePopup {
  int Countdown = 0;  // below 0 idle; 60 when a popup starts
  int Style = 0;      // -1 fixed colours, else a catalogue piece index
  std::string Text;   // the points as big-number glyphs
  int Row = 0;
  int Column = 0;  // first cell, in BLUE-well columns
  int Length = 0;
};

struct LinesLeftIndicator {
  std::string TopGlyphs;
  std::string BottomGlyphs;
  int Row = 0;
  int BlueColumn = 0;
  int RedColumn = 0;
  int Phase = 3;  // 0 reveal, 1 pulse, 2 hide, 3 idle
  int Divider = 0;
  int Cycle = 0;
  int FrameCount = 0;
};

struct PanelState {
  std::array<ScorePopup, 3> popups{};  // [1] BLUE, [2] RED
  LinesLeftIndicator indicator;
  std::array<int, 3> LastAward{};
  int IndicatorValue = 0;
};

}  // namespace zantil::game
