// Music strings as the speaker plays them: a small command language that
// turns into a list of timed notes and rests.
//
//   MB MF        background / foreground (both play in the background here)
//   ML MN MS     legato (full length), normal (7/8), staccato (3/4)
//   Tn           tempo, 32..255 quarter notes per minute (a whole note lasts
//                240 / n seconds)
//   Ln           note length 1..64 (4 a quarter note)
//   On           octave 0..6; octave 3 begins with note number 37
//   A..G         a note of the current octave, optionally followed by # or +
//                (sharp) or - (flat), a length 1..64 and dots
//   Nn           note number 0..84 (0 a rest), followed by dots
//   Pn           a pause of length 1..64, followed by dots
//   blanks       ignored
//
// Every dot makes a note half as long again. Tempo, length, octave and
// articulation carry over from one string to the next.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zantil::platform {

// One note or rest of the queue: hz 0 is silence.
struct SoundEvent {
  double hz = 0;
  double seconds = 0;
  bool operator==(const SoundEvent&) const = default;
};

// Frequency of note number n (1..84): A of octave 2, note 34, is 440 Hz.
double NoteFrequency(int n);

// Seconds per clock tick of the tone durations.
inline constexpr double kTicksPerSecond = 18.2065;

class MusicParser {
 public:
  struct State {
    int tempo = 120;
    int length = 4;
    int octave = 4;
    // Sounding part of each note's length, in eighths: 8 ML, 7 MN, 6 MS.
    int articulation = 7;
    bool background = false;
  };

  // Appends the events of `music` to `out` and returns true. A string with a
  // command outside the language, or a number out of range, adds nothing,
  // leaves the state as it was, and returns false with a message in `error`.
  bool Parse(std::string_view music, std::vector<SoundEvent>& out, std::string* error = nullptr);

  const State& Current() const { return state_; }

 private:
  State state_;
};

}  // namespace zantil::platform
