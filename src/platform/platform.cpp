/*
 * Drives a run frame by frame: BeginFrame takes the adapter's picture, hands it to the display,
 * moves the sound on, and then puts host keys and script keys into the one queue that PollKey
 * reads. SetTextMode starts frame 0, and WaitRetrace blocks on the display before it begins the
 * next frame. BeginFrame ends a run by throwing, and FinishRun writes the files asked for from the
 * last picture, kept in picture_. A save's outcome given to NoteSave shares the host's status line
 * with the game's own text.
 */
#include "platform/platform.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>

#include "platform/data_folder.h"
#include "platform/keymap.h"
#include "platform/png_writer.h"
#include "platform/real_time.h"
#include "platform/record_file.h"

namespace zantil::platform {

namespace {
constexpr double kTicksPerSecond = 18.2065;
constexpr double kNoticeSeconds = 5;
const KeyString kF1 = ExtendedKey(scan::F1);
}

// A null sound is replaced by SilentSound, so the other methods call sound_ without a test. The
// display has no such fallback and must not be null.
Platform::Platform(RunConfig config, std::unique_ptr<Display> display,
                   std::unique_ptr<SoundService> sound)
    : config_(std::move(config)), display_(std::move(display)), sound_(std::move(sound)) {
  if (!sound_) sound_ = std::make_unique<SilentSound>();
  random_.Seed(config_.seed.value_or(0));
  recorder_ = config_.recording;
  if (!recorder_ && config_.record) {
    std::string error;
    recorder_ = KeyRecorder::Open(*config_.record, &error);
    if (!recorder_) std::cerr << "zantil: " << error << "\n";
  }
  script_ = KeyScriptReader(config_.script);
  std::string error;
  if (config_.scriptFile && !script_.Open(*config_.scriptFile, &error)) {
    std::cerr << "zantil: " << error << "\n";
    // The idle check in BeginFrame waits for this flag, so a run whose script cannot be opened can
    // still end after idleFrames.
    scriptEnded_ = true;
  }
}

Platform::~Platform() {
  if (recorder_) recorder_->Close(nullptr);
}

void Platform::SetTextMode() {
  adapter_.SetTextMode();
  if (!started_) {
    started_ = true;
    frame_ = 0;
    BeginFrame();
  }
}

void Platform::WaitRetrace() {
  if (!started_) {
    started_ = true;
    frame_ = 0;
    BeginFrame();
  }
  // The display may answer with a frame further on than frame_ + 1, so tests against a frame
  // number need >= and not ==.
  frame_ = display_->WaitForNextFrame(frame_);
  BeginFrame();
}

void Platform::BeginFrame() {
  // A sound that opens at its first note may find its problem late: it is
  // told once, when it is known.
  if (!soundProblemTold_ && !sound_->Problem().empty()) {
    soundProblemTold_ = true;
    notice_ = sound_->Problem();
    // With the default 70.086 frames per second, 5 seconds come to 350.43, cut to 350: a notice
    // first shown at frame 10 is cleared from frame 360 on.
    noticeUntil_ = frame_ + static_cast<std::uint64_t>(kNoticeSeconds * config_.hz);
    ShowStatus();
  } else if (!notice_.empty() && frame_ >= noticeUntil_) {
    notice_.clear();
    ShowStatus();
  }
  // The picture is taken before any key of this frame is queued, so a dump or shot in the script
  // shows the screen as the game left it before reading those keys.
  adapter_.TakePicture(frame_, picture_);
  display_->Present(picture_);
  sound_->AdvanceToFrame(frame_, config_.hz);

  bool quit = false;
  std::vector<KeyString> hostKeys;
  display_->TakeInput(hostKeys, quit);
  for (const auto& key : hostKeys) HostKey(key);

  while (TakeScriptLine(frame_)) {
    for (const auto& item : scriptLine_->items) {
      std::string error;
      switch (item.kind) {
        case ScriptItem::Kind::Key:
          // Script keys bypass HostKey, so an F1 in a script goes to the game and does not open
          // the key help.
          Enqueue(item.key);
          break;
        case ScriptItem::Kind::Dump:
          if (!WriteDump(picture_, item.file, &error)) std::cerr << "zantil: " << error << "\n";
          break;
        case ScriptItem::Kind::Shot:
          if (!WriteScreenshot(picture_, item.file, &error))
            std::cerr << "zantil: " << error << "\n";
          break;
        case ScriptItem::Kind::Quit:
          quit = true;
          break;
      }
    }
    scriptLine_.reset();
  }
  // This comes before the quit test: when both fall on one frame, RunEnded is thrown and no quit
  // is recorded.
  if (config_.frames && frame_ >= *config_.frames) throw RunEnded{};
  // Keys still waiting in the queue hold the end off. With idleFrames 50 and the last key at frame
  // 100, frame 150 gives 50, which is not more than 50, so the run stops at frame 151.
  if (config_.idleFrames && scriptEnded_ && !scriptLine_ && keys_.empty() &&
      frame_ - lastKeyFrame_ > *config_.idleFrames) {
    std::cerr << "zantil: no key for " << *config_.idleFrames
              << " frames after the key script ended; the run stops here\n";
    throw RunEnded{};
  }
  if (quit) {
    if (recorder_) recorder_->Add(frame_, "quit");
    throw QuitRequested{};
  }
}

bool Platform::TakeScriptLine(std::uint64_t frame) {
  return HoldNextLine(script_, scriptLine_, scriptEnded_, frame);
}

// Host and script keys both pass here and are recorded with the frame they arrive in, not the
// frame in which PollKey hands them out. PushKey bypasses this, so its keys are not recorded and
// do not restart the idle count.
void Platform::Enqueue(const KeyString& key) {
  if (key.empty()) return;
  if (recorder_) recorder_->Add(frame_, KeyItemText(key));
  keys_.push_back(key);
  lastKeyFrame_ = frame_;
}

void Platform::HostKey(const KeyString& key) {
  if (!help_.empty()) {
    help_.clear();
    ShowOverlay();
    return;
  }
  if (key == kF1 && keyHelp_) {
    // With no lines to show, F1 falls through and is queued as a key of the game.
    help_ = keyHelp_();
    if (!help_.empty()) {
      ShowOverlay();
      return;
    }
  }
  Enqueue(key);
}

void Platform::SetKeyHelp(KeyHelp help) {
  keyHelp_ = std::move(help);
  ShowStatus();
}

void Platform::SetOverlay(std::span<const std::string> lines) {
  overlay_.assign(lines.begin(), lines.end());
  ShowOverlay();
}

void Platform::ShowOverlay() { display_->SetOverlay(help_.empty() ? overlay_ : help_); }

KeyString Platform::PollKey() {
  if (keys_.empty()) return {};
  KeyString key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void Platform::PushKey(KeyString key) {
  if (!key.empty()) keys_.push_back(std::move(key));
}

// Rounds down to a whole tick: 1.0 second is 18.2065 ticks, cut to 18, which gives back about
// 0.9887 seconds.
double Platform::Clock() {
  const double seconds = display_->SecondsSinceMidnight(frame_);
  return std::floor(seconds * kTicksPerSecond) / kTicksPerSecond;
}

std::string Platform::Date() const {
  if (config_.date) return *config_.date;
  return LocalDateText();
}

// A configured seed restarts the same sequence at each call. Otherwise the sign is dropped and
// four decimals are kept: 12.3456 and -12.3456 both seed 123456.
void Platform::Randomize(double seed) {
  if (config_.seed) {
    random_.Seed(*config_.seed);
  } else {
    random_.Seed(static_cast<std::uint64_t>(std::llround(std::fabs(seed) * 10000.0)));
  }
}

std::filesystem::path Platform::DataPath(std::string_view name) const {
  if (config_.makeDataDir && !dataDirChecked_) {
    // Set before the attempt, so a folder that cannot be made is reported once and not at each
    // lookup.
    dataDirChecked_ = true;
    // When this fails the file operations report what they cannot do.
    std::string error;
    if (!MakeDataFolder(config_.dataDir, &error)) std::cerr << "zantil: " << error << "\n";
  }
  return config_.dataDir / std::filesystem::path(std::string(name));
}

std::vector<std::filesystem::path> Platform::AssetFolders() const {
  std::vector<std::filesystem::path> folders;
  if (config_.assetsDir) folders.push_back(*config_.assetsDir);
  folders.emplace_back(".");
  if (!config_.exeDir.empty()) {
    folders.push_back(config_.exeDir);
    // An installed tree keeps its data beside bin/, wherever it was put.
    folders.push_back((config_.exeDir.parent_path() / "share" / "zantil").lexically_normal());
  }
  return folders;
}

std::optional<std::filesystem::path> Platform::FindAsset(std::string_view name) const {
  // The first folder that holds the file wins. The error_code overload makes a folder that cannot
  // be read count as a miss instead of throwing.
  for (const auto& folder : AssetFolders()) {
    std::error_code ec;
    auto candidate = folder / std::filesystem::path(std::string(name));
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> Platform::LoadImage(std::string_view name) const {
  const auto path = FindAsset(name);
  if (!path) {
    std::string folders;
    for (const auto& folder : AssetFolders()) {
      if (!folders.empty()) folders += ", ";
      folders += ShownPath(folder);
    }
    throw PlatformError{"File not found: " + std::string(name) + " (looked in " + folders + ")"};
  }
  std::ifstream in(*path, std::ios::binary);
  if (!in) throw PlatformError{"File not found: " + std::string(name)};
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!DecodeMemoryImage(file, ShownPath(*path), bytes, &error)) throw PlatformError{error};
  return bytes;
}

bool DecodeMemoryImage(std::span<const std::uint8_t> file, const std::string& name,
                       std::vector<std::uint8_t>& bytes, std::string* error) {
  bytes.clear();
  if (file.size() < 7 || file[0] != 0xFD) {
    if (error)
      *error = "Bad file format: " + name + " is not a memory image (it must begin with byte FD)";
    return false;
  }
  // Low byte first: A0 0F is 160 + 15 * 256 = 4000. Bytes after that count are ignored, while a
  // shorter file is refused.
  const std::size_t count = file[5] | (file[6] << 8);
  if (file.size() < 7 + count) {
    if (error)
      *error = "Bad file format: " + name + " holds " + std::to_string(file.size() - 7) +
               " bytes, its header says " + std::to_string(count);
    return false;
  }
  bytes.assign(file.begin() + 7, file.begin() + 7 + static_cast<std::ptrdiff_t>(count));
  return true;
}

bool Platform::SaveFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        std::string* error) {
  const auto hook = [this](SaveStep) {
    ++saveSteps_;
    if (config_.killAtSaveStep && saveSteps_ == *config_.killAtSaveStep) std::raise(SIGKILL);
    if (config_.stopAtSaveStep && saveSteps_ == *config_.stopAtSaveStep) std::raise(SIGSTOP);
  };
  if (!ReplaceFile(path, bytes, hook, error)) return false;
  // The host is told only after the replacement succeeded. NoteSave is not called here, so the
  // caller has to pass the outcome on.
  display_->FileSaved(path);
  return true;
}

void Platform::NoteSave(const std::filesystem::path& path, std::string_view reason) {
  const auto known = std::find_if(saveProblems_.begin(), saveProblems_.end(),
                                  [&](const auto& problem) { return problem.first == path; });
  // The old entry goes even when the save failed again, so a path appears once and the latest
  // failure stands last, where ShowStatus looks.
  if (known != saveProblems_.end()) saveProblems_.erase(known);
  if (!reason.empty()) saveProblems_.emplace_back(path, reason);
  ShowStatus();
}

std::vector<std::string> Platform::SaveProblems() const {
  std::vector<std::string> lines;
  for (const auto& [path, reason] : saveProblems_)
    lines.push_back(ShownPath(path) + " could not be saved: " + reason);
  return lines;
}

void Platform::SetStatus(std::string_view status) {
  status_ = status;
  ShowStatus();
}

// A failed save comes first, joined to the game's status by " - "; the notice appears only when
// both are absent, and the F1 hint only when there is no notice either.
void Platform::ShowStatus() {
  std::string line;
  if (!saveProblems_.empty()) {
    const auto& [path, reason] = saveProblems_.back();
    line = "cannot save " + ShownPath(path) + ": " + reason;
  }
  if (!status_.empty()) line += (line.empty() ? "" : " - ") + status_;
  if (line.empty()) line = notice_;
  if (line.empty() && keyHelp_ && !keyHelp_().empty()) line = "F1: keys";
  display_->SetStatus(line);
}

// picture_ is left alone, so FinishRun can still write the last frame.
void Platform::ModeReset() {
  adapter_.SetTextMode();
  display_->EndPicture();
}

void Platform::FinishRun() {
  if (finished_) return;
  finished_ = true;
  std::string error;
  if (config_.dump && !WriteDump(picture_, *config_.dump, &error))
    std::cerr << "zantil: " << error << "\n";
  if (config_.screenshot && !WriteScreenshot(picture_, *config_.screenshot, &error))
    std::cerr << "zantil: " << error << "\n";
  // A recording that failed on the way is named at the end, as a file not
  // saved.
  if (recorder_ && !recorder_->Close(&error)) NoteSave(recorder_->Path(), error);
  sound_->Finish();
}

bool Platform::WriteDump(const Picture& picture, const std::filesystem::path& path,
                         std::string* error) {
  // Only a regular file, never waited on: a FIFO or a device is refused.
  std::string reason;
  const int fd = OpenRegularForWriting(path, &reason);
  std::size_t done = 0;
  if (fd >= 0) {
    while (done < picture.cells.size()) {
      const ssize_t put = ::write(fd, picture.cells.data() + done, picture.cells.size() - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        reason = std::strerror(errno);
        break;
      }
      done += static_cast<std::size_t>(put);
    }
    // A close error counts only when every byte was written, so it does not hide the earlier
    // reason.
    if (::close(fd) != 0 && done == picture.cells.size()) reason = std::strerror(errno);
  }
  if (!reason.empty()) {
    if (error) *error = "cannot write " + ShownPath(path) + ": " + reason;
    return false;
  }
  return true;
}

bool Platform::WriteScreenshot(const Picture& picture, const std::filesystem::path& path,
                               std::string* error) {
  std::vector<std::uint32_t> pixels;
  RenderPicture(picture, pixels);
  return WritePng(path, kPictureWidth, kPictureHeight, pixels, error);
}

}  // namespace zantil::platform
