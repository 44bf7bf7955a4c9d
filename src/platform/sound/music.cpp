/*
 * Turns music strings into timed notes and rests, and note numbers into pitches. A parse works on
 * a private copy of the carried-over state: one command after another is read, either changing
 * that copy or adding events to a private list. Only when the whole string has been read are both
 * handed back, so a bad command at the end also discards everything before it. The first failure
 * stops the run, and its position and text go into the error message.
 */
#include "platform/sound/music.h"

#include <cctype>
#include <cmath>
#include <optional>

namespace zantil::platform {

// Twelve numbers make an octave, so adding 12 doubles the pitch: 22 gives 220 Hz, 34 gives 440 Hz
// and 46 gives 880 Hz.
double NoteFrequency(int n) { return 440.0 * std::pow(2.0, (n - 34) / 12.0); }

namespace {

// Reads a music string left to right; every failure names its position.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }
  // Where the last read stopped, which may be a blank. Step still gets the position of the command
  // itself, because Run calls AtEnd first and that skips blanks.
  std::size_t Pos() const { return pos_; }
  // The next character, upper-cased, after any blanks; 0 at the end.
  char Peek() {
    SkipBlanks();
    if (pos_ >= text_.size()) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])));
  }
  char Take() {
    char c = Peek();
    // At the end the position stays put, so a command cut short yields 0 and its caller can report
    // it.
    if (c != 0) ++pos_;
    return c;
  }
  // A decimal number, if digits follow; saturates far above any valid value.
  std::optional<long> Number() {
    SkipBlanks();
    if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
      return std::nullopt;
    long value = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      // From 100000 on, further digits are consumed but not added. The value stays below 1000000,
      // so it cannot overflow, yet it still fails every range check here.
      if (value < 100000) value = value * 10 + (text_[pos_] - '0');
      ++pos_;
    }
    return value;
  }
  int Dots() {
    int dots = 0;
    // Peek has already stepped over blanks, so pos_ stands on the dot itself and "C . ." counts
    // two dots.
    while (Peek() == '.') {
      ++pos_;
      ++dots;
    }
    return dots;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Semitone of each note letter A..G above the octave's C.
constexpr int kLetterSemitone[7] = {9, 11, 0, 2, 4, 5, 7};

// One string's commands read into events from a starting state; a failure
// keeps its position and what was wrong.
class StringParse {
 public:
  StringParse(std::string_view music, const MusicParser::State& state) : s(state), in(music) {}

  bool Run() {
    while (!in.AtEnd())
      if (!Step()) return false;
    return true;
  }

  MusicParser::State s;
  std::vector<SoundEvent> events;
  std::string problem;
  std::size_t where = 0;

 private:
  bool Fail(std::size_t pos, std::string what) {
    where = pos;
    problem = std::move(what);
    return false;
  }

  // The number after `command`, lo..hi.
  bool Number(char command, long lo, long hi, long& value) {
    // Taken before blanks are skipped, so an error points just behind the command: "T 300" is
    // reported at position 2.
    const std::size_t pos = in.Pos();
    const auto n = in.Number();
    if (!n) return Fail(pos, std::string("'") + command + "' needs a number");
    if (*n < lo || *n > hi)
      return Fail(pos, std::string("'") + command + "' takes " + std::to_string(lo) + ".." +
                           std::to_string(hi) + ", not " + std::to_string(*n));
    value = *n;
    return true;
  }

  double NoteSeconds(long length, int dots) const {
    // 240 / tempo is a whole note. At tempo 120 a length of 4 gives 0.5 s, one dot makes it 0.75 s
    // and two dots 1.125 s.
    double seconds = 240.0 / (s.tempo * static_cast<double>(length));
    for (int i = 0; i < dots; ++i) seconds *= 1.5;
    return seconds;
  }

  // A note sounds for its articulation's share of its length, then rests.
  void AddNote(double hz, double seconds) {
    if (s.articulation == 8) {
      events.push_back({hz, seconds});
    } else {
      // The two events add up to the full length, so articulation never shifts the notes that
      // follow. With 7, a note of 0.5 s sounds for 0.4375 s and rests for 0.0625 s.
      const double sounding = seconds * s.articulation / 8.0;
      events.push_back({hz, sounding});
      events.push_back({0, seconds - sounding});
    }
  }

  bool Step() {
    const std::size_t pos = in.Pos();
    const char c = in.Take();
    long value = 0;
    switch (c) {
      case 'M':
        return Mode(pos);
      case 'T':
        if (!Number(c, 32, 255, value)) return false;
        s.tempo = static_cast<int>(value);
        return true;
      case 'L':
        if (!Number(c, 1, 64, value)) return false;
        s.length = static_cast<int>(value);
        return true;
      case 'O':
        if (!Number(c, 0, 6, value)) return false;
        s.octave = static_cast<int>(value);
        return true;
      case 'N':
        return NumberedNote();
      case 'P':
        if (!Number(c, 1, 64, value)) return false;
        events.push_back({0, NoteSeconds(value, in.Dots())});
        return true;
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G':
        return LetterNote(c, pos);
      default:
        return Fail(pos, std::string("unknown command '") + c + "'");
    }
  }

  // MB, MF, ML, MN, MS.
  bool Mode(std::size_t pos) {
    const char m = in.Take();
    switch (m) {
      case 'B':
        s.background = true;
        return true;
      case 'F':
        s.background = false;
        return true;
      case 'L':
        s.articulation = 8;
        return true;
      case 'N':
        s.articulation = 7;
        return true;
      case 'S':
        s.articulation = 6;
        return true;
      default:
        return Fail(pos, m == 0 ? std::string("'M' needs B, F, L, N or S")
                                : std::string("unknown command 'M") + m + "'");
    }
  }

  // Nn and its dots; N0 is a rest.
  bool NumberedNote() {
    long value = 0;
    if (!Number('N', 0, 84, value)) return false;
    const double seconds = NoteSeconds(s.length, in.Dots());
    if (value == 0) {
      events.push_back({0, seconds});
    } else {
      AddNote(NoteFrequency(static_cast<int>(value)), seconds);
    }
    return true;
  }

  // A..G: a sharp or flat, a length and dots may follow.
  bool LetterNote(char c, std::size_t pos) {
    // Numbers start at 1 for the C of octave 0, since 0 is the rest of the N command. The A of
    // octave 2 is 2 * 12 + 9 + 1 = 34.
    int n = s.octave * 12 + kLetterSemitone[c - 'A'] + 1;
    const char accidental = in.Peek();
    if (accidental == '#' || accidental == '+') {
      in.Take();
      ++n;
    } else if (accidental == '-') {
      in.Take();
      --n;
    }
    // Checked after the accidental, which may cross an octave: C- in octave 3 is 36, the B below.
    // C- in octave 0 gives 0 and B+ in octave 6 gives 85, and both are refused.
    if (n < 1 || n > 84) return Fail(pos, "note below octave 0 or above octave 6");
    long length = s.length;
    // Number fails when no digit follows, so it is called only if one does. A length given here
    // holds for this note alone; s.length keeps its value.
    if (std::isdigit(static_cast<unsigned char>(in.Peek())) && !Number(c, 1, 64, length))
      return false;
    AddNote(NoteFrequency(n), NoteSeconds(length, in.Dots()));
    return true;
  }

  Reader in;
};

}  // namespace

bool MusicParser::Parse(std::string_view music, std::vector<SoundEvent>& out, std::string* error) {
  StringParse parse(music, state_);
  if (!parse.Run()) {
    // Positions count from 0 inside the parser and from 1 in the message.
    if (error) {
      *error = "music string \"" + std::string(music) + "\": " + parse.problem + " at position " +
               std::to_string(parse.where + 1);
    }
    return false;
  }
  state_ = parse.s;
  out.insert(out.end(), parse.events.begin(), parse.events.end());
  return true;
}

}  // namespace zantil::platform
