// The one interface through which the game reaches its PC: the text adapter,
// the frame clock, the keyboard queue, the speaker, the clock and date, the
// random generator, the command line and the data folders. The host side (a
// window, the headless display, later a terminal) sits behind Display.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/adapter.h"
#include "platform/keyscript.h"
#include "platform/random.h"
#include "platform/sound.h"

namespace zantil::platform {

// A key as the keyboard service returns it: one character, or a zero byte
// followed by a scan code. Empty when no key waits.
using KeyString = std::string;

// Thrown out of WaitRetrace when --frames is reached: the run ends at once,
// without the shutdown sequence.
struct RunEnded {};
// Thrown out of WaitRetrace when the user closes the window or a key script
// says quit: the program saves its files as the shutdown does and ends.
struct QuitRequested {};
// A failure of the platform (a missing font or title file, say): the run
// ends with this report on standard error and exit status 1.
struct PlatformError {
  std::string message;
};

// The key a player has bound to an action, as the game holds it now (player
// 1 BLUE, 2 RED; action 0..4 LEFT, RIGHT, DROP, SUSPEND, ROTATE). A gamepad's
// presses enter the keyboard queue as these keys.
using BoundKeys = std::function<KeyString(int player, int action)>;

// Which keys the screen on show reads, for a host that offers buttons in
// place of a keyboard (a phone's page): the menu's choices (the title, the
// tables, the menu), the players' moves (a game, the demonstration) or
// letters (the initials).
enum class ScreenKeys { Menu, Play, Initials };

// The lines of the key help the host shows on F1; none when F1 is a key of
// the game.
using KeyHelp = std::function<std::vector<std::string>()>;

// The host side of a run.
class Display {
 public:
  virtual ~Display() = default;
  // Blocks until the start of the retrace after `frame` and returns the number
  // of the frame that begins then: frame + 1, or later when the program was
  // late (a window skips to the next frame boundary as the hardware would).
  virtual std::uint64_t WaitForNextFrame(std::uint64_t frame) = 0;
  // Shows the picture of a frame (called right after it is taken).
  virtual void Present(const Picture& picture) = 0;
  // Appends the host keys that arrived since the last call; sets quit when
  // the user asked the program to end.
  virtual void TakeInput(std::vector<KeyString>& keys, bool& quit) = 0;
  // Seconds since midnight at the start of `frame`.
  virtual double SecondsSinceMidnight(std::uint64_t frame) = 0;
  // The mode reset at exit: the picture ends.
  virtual void EndPicture() {}
  // A short line the host shows beside the game, outside the emulated screen
  // (the window puts it in its title): a pause, a file that could not be
  // saved. Empty clears it.
  virtual void SetStatus(std::string_view /*status*/) {}
  // A notice the host draws over the picture, outside the emulated screen,
  // until it is called again: a line each (the pause's band, the key help).
  // No lines clear it. The game's own screen, and so every dump, screenshot
  // and recording, stays as it is.
  virtual void SetOverlay(std::span<const std::string> /*lines*/) {}
  // A message the user must see before the program ends (a window shows it
  // in a box and waits for it to be closed).
  virtual void ShowMessage(std::string_view /*message*/) {}
  // A data file was just saved, whole; a host that keeps the files elsewhere
  // (the browser's storage) copies it there now.
  virtual void FileSaved(const std::filesystem::path& /*path*/) {}
  // Where the host's gamepads look up the keys they stand for.
  virtual void SetBoundKeys(BoundKeys /*keys*/) {}
  // The keys the screen now on show reads.
  virtual void SetScreenKeys(ScreenKeys /*keys*/) {}
  // Around the read, merge and write of a data file that other instances
  // share (inside the lock file's hold). A host that keeps the files
  // elsewhere, for instances that share no folder (a browser's tabs), takes
  // its own lock and brings the file in from there at the start, and puts
  // it back before letting go at the end.
  virtual void BeginSharedSave(const std::filesystem::path& /*path*/) {}
  virtual void EndSharedSave(const std::filesystem::path& /*path*/) {}
};

// Everything that makes a run reproducible or scripted.
struct RunConfig {
  double hz = 70.086;                               // frames per second
  std::optional<std::uint64_t> seed;                // --seed
  std::optional<std::string> date;                  // --date, MM-DD-YYYY
  std::filesystem::path dataDir = ".";              // ZANTIL.KEY and ZANTIL.SCO
  bool makeDataDir = false;                         // made on first use when missing
  std::optional<std::filesystem::path> assetsDir;   // --assets
  std::filesystem::path exeDir;                     // folder of the executable
  KeyScript script;                                 // lines in memory (tests)
  std::optional<std::filesystem::path> scriptFile;  // --keys, read as the run goes
  std::optional<std::filesystem::path> record;      // --record
  std::shared_ptr<KeyRecorder> recording;           // --record, opened before the run
  std::optional<std::uint64_t> frames;              // --frames
  std::optional<std::filesystem::path> dump;        // --dump
  std::optional<std::filesystem::path> screenshot;  // --screenshot
  std::string commandLine;                          // text after the program name, less options
  bool mute = false;                                // --mute
  int volume = 70;                                  // --volume, 0..100
  std::optional<std::filesystem::path> audioOut;    // --audio-out (headless)
  // Headless runs without --frames end once the key script is used up and
  // this many frames pass without a key, instead of waiting for ever.
  std::optional<std::uint64_t> idleFrames;
  // Tests of interrupted saves: the program kills itself (SIGKILL) before
  // save step N, counted from 1 over the run's saves.
  std::optional<int> killAtSaveStep;
  // Tests of a stopped instance: the program stops itself (SIGSTOP) there.
  std::optional<int> stopAtSaveStep;
};

// The bytes a memory-image file holds (a 7-byte header: 0xFD, then 16-bit
// little-endian segment, offset and byte count; then the bytes). False with
// a message naming the file when the file is not one.
bool DecodeMemoryImage(std::span<const std::uint8_t> file, const std::string& name,
                       std::vector<std::uint8_t>& bytes, std::string* error);

class Platform {
 public:
  Platform(RunConfig config, std::unique_ptr<Display> display, std::unique_ptr<SoundService> sound);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  TextAdapter& Adapter() { return adapter_; }
  const RunConfig& Config() const { return config_; }

  // ---- frame clock -------------------------------------------------------
  // The 80 x 25 colour text mode set; frame 0 begins here (its picture is
  // taken and the key script's line for frame 0 is read).
  void SetTextMode();
  // "Wait while the retrace bit is set, then until it is set": returns at the
  // start of the next vertical retrace, after its picture has been presented
  // and the frame's keys have entered the queue.
  void WaitRetrace();
  std::uint64_t Frame() const { return frame_; }
  double FrameRate() const { return config_.hz; }
  // The picture of the current frame.
  const Picture& LastPicture() const { return picture_; }

  // ---- keyboard ----------------------------------------------------------
  KeyString PollKey();
  // Puts a key into the type-ahead queue now (tests).
  void PushKey(KeyString key);

  // ---- sound -------------------------------------------------------------
  void PlayMusic(std::string_view music) { sound_->PlayMusic(music); }
  void Tone(double hz, double ticks) { sound_->Tone(hz, ticks); }
  SoundService& Sound() { return *sound_; }

  // ---- clock, date, random ---------------------------------------------
  // Seconds since midnight, in steps of one clock tick.
  double Clock();
  // Today as MM-DD-YYYY.
  std::string Date() const;
  // Seeds the generator; --seed overrides the value given.
  void Randomize(double seed);
  // A uniform real in [0, 1).
  float Random() { return random_.Next(); }

  // ---- command line and files -----------------------------------------
  const std::string& CommandLine() const { return config_.commandLine; }
  // Where a data file (key file, score file) lives. The data folder is made
  // here, on first use, when the run asks for that.
  std::filesystem::path DataPath(std::string_view name) const;
  // The folders an asset is looked for in, in order: --assets, the current
  // folder, the executable's folder and the data folder of an installed tree
  // (share/zantil beside the executable's bin/).
  std::vector<std::filesystem::path> AssetFolders() const;
  std::optional<std::filesystem::path> FindAsset(std::string_view name) const;
  // Reads a memory-image file (a 7-byte header: 0xFD, then 16-bit little-
  // endian segment, offset and byte count; then the bytes) found by
  // FindAsset. Throws PlatformError "File not found: NAME" and the folders
  // searched when it is missing, or a message naming the file when it is
  // damaged.
  std::vector<std::uint8_t> LoadImage(std::string_view name) const;

  // Replaces a data file by the bytes, whole and at once (ReplaceFile of
  // record_file.h). False with the reason when it could not be written.
  bool SaveFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                std::string* error);
  // How the latest save of a file went: an empty reason says it was saved.
  // A file whose latest save failed is named in the status line while the
  // game goes on, and by SaveProblems at the end.
  void NoteSave(const std::filesystem::path& path, std::string_view reason);
  // "PATH could not be saved: REASON", one per file whose latest save failed.
  std::vector<std::string> SaveProblems() const;
  // Shows a message that must be seen before the end (a box in the window).
  void ShowMessage(std::string_view message) { display_->ShowMessage(message); }

  // A line shown beside the game by the host (the window's title); empty
  // clears it. A failed save stands before it.
  void SetStatus(std::string_view status);
  // Where gamepads look up the keys they stand for.
  void SetBoundKeys(BoundKeys keys) { display_->SetBoundKeys(std::move(keys)); }
  // A notice over the picture (Display::SetOverlay); no lines clear it.
  void SetOverlay(std::span<const std::string> lines);
  // F1 from the host's keyboard shows these lines over the picture until the
  // next key, which goes too: neither reaches the game, the recording or a
  // key script, so every run replays as it was. The status line says
  // "F1: keys" when it has nothing else to say.
  void SetKeyHelp(KeyHelp help);
  bool KeyHelpShown() const { return !help_.empty(); }
  // The keys the screen on show reads (Display::SetScreenKeys).
  void SetScreenKeys(ScreenKeys keys) { display_->SetScreenKeys(keys); }
  // Around a shared file's read, merge and write (Display::BeginSharedSave).
  void BeginSharedSave(const std::filesystem::path& path) { display_->BeginSharedSave(path); }
  void EndSharedSave(const std::filesystem::path& path) { display_->EndSharedSave(path); }

  // ---- end ---------------------------------------------------------------
  // The mode reset at exit: the built-in font and palette come back.
  void ModeReset();
  // Writes --dump and --screenshot from the last picture, closes the
  // recording. Called once when the run ends, however it ends.
  void FinishRun();

  // Writes the displayed bytes of a picture, or a PNG of it at scale 1.
  static bool WriteDump(const Picture& picture, const std::filesystem::path& path,
                        std::string* error);
  static bool WriteScreenshot(const Picture& picture, const std::filesystem::path& path,
                              std::string* error);

 private:
  void BeginFrame();
  void Enqueue(const KeyString& key);
  void ShowStatus();
  void ShowOverlay();
  // A host key: the key help's, or the game's.
  void HostKey(const KeyString& key);

  RunConfig config_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<SoundService> sound_;
  TextAdapter adapter_;
  Picture picture_;
  RandomGenerator random_;
  std::uint64_t frame_ = 0;
  bool started_ = false;
  bool finished_ = false;
  std::deque<KeyString> keys_;
  // The key script's next line, read when the last one was used.
  bool TakeScriptLine(std::uint64_t frame);
  KeyScriptReader script_;
  std::optional<ScriptLine> scriptLine_;
  bool scriptEnded_ = false;
  std::uint64_t lastKeyFrame_ = 0;
  std::shared_ptr<KeyRecorder> recorder_;
  std::string status_;
  // A passing word in the status line (no sound device) until a frame.
  std::string notice_;
  std::uint64_t noticeUntil_ = 0;
  bool soundProblemTold_ = false;
  std::vector<std::string> overlay_;  // the game's notice over the picture
  std::vector<std::string> help_;     // the key help while it is shown
  KeyHelp keyHelp_;
  std::vector<std::pair<std::filesystem::path, std::string>> saveProblems_;
  int saveSteps_ = 0;
  mutable bool dataDirChecked_ = false;
};

}  // namespace zantil::platform
