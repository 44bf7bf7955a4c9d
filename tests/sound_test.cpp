/*
 * Checks speaker sound at three depths: music strings parsed into lists of frequency and duration,
 * the queue that tunes and beeps share, and the samples that come out. The parser and queue tests
 * compare event lists directly. The voice tests fill a NoteQueue first, let SquareVoice render
 * from it, and measure levels in the samples. The last group mostly runs a headless machine that
 * writes a WAV file, finishes the run, and measures timing and pitch in what is read back.
 * Expected note lengths come from Len, so its formula underlies the timing checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "platform/sound/music.h"
#include "platform/sound/note_queue.h"
#include "platform/sound/speaker.h"
#include "platform/sound/square_voice.h"
#include "test_support.h"

namespace zantil::platform {
namespace {

constexpr double kHz = 70.086;  // frames per second of the headless display

// Each tune sets its own mode, tempo, length and octave, so it sounds the same whatever settings
// earlier strings left in the parser.
const char* const kPieceTunes[7] = {"MBMLT255 L64O3CO5C L32O3G", "MBMLT255 L64O3DO5D L32O3A",
                                    "MBMLT255 L64O3EO5E L32O3B", "MBMLT255 L64O3FO5F L32O4C",
                                    "MBMLT255 L64O3GO5G L32O4D", "MBMLT255 L64O3AO5A L32O4E",
                                    "MBMLT255 L64O3BO5B L32O4F"};

// Seconds of a note of length `length` at tempo `tempo`.
double Len(int tempo, int length) { return 240.0 / (tempo * static_cast<double>(length)); }
// Note numbers count semitones from 1 at C in octave 0, so a letter's number is 12 * octave +
// semitone + 1. C in octave 3 is 36 + 0 + 1 = 37.
SoundEvent Note(int n, double seconds) { return {NoteFrequency(n), seconds}; }
// A frequency of 0 marks silence, so rests and the gaps after detached notes travel as the same
// event type as notes.
SoundEvent Rest(double seconds) { return {0, seconds}; }

// The notes a row sweep sends: "MBMLT255L64", then one "N" string per note.
std::vector<std::string> Sweep(const std::vector<int>& notes) {
  // The settings go in a string of their own and must come first: the "N" strings carry no length
  // or tempo and rely on the parser keeping both from one call to the next.
  std::vector<std::string> strings = {"MBMLT255L64"};
  for (int n : notes) strings.push_back("N" + std::to_string(n));
  return strings;
}

struct ParseCase {
  std::string name;
  std::vector<std::string> strings;  // played in order through one parser
  std::vector<SoundEvent> events;
};

std::vector<ParseCase> ParseCases() {
  // 240 / (255 * 64) is about 14.7 ms; the 32nd note is twice that, about 29.4 ms.
  const double s64 = Len(255, 64), s32 = Len(255, 32);
  std::vector<ParseCase> cases;
  // Each tune: octave-3 letter, the same letter two octaves up, then a
  // note a fifth above the first, twice as long.
  const int first[7] = {37, 39, 41, 42, 44, 46, 48};
  // The last tune is the exception to seven semitones: from B in octave 3 (48) to F natural in
  // octave 4 (54) is only six.
  const int fifth[7] = {44, 46, 48, 49, 51, 53, 54};
  for (int i = 0; i < 7; ++i) {
    cases.push_back({"PieceTune" + std::to_string(i),
                     {kPieceTunes[i]},
                     {Note(first[i], s64), Note(first[i] + 24, s64), Note(fifth[i], s32)}});
  }
  // The first row of a clear: a = 60, 50, ..., 10 playing a + 10, a, a - 10.
  std::vector<int> row;
  std::vector<SoundEvent> rowEvents;
  // Six steps of three notes make 18 events. The last step, a = 10, plays 20, 10 and 0, and N0 is
  // a rest, which is why 0 is treated apart below.
  for (int a = 60; a >= 10; a -= 10) {
    for (int n : {a + 10, a, a - 10}) {
      row.push_back(n);
      rowEvents.push_back(n == 0 ? Rest(s64) : Note(n, s64));
    }
  }
  cases.push_back({"RowSweep", Sweep(row), rowEvents});
  // Every dot multiplies the length by 1.5 again, so two dots give 1.5 * 1.5 = 2.25 times a 64th
  // and not the 1.75 of written music.
  cases.push_back({"RestsAndPause",
                   {"MBMLT255L64", "N0", "P32", "P64.."},
                   {Rest(s64), Rest(s32), Rest(s64 * 2.25)}});
  // A quarter note at tempo 120 lasts 0.5 s. Normal style sounds 7/8 of it, 0.4375 s, and adds the
  // other 0.0625 s as a rest event, so one letter yields two events.
  cases.push_back(
      {"DefaultsAreNormalLengthOctave4Tempo120", {"C"}, {Note(49, 0.5 * 7 / 8), Rest(0.5 / 8)}});
  // A half note at tempo 60 lasts 2 s; staccato sounds 1.5 s of it and rests for 0.5 s.
  cases.push_back(
      {"StaccatoAndNoteNumbers", {"MST60L2N37"}, {Note(37, 2.0 * 3 / 4), Rest(2.0 / 4)}});
  // The lengths 8 and 16 belong to their own notes only, so the final b is a quarter note again,
  // 0.5 s. A sharp and B flat are the same number, 24 + 10 + 1 = 35.
  cases.push_back({"AccidentalsLengthsDotsLowerCase",
                   {"ml t120 o2 a#. b-8 c+16 b"},
                   {Note(35, 0.75), Note(35, 0.25), Note(26, 0.125), Note(36, 0.5)}});
  cases.push_back(
      {"SettingsCarryOver", {"MBMLT255L64O3", "C", "L32D"}, {Note(37, s64), Note(39, s32)}});
  // The second string fails at X after T60 and L1 were already read. The C that follows still
  // comes out as a 64th at tempo 255, so a failed string must leave no setting behind.
  cases.push_back(
      {"RejectedStringChangesNothing", {"MLT255L64O3", "T60 L1 X", "C"}, {Note(37, s64)}});
  return cases;
}

TEST(MusicParserTest, StringsGiveTheirNotes) {
  for (const ParseCase& c : ParseCases()) {
    SCOPED_TRACE(c.name);
    // One parser serves a whole case, because several cases depend on settings surviving between
    // strings; a new one for each case keeps them from leaking further.
    MusicParser parser;
    std::vector<SoundEvent> events;
    // Parse appends to the list, so the events of successive strings line up with the case's
    // single expected list. The result is not looked at here: a rejected string shows as missing
    // events.
    for (const std::string& s : c.strings) parser.Parse(s, events);
    ASSERT_EQ(events.size(), c.events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_NEAR(events[i].hz, c.events[i].hz, 1e-9) << "event " << i;
      EXPECT_NEAR(events[i].seconds, c.events[i].seconds, 1e-12) << "event " << i;
    }
  }
}

TEST(MusicParserTest, NoteNumbersAndTempo) {
  EXPECT_NEAR(NoteFrequency(37), 523.2511, 1e-3);
  // Number 34 is the A at 440 Hz. Three semitones up, 440 * 2^(3/12) gives the 523.2511 expected
  // for 37.
  EXPECT_NEAR(NoteFrequency(34), 440.0, 1e-12);
  EXPECT_NEAR(Len(255, 64), 0.014706, 1e-6);
}

TEST(MusicParserTest, BadStringsAreRejectedWithTheirPlace) {
  struct Bad {
    const char* music;
    const char* message;
  };
  // Positions in the messages count from 1 and point at the start of the command. "O0C-" would
  // come to number 0, which means a rest, and "O6B#" to 85, past the top note 84, so both are
  // errors. The long tempo has more digits than an int can hold and must still be reported as out
  // of range.
  const Bad cases[] = {
      {"MBX", "unknown command 'X' at position 3"},
      {"MZ", "unknown command 'MZ' at position 1"},
      {"M", "'M' needs B, F, L, N or S"},
      {"L65", "'L' takes 1..64, not 65"},
      {"L0", "'L' takes 1..64, not 0"},
      {"O7", "'O' takes 0..6, not 7"},
      {"N85", "'N' takes 0..84, not 85"},
      {"T31", "'T' takes 32..255, not 31"},
      {"T99999999999999", "'T' takes 32..255"},
      {"L", "'L' needs a number at position 2"},
      {"O0C-", "note below octave 0"},
      {"O6B#", "above octave 6"},
      {"C<D", "unknown command '<'"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.music);
    MusicParser parser;
    std::vector<SoundEvent> events;
    std::string error;
    EXPECT_FALSE(parser.Parse(b.music, events, &error));
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
    // Failure must leave the caller's list and the parser's settings as they were; 120 is the
    // starting tempo.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(parser.Current().tempo, 120);
  }
}

// A speaker whose queue the test reads directly.
class QueueOnly : public SpeakerSound {
 public:
  QueueOnly() { SetReportProblems(false); }
  // Takes events out in playing order and leaves the queue empty, so a second call returns nothing
  // new.
  std::vector<SoundEvent> Drain() {
    std::vector<SoundEvent> out;
    SoundEvent e;
    while (queue_.Pop(e)) out.push_back(e);
    return out;
  }
  std::size_t Waiting() const { return queue_.Size(); }
};

TEST(SpeakerSoundTest, RefusalBeepQueuesBehindATune) {
  QueueOnly sound;
  sound.PlayMusic(kPieceTunes[0]);
  sound.Tone(1666, 1);
  sound.Tone(1333, 1);
  sound.Tone(1000, 0);     // nothing
  sound.Tone(20, 1);       // out of range
  sound.PlayMusic("MBQ");  // rejected
  // Tone lengths are counted in ticks of the PC timer, about 18.2 a second, so one tick is roughly
  // 55 ms.
  const double tick = 1 / 18.2065;
  std::vector<SoundEvent> want = {Note(37, Len(255, 64)),
                                  Note(61, Len(255, 64)),
                                  Note(44, Len(255, 32)),
                                  {1666, tick},
                                  {1333, tick}};
  EXPECT_EQ(sound.Drain(), want);
}

TEST(SpeakerSoundTest, FullQueueDropsNewNotes) {
  QueueOnly sound;
  sound.PlayMusic("MBMLT255L64");
  // Nothing takes notes out during this loop, so the last 20 calls meet a full queue. The settings
  // string before it adds no event and uses no place.
  for (std::size_t i = 0; i < kNoteQueueLength + 20; ++i) sound.PlayMusic("N40");
  EXPECT_EQ(sound.Waiting(), kNoteQueueLength);
}

// ---- the voice -----------------------------------------------------------

std::vector<float> RenderVoice(const std::vector<SoundEvent>& events, double seconds, bool filter) {
  NoteQueue queue;
  // The notes are queued before the first sample is made, so the voice already has a following
  // note waiting at each boundary.
  for (const SoundEvent& e : events) queue.Push(e);
  SquareVoice voice(kSpeakerSampleRate, filter);
  voice.SetGain(0.5f);
  // The sample count is rounded down; asking for more time than the notes fill also captures what
  // the voice does after them.
  std::vector<float> out(static_cast<std::size_t>(seconds * kSpeakerSampleRate));
  voice.Render(out.data(), out.size(), queue);
  return out;
}

// Amplitude at `hz` relative to full scale, over a Hann-windowed stretch.
double Level(const std::vector<float>& x, std::size_t from, std::size_t count, double hz) {
  // Correlates the windowed stretch with a cosine and a sine at one frequency. A sine wave of
  // amplitude A gives A * wsum / 2, so doubling and dividing by wsum returns A. The stretch must
  // lie inside the samples and hold at least two of them.
  double re = 0, im = 0, wsum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (count - 1));
    // Phase counts from the start of the stretch, not of the recording; only the magnitude is
    // used, so the offset cancels.
    double ph = 2 * std::numbers::pi * hz * static_cast<double>(i) / kSpeakerSampleRate;
    re += w * x[from + i] * std::cos(ph);
    im += w * x[from + i] * std::sin(ph);
    wsum += w;
  }
  return 2 * std::hypot(re, im) / wsum;
}

TEST(SquareVoiceTest, HighNotesDoNotAlias) {
  // N84 is 7902 Hz: its 5th harmonic (39.5 kHz) would fold back to 8.5 kHz,
  // its 7th to 7.3 kHz. A naive square puts them at 1/5 and 1/7 of the
  // fundamental.
  double f = NoteFrequency(84);
  auto x = RenderVoice({{f, 0.5}}, 0.5, false);
  // At 48000 samples a second this measures from 0.1 s to 0.35 s, clear of the note's start and
  // end.
  double fundamental = Level(x, 4800, 12000, f);
  // The fundamental of a square wave is 4 / pi times its height: with the gain of 0.5, about
  // 0.637.
  EXPECT_NEAR(fundamental, 0.5 * 4 / std::numbers::pi, 0.05);
  EXPECT_LT(Level(x, 4800, 12000, kSpeakerSampleRate - 5 * f), fundamental * 0.003);
  EXPECT_LT(Level(x, 4800, 12000, 7 * f - kSpeakerSampleRate), fundamental * 0.003);
}

TEST(SquareVoiceTest, NotesOfOnePitchJoinWithoutASeam) {
  const double s64 = Len(255, 64);
  // 0.05 s is longer than both notes together (about 0.029 s), so the fade at the end is compared
  // as well as the join.
  auto two = RenderVoice({Note(40, s64), Note(40, s64)}, 0.05, true);
  auto one = RenderVoice({Note(40, 2 * s64)}, 0.05, true);
  ASSERT_EQ(two.size(), one.size());
  for (std::size_t i = 0; i < one.size(); ++i) ASSERT_NEAR(two[i], one[i], 1e-5) << i;
}

TEST(SquareVoiceTest, ANoteAtTheVeryStartSoundsLikeAnyOther) {
  const double s64 = Len(255, 64);
  auto atOnce = RenderVoice({Note(70, s64)}, 0.03, true);
  // The rest is exactly 100 samples long, so the two renderings should match once shifted by 100.
  auto later = RenderVoice({Rest(100.0 / kSpeakerSampleRate), Note(70, s64)}, 0.03, true);
  for (std::size_t i = 0; i + 100 < atOnce.size(); ++i)
    ASSERT_NEAR(later[i + 100], atOnce[i], 1e-6) << i;
}

TEST(SquareVoiceTest, NotesFadeInAndOutAroundARest) {
  // Around a rest the wave neither starts nor stops at full level (a click)
  // but ramps over a millisecond and a half; the rest itself is silent.
  const double s64 = Len(255, 64);
  // A 64th is about 705.9 samples, cut to 705. Two of them are 1411.8, so the second note starts
  // at 2 * 705 + 1, which explains the extra sample in the onsets below.
  const auto n64 = static_cast<std::size_t>(s64 * kSpeakerSampleRate);
  auto x = RenderVoice({Note(45, s64), Rest(s64), Note(45, s64)}, 3 * s64, false);
  const std::size_t delay = SquareVoice::kStepHalfWidth;
  const auto ramp = static_cast<std::size_t>(SquareVoice::kRampSeconds * kSpeakerSampleRate);
  auto peakIn = [&](std::size_t from, std::size_t to) {
    float p = 0;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(x[i]));
    return p;
  };
  const float full = peakIn(delay + ramp, n64);
  EXPECT_GT(full, 0.45f);
  for (std::size_t onset : {delay, delay + 2 * n64 + 1}) {
    SCOPED_TRACE(onset);
    // An eighth of the way up the ramp the level should be near 12.5 percent of full, just under
    // the limit.
    EXPECT_LT(peakIn(onset, onset + ramp / 8), full * 0.15f);
  }
  // The fade-out runs into the rest instead of shortening the note, so its quiet last eighth lies
  // after the note's nominal end. After it the samples must be exactly zero.
  EXPECT_LT(peakIn(delay + n64 + ramp * 7 / 8, delay + n64 + ramp), full * 0.15f);
  EXPECT_EQ(peakIn(delay + n64 + ramp + 1, delay + 2 * n64), 0.0f);
}

// ---- the rendered file -----------------------------------------------------

std::vector<float> ReadWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // The function returns a value, so the checks here can only be EXPECT, which lets it continue
  // after a failure.
  EXPECT_GE(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(std::string(bytes.data() + 36, 4), "data");
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // Little-endian, read from the highest byte down. The unsigned cast keeps bytes of 0x80 and
    // above from being sign-extended over the others.
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  EXPECT_EQ(u32(24), static_cast<std::uint32_t>(kSpeakerSampleRate));
  EXPECT_EQ(u32(40), bytes.size() - 44);
  std::vector<float> x((bytes.size() - 44) / 2);
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The two bytes are joined as an int and then narrowed, which brings the sign back: 00 80
    // becomes 0x8000, then -32768, then -1.0.
    auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[44 + 2 * i]) |
                                       static_cast<unsigned char>(bytes[45 + 2 * i]) << 8);
    x[i] = v / 32768.0f;
  }
  return x;
}

// Plays PieceTunes(0) and the refusal beep in frame `start` of a headless
// run of 40 frames that --frames ends abruptly.
std::vector<float> RenderTuneAndBeep(const std::filesystem::path& path, int start) {
  RunConfig config;
  config.hz = kHz;
  config.audioOut = path;
  config.frames = 40;
  auto machine = MakeHeadlessPlatform(config, 0, MakeHeadlessSound(config));
  machine->SetTextMode();
  try {
    // The loop has no exit of its own; the 40-frame limit ends it by throwing RunEnded. `start`
    // has to be below 40 or nothing is played.
    for (;;) {
      if (machine->Frame() == static_cast<std::uint64_t>(start)) {
        machine->PlayMusic(kPieceTunes[0]);
        machine->Tone(1666, 1);
        machine->Tone(1333, 1);
      }
      machine->WaitRetrace();
    }
  } catch (const RunEnded&) {
  }
  // The recording is finished before it is read back; its last part is still to come when the run
  // is cut off.
  machine->FinishRun();
  return ReadWav(path);
}

struct Segment {
  double start, end, hz;
};

// Runs of steady pitch, found from the rising zero crossings.
std::vector<Segment> PitchSegments(const std::vector<float>& x) {
  float peak = 0;
  for (float v : x) peak = std::max(peak, std::abs(v));
  // A crossing counts only after the wave has dipped below 30 percent of the peak, so ripple
  // around zero is not taken for extra cycles.
  const float arm = -0.3f * peak;
  std::vector<double> rising;
  bool armed = false;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i] < arm) armed = true;
    if (armed && x[i - 1] < 0 && x[i] >= 0) {
      // The crossing is placed between samples by a straight line: from -0.1 to 0.3 it lies 0.1 /
      // 0.4 = 0.25 of a sample after the first.
      rising.push_back((i - 1 + x[i - 1] / (x[i - 1] - x[i])) / kSpeakerSampleRate);
      armed = false;
    }
  }
  std::vector<Segment> segments;
  std::size_t k = 0;
  while (k + 1 < rising.size()) {
    // A run grows while its periods stay within 2 percent of its first one. Fewer than three are
    // dropped, since the cycle that straddles two notes has a period belonging to neither.
    double period = rising[k + 1] - rising[k];
    std::size_t j = k + 1;
    while (j + 1 < rising.size() && std::abs(rising[j + 1] - rising[j] - period) < 0.02 * period)
      ++j;
    if (j - k >= 3) {
      double hz = (j - k) / (rising[j] - rising[k]);
      // The cycle that begins at the last crossing has no matching crossing after it, so one
      // period is added to the end.
      segments.push_back({rising[k], rising[j] + 1 / hz, hz});
    }
    // The last crossing of one run opens the next. j is at least k + 1, so the loop always
    // advances.
    k = j;
  }
  return segments;
}

TEST(WavSoundTest, TuneAndRefusalBeepSoundAsQueued) {
  const zantil::testing::TempFolder dir("zantil-sound");
  auto path = dir / "zantil_sound_test.wav";
  const int start = 7;
  auto x = RenderTuneAndBeep(path, start);
  std::filesystem::remove(path);

  const double s64 = Len(255, 64), tick = 1 / 18.2065;
  const std::vector<SoundEvent> want = {
      Note(37, s64), Note(61, s64), Note(44, 2 * s64), {1666, tick}, {1333, tick}};
  // The sound begins at the frame's time (plus the voice's 16 samples) and
  // lasts as long as its notes together.
  const double begin = start / kHz + 16.0 / kSpeakerSampleRate;
  double total = 0;
  for (const SoundEvent& e : want) total += e.seconds;
  std::size_t first = 0, last = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::abs(x[i]) > 0.02f) {
      // 0 stands for "nothing found yet", which works because the sound begins well after sample
      // 0.
      if (first == 0) first = i;
      last = i;
    }
  }
  EXPECT_NEAR(first / double(kSpeakerSampleRate), begin, 0.0005);
  EXPECT_NEAR((last - first) / double(kSpeakerSampleRate), total, 0.002);

  auto segments = PitchSegments(x);
  ASSERT_EQ(segments.size(), want.size());
  double t = begin;
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const Segment& s = segments[i];
    EXPECT_NEAR(s.hz, want[i].hz, want[i].hz * 0.003);
    // Each note's edges are known to within about a period of its wave.
    double slack = 1.5 / want[i].hz + 0.0005;
    EXPECT_NEAR(s.start, t, slack);
    EXPECT_NEAR(s.end - s.start, want[i].seconds, 2 * slack);
    // Advances by the lengths asked for, not those measured, so small timing errors that add up
    // from note to note would show.
    t += want[i].seconds;
  }
}

TEST(WavSoundTest, SameRunGivesTheSameFile) {
  const zantil::testing::TempFolder dir("zantil-sound");
  auto a = RenderTuneAndBeep(dir / "zantil_sound_a.wav", 3);
  auto b = RenderTuneAndBeep(dir / "zantil_sound_b.wav", 3);
  std::filesystem::remove(dir / "zantil_sound_a.wav");
  std::filesystem::remove(dir / "zantil_sound_b.wav");
  EXPECT_EQ(a, b);
  // The run's 40 frames, then the tail of silence.
  EXPECT_EQ(a.size(), static_cast<std::size_t>(std::llround(40 * kSpeakerSampleRate / kHz)) +
                          kSpeakerSampleRate / 50);
}

TEST(WavSoundTest, LowPuzzleBonusPlaysInFull) {
  // The longest pile-up: 20 rows of 14 notes, a row every 7 frames, while
  // the notes take 2.5 times as long. Every note must be heard, back to back.
  const zantil::testing::TempFolder dir("zantil-sound");
  auto path = dir / "zantil_sound_bonus.wav";
  RunConfig config;
  config.hz = kHz;
  config.audioOut = path;
  auto machine = MakeHeadlessPlatform(config, 0, MakeHeadlessSound(config));
  machine->SetTextMode();
  // No frame limit is set, so this loop alone decides when playing stops. Notes run from 1 to 80,
  // within the parser's 0..84.
  for (int r = 1; r <= 20; ++r) {
    machine->PlayMusic("MBMLT255L64");
    for (int a = r; a <= r + 30; a += 5) {
      machine->PlayMusic("N" + std::to_string(a + 30));
      machine->PlayMusic("N" + std::to_string(a));
    }
    for (int f = 0; f < 7; ++f) machine->WaitRetrace();
  }
  // The 140 frames take about 2 s but the 280 notes about 4.1 s, so roughly half are still queued
  // here and must be written out while the run finishes.
  machine->FinishRun();
  auto x = ReadWav(path);
  std::filesystem::remove(path);
  std::size_t first = 0, last = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::abs(x[i]) > 0.02f) {
      if (first == 0) first = i;
      last = i;
    }
  }
  EXPECT_NEAR((last - first) / double(kSpeakerSampleRate), 280 * Len(255, 64), 0.003);
}

TEST(WavSoundTest, UnwritableFileIsReported) {
  std::string error;
  auto sound = MakeWavSound("/nonexistent-folder/x.wav", 70, &error);
  EXPECT_EQ(sound, nullptr);
  EXPECT_NE(error.find("/nonexistent-folder/x.wav"), std::string::npos);
}

}  // namespace
}  // namespace zantil::platform
