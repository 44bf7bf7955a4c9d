/*
 * Feeds music strings and single tones into a bounded note queue, and can render that queue to a
 * 16-bit mono WAV file. PlayMusic and Tone only queue events; they sound when a voice takes them
 * out. For a WAV file this happens in the calling thread: AdvanceToFrame renders up to a frame's
 * time, and Finish plays out what is left and completes the header. Notes must be queued before
 * the advance that is to contain them, and advancing after Finish does nothing.
 */
#include "platform/sound/speaker.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>

#include "platform/sound/square_voice.h"

namespace zantil::platform {

void SpeakerSound::Report(const std::string& message) const {
  if (report_) std::cerr << "zantil: sound: " << message << "\n";
}

void SpeakerSound::Queue(const std::vector<SoundEvent>& events) {
  std::size_t dropped = 0;
  // A failed push does not end the loop: a consumer running at the same time may free a slot for a
  // later note.
  for (const SoundEvent& e : events) {
    if (!queue_.Push(e)) ++dropped;
  }
  // One report for each time the queue runs full.
  if (dropped < events.size()) fullReported_ = false;
  // Storing even one note re-arms the report, so a batch that fits in part is reported, while
  // later batches that are dropped whole stay quiet. With 500 notes waiting and none taken out, a
  // batch of 105 stores 12 and reports 93.
  if (dropped > 0 && !fullReported_) {
    fullReported_ = true;
    Report("note queue full (" + std::to_string(kNoteQueueLength) + "), " +
           std::to_string(dropped) + " notes dropped, and more may follow");
  }
}

void SpeakerSound::PlayMusic(std::string_view music) {
  // Parse appends, so without this the previous call's notes would be queued again.
  events_.clear();
  std::string error;
  if (!parser_.Parse(music, events_, &error)) {
    Report(error + " (ignored)");
    return;
  }
  Queue(events_);
}

void SpeakerSound::Tone(double hz, double ticks) {
  // Written as negated ranges so that NaN, which fails every comparison, is refused too.
  if (!(hz >= 37 && hz <= 32767) || !(ticks >= 0 && ticks <= 65535)) {
    Report("tone of " + std::to_string(hz) + " Hz for " + std::to_string(ticks) +
           " ticks is out of range (ignored)");
    return;
  }
  if (ticks == 0) return;
  events_.assign(1, SoundEvent{hz, ticks / kTicksPerSecond});
  Queue(events_);
}

namespace {

class WavSound final : public SpeakerSound {
 public:
  WavSound(std::filesystem::path path, std::ofstream file, int volume, bool filter)
      : path_(std::move(path)), file_(std::move(file)), voice_(kSpeakerSampleRate, filter) {
    voice_.SetGain(VolumeGain(volume));
    // Reserves the first 44 bytes with a data size of 0; Finish writes the header again with the
    // real size.
    WriteHeader();
  }
  ~WavSound() override { Finish(); }

  void AdvanceToFrame(std::uint64_t frame, double hz) override {
    if (finished_ || !(hz > 0)) return;
    // Worked out from the frame number rather than added up per frame, so rounding errors do not
    // accumulate.
    auto target = static_cast<std::int64_t>(
        std::llround(static_cast<double>(frame) * kSpeakerSampleRate / hz));
    RenderTo(target);
  }

  void Finish() override {
    if (finished_) return;
    finished_ = true;
    // Let the queue play out (at most a minute), then a moment of silence.
    const std::int64_t limit = voice_.Position() + 60 * kSpeakerSampleRate;
    // The limit is tested between chunks, so the last one may run past it by less than kChunk
    // samples.
    while ((!voice_.Silent() || !queue_.Empty()) && voice_.Position() < limit) {
      RenderTo(voice_.Position() + kChunk);
    }
    RenderTo(voice_.Position() + kSpeakerSampleRate / 50);
    WriteHeader();
    file_.close();
    // Stream errors stick, so this one test after closing also catches a write that failed
    // earlier.
    if (!file_) std::cerr << "zantil: could not write " << path_.string() << "\n";
  }

 private:
  static constexpr std::int64_t kChunk = 1024;

  void RenderTo(std::int64_t target) {
    std::array<float, kChunk> samples;
    std::array<char, 2 * kChunk> bytes;
    while (voice_.Position() < target) {
      auto n = static_cast<std::size_t>(std::min(kChunk, target - voice_.Position()));
      voice_.Render(samples.data(), n, queue_);
      for (std::size_t i = 0; i < n; ++i) {
        // Full scale 1.0 becomes 32767 and -1.0 becomes -32767; the bytes are stored low byte
        // first, as WAV requires.
        auto v = static_cast<std::int16_t>(std::lround(samples[i] * 32767.0f));
        bytes[2 * i] = static_cast<char>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
      }
      file_.write(bytes.data(), static_cast<std::streamsize>(2 * n));
      dataBytes_ += 2 * n;
    }
  }

  void WriteHeader() {
    auto put32 = [](char* p, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [](char* p, std::uint16_t v) {
      p[0] = static_cast<char>(v & 0xFF);
      p[1] = static_cast<char>(v >> 8);
    };
    char h[44] = {'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                  ' ', 0,   0,   0,   0, 0, 0,   0,   0,   0,   0,   0,   0,   0,   0,
                  0,   0,   0,   0,   0, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
    // Capped so that adding 36 still fits in 32 bits, however much was written.
    auto data = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes_, 0xFFFFFFD0u));
    put32(h + 4, 36 + data);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, 1);  // mono
    put32(h + 24, kSpeakerSampleRate);
    put32(h + 28, kSpeakerSampleRate * 2);
    put16(h + 32, 2);
    put16(h + 34, 16);
    put32(h + 40, data);
    // Samples continue where they left off after a rewrite. On the first call the end is 0, so the
    // position simply stays behind the new header.
    auto end = file_.tellp();
    file_.seekp(0);
    file_.write(h, sizeof h);
    if (end > std::streampos(sizeof h)) file_.seekp(end);
  }

  std::filesystem::path path_;
  std::ofstream file_;
  SquareVoice voice_;
  std::uint64_t dataBytes_ = 0;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<SoundService> MakeWavSound(const std::filesystem::path& path, int volume,
                                           std::string* error, bool speakerFilter) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    if (error) *error = "cannot create the audio file " + path.string();
    return nullptr;
  }
  return std::make_unique<WavSound>(path, std::move(file), volume, speakerFilter);
}

}  // namespace zantil::platform
