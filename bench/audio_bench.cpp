// Measures the SDL speaker: time from a call to its first sound, and the
// audio thread's share of a core while row sweeps play. Without a sound card
// run it with SDL_AUDIODRIVER=dummy (the default here) or disk.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/note_queue.h"
#include "platform/sound/speaker.h"
#include "platform/sound/square_voice.h"
#include "hosts/window/audio.h"

using namespace zantil::platform;
using Clock = std::chrono::steady_clock;

namespace {

std::int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// The four rows of a four-row clear, as the game sends them (105 notes).
std::vector<std::string> FourRowClear() {
  std::vector<std::string> strings;
  for (int k = 0; k <= 6; k += 2) {
    int d = 10 - k;
    strings.push_back("MBMLT255L64");
    for (int a = 60; a >= 10; a -= d)
      for (int n : {a + d, a, a - d}) strings.push_back("N" + std::to_string(n));
  }
  return strings;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace

int main() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  AudioProbe probe;
  std::string error;
  auto sound = MakeSdlSound(70, &error, true, &probe);
  if (!sound) {
    std::fprintf(stderr, "audio_bench: %s\n", error.c_str());
    return 1;
  }
  std::printf("driver %s, %d Hz, %d samples per callback (%.2f ms)\n", SDL_GetCurrentAudioDriver(),
              probe.rate, probe.bufferSamples, 1000.0 * probe.bufferSamples / probe.rate);
  const double buffer = static_cast<double>(probe.bufferSamples) / probe.rate;
  Sleep(0.3);

  // Latency: from the call to the end of the callback that carries the first
  // sound, plus the one buffer the device plays before it.
  std::vector<double> latency;
  for (int i = 0; i < 20; ++i) {
    probe.firstSoundAt.store(-1);
    std::int64_t call = NowNanos();
    sound->PlayMusic("MBMLT255L64O3C");
    Sleep(0.1);
    std::int64_t first = probe.firstSoundAt.load();
    if (first < 0) {
      std::printf("no sound within 100 ms\n");
      return 1;
    }
    latency.push_back((first - call) / 1e9 + buffer);
    Sleep(0.013 * (i % 7));  // calls at different places in the callback cycle
  }
  std::sort(latency.begin(), latency.end());
  std::printf("call to sound: median %.2f ms, worst %.2f ms (20 calls)\n",
              1000 * latency[latency.size() / 2], 1000 * latency.back());

  // The game's side: parsing and queueing a whole four-row clear.
  auto strings = FourRowClear();
  std::int64_t worstCall = 0;
  std::int64_t before = probe.busyNanos.load();
  std::int64_t wallStart = NowNanos();
  for (const auto& s : strings) {
    std::int64_t t = NowNanos();
    sound->PlayMusic(s);
    worstCall = std::max(worstCall, NowNanos() - t);
  }
  Sleep(1.5);  // the 105 notes last 1.54 s
  double wall = (NowNanos() - wallStart) / 1e9;
  double busy = (probe.busyNanos.load() - before) / 1e9;
  std::printf("four-row clear (%zu strings): slowest call %.1f us\n", strings.size(),
              worstCall / 1e3);
  std::printf(
      "audio thread while it plays: %.3f%% of a core (%.1f ms of %.2f s), "
      "longest callback %.1f us\n",
      100 * busy / wall, busy * 1e3, wall, probe.longestNanos.load() / 1e3);

  before = probe.busyNanos.load();
  wallStart = NowNanos();
  Sleep(1.0);
  std::printf("audio thread when silent: %.4f%% of a core\n",
              100.0 * (probe.busyNanos.load() - before) / (NowNanos() - wallStart));
  sound.reset();

  // The voice alone, offline: how much faster than real time it renders the
  // densest sweep.
  NoteQueue queue;
  SquareVoice voice(kSpeakerSampleRate, true);
  voice.SetGain(VolumeGain(70));
  std::vector<float> out(256);
  const double s64 = 240.0 / (255 * 64);
  auto t0 = Clock::now();
  std::int64_t samples = 0;
  for (int rep = 0; rep < 40; ++rep) {
    for (int n = 84; n >= 1; --n) queue.Push({440.0 * std::pow(2.0, (n - 34) / 12.0), s64});
    while (!queue.Empty() || !voice.Silent()) {
      voice.Render(out.data(), out.size(), queue);
      samples += static_cast<std::int64_t>(out.size());
    }
  }
  double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("voice offline: %.1f s of sound in %.1f ms, %.0fx real time (%.3f%% of a core)\n",
              static_cast<double>(samples) / kSpeakerSampleRate, secs * 1e3,
              samples / (secs * kSpeakerSampleRate), 100.0 * secs * kSpeakerSampleRate / samples);
  return 0;
}
