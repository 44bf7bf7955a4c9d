// Network play: the host's lobby that lets the right clients in, the join of
// a guest or watcher, and the lockstep display that wraps a real display so
// that both sides' programs receive the same keys at the same frames.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/net/link.h"
#include "hosts/net/protocol.h"
#include "platform/keyscript.h"
#include "platform/platform.h"

namespace zantil::net {

struct Address {
  std::string host;  // a name or an IP literal (IPv6 without brackets)
  std::uint16_t port = 0;
};
inline constexpr std::uint16_t kDefaultPort = 7086;
// "HOST:PORT", "[V6]:PORT", or just "HOST" or ":PORT" when `defaults` fills
// in the rest. False with the reason.
bool ParseAddress(std::string_view text, const Address& defaults, Address& address,
                  std::string* error);
// A new join code of four letters that cannot be mistaken for one another.
std::string NewJoinCode();
// Codes are compared without regard to case.
std::string NormalCode(std::string_view code);

// Lets clients in: each must send a good Hello with the join code within a
// few seconds. Wrong codes from one address make that address wait.
class Lobby {
 public:
  struct Settings {
    std::string code;
    std::string version;
    int triesBeforeWait = 3;
    std::chrono::milliseconds wait = std::chrono::seconds(30);
    std::chrono::milliseconds helloWithin = std::chrono::seconds(5);
  };
  struct Client {
    std::unique_ptr<Link> link;
    Hello hello;
  };
  Lobby(Network& network, Listener& listener, Settings settings);
  ~Lobby();
  // Takes what arrived (new links, their hellos) and answers it.
  void Poll();
  // A player that presented the code; once one is taken, others are busy.
  std::optional<Client> TakePlayer();
  std::optional<Client> TakeWatcher();
  // What happened, for the host's screen: "127.0.0.1: wrong join code".
  std::vector<std::string> TakeNotes();

 private:
  struct Pending {
    std::unique_ptr<Link> link;
    Clock::time_point until;
  };
  void Refuse(Pending& pending, RefuseReason reason, const std::string& note);
  Listener& listener_;
  Settings settings_;
  std::vector<Pending> pending_;
  std::vector<Client> players_, watchers_;
  // Refused links, kept until their answer went out.
  std::vector<Pending> closing_;
  std::map<std::string, int> wrongTries_;
  std::map<std::string, Clock::time_point> waitUntil_;
  std::vector<std::string> notes_;
  bool havePlayer_ = false;
};

// Measures the round trip to a new partner with a few pings (they answer
// with Pong) and returns it; nothing when the partner left meanwhile.
std::optional<std::chrono::milliseconds> MeasureRoundTrip(Network& network, Link& link,
                                                          int pings);
// The input delay for a round trip: the frames a key needs to reach the
// other side one way, at the longest trip seen, plus the frames a key may
// wait for its message (`window` - 1), plus three frames to spare.
std::uint8_t InputDelayFor(std::chrono::milliseconds roundTrip, double hz, int window = 1);

// A client's side of the join: Hello, then Start or Refuse. Answers the
// host's pings meanwhile.
struct JoinResult {
  std::unique_ptr<Link> link;
  Start start;
  std::string error;  // empty on success
};
JoinResult Join(Network& network, const Address& address, const Hello& hello,
                std::chrono::milliseconds most);

// The lockstep display. Local keys (the real display's and the key
// script's) taken at frame f are stamped f + delay; every `window` frames
// the keys stamped since the last message go out in one. Frame f's keys of
// both sides enter the keyboard queue together at frame f, host first. A
// frame does not begin before the partner's keys for it are here.
class NetDisplay final : public platform::Display {
 public:
  enum class Side { Host, Guest, Watcher };
  struct Setup {
    Side side = Side::Host;
    int delay = 4;
    // Frames each message covers: fewer messages, at the cost of a longer
    // delay (the delay must cover the window).
    int window = 1;
    double hz = 70.086;
    double clock = 0;  // seconds since midnight at frame 0, the same on every side
    // Sleep to each frame's time here (for a display that does not pace).
    bool pace = false;
    // The key script of this side: its keys count as pressed here.
    std::optional<std::filesystem::path> scriptFile;
    int hashEvery = 8;
    // The host's: what a watcher who joins during the game starts from.
    std::optional<Start> watcherStart;
    std::chrono::milliseconds statusAfter = std::chrono::milliseconds(500);
    std::chrono::milliseconds lostAfter = std::chrono::seconds(5);
  };
  // Counts for the measuring script.
  struct Stats {
    std::uint64_t frames = 0;
    std::uint64_t stalledFrames = 0;         // frames that waited for the partner
    std::chrono::nanoseconds longestStall{};  // the longest such wait
    std::uint64_t bytesSent = 0, bytesReceived = 0;
    double seconds = 0;
  };

  // The host passes its partner's link and the lobby (for watchers); a
  // guest or watcher its link to the host.
  NetDisplay(std::unique_ptr<platform::Display> inner, Network& network,
             std::unique_ptr<Link> link, Lobby* lobby, Setup setup);
  ~NetDisplay() override;

  // What a local key is sent as, told whether the players' moves are what
  // the screen reads now: empty drops it (another player's key).
  using KeyFilter = std::function<platform::KeyString(const platform::KeyString&, bool play)>;
  void SetKeyFilter(KeyFilter filter) { filter_ = std::move(filter); }
  // The hash of the screen pages and game state now.
  void SetStateHash(std::function<std::uint64_t()> hash) { hash_ = std::move(hash); }
  // Stats of the run; why the session ended, when it ended otherwise than
  // by this side's choice (empty else).
  Stats GetStats() const;
  const std::string& EndMessage() const { return endMessage_; }
  // Says goodbye to everyone (the run ended here) and closes the links.
  void Finish(ByeReason reason);

  std::uint64_t WaitForNextFrame(std::uint64_t frame) override;
  void Present(const platform::Picture& picture) override;
  void TakeInput(std::vector<platform::KeyString>& keys, bool& quit) override;
  double SecondsSinceMidnight(std::uint64_t frame) override;
  void EndPicture() override { inner_->EndPicture(); }
  void SetStatus(std::string_view status) override;
  void SetOverlay(std::span<const std::string> lines) override { inner_->SetOverlay(lines); }
  void ShowMessage(std::string_view message) override { inner_->ShowMessage(message); }
  void FileSaved(const std::filesystem::path& path) override { inner_->FileSaved(path); }
  void SetBoundKeys(platform::BoundKeys keys) override;
  void SetScreenKeys(platform::ScreenKeys keys) override {
    screenKeys_ = keys;
    inner_->SetScreenKeys(keys);
  }
  void BeginSharedSave(const std::filesystem::path& path) override { inner_->BeginSharedSave(path); }
  void EndSharedSave(const std::filesystem::path& path) override { inner_->EndSharedSave(path); }

 private:
  using Frame = std::uint32_t;
  void Pump(std::chrono::milliseconds most);
  // This side's keys pressed so far, filtered and stamped frame + delay;
  // the frame's hash; the message when the window is full.
  void StampOwn();
  // The frame's keys of both sides into `keys`, in order; the host's
  // watchers are sent them.
  void DeliverFrame(std::vector<platform::KeyString>& keys);
  // Sends the keys stamped since the last message (and the hash taken).
  void SendOwn();
  void SendToWatchers();
  void Handle(const Message& message);
  bool HaveKeys(Frame frame) const;
  // Waits until the other side's keys for the frame are here; true when it
  // had to.
  bool WaitForKeys(Frame frame);
  void TakeLocal(bool& quit);
  void CheckHashes();
  void PartnerGone(const std::string& why);
  void ShowNetStatus(const std::string& status);
  void AdmitWatchers();
  void Broadcast(const Message& message);

  std::unique_ptr<platform::Display> inner_;
  Network& network_;
  std::unique_ptr<Link> link_;
  Lobby* lobby_;
  Setup setup_;
  KeyFilter filter_;
  platform::ScreenKeys screenKeys_ = platform::ScreenKeys::Menu;
  std::function<std::uint64_t()> hash_;

  Frame frame_ = 0;
  std::uint64_t innerFrame_ = 0;
  // This side's keys by the frame they take effect at; the other side's
  // (for the watcher: both, merged) likewise, complete through remoteThrough_.
  std::map<Frame, std::vector<platform::KeyString>> local_, remote_;
  std::int64_t remoteThrough_ = -1;
  std::vector<platform::KeyString> unsent_;  // pressed, not yet stamped
  Keys outgoing_;                   // stamped, not yet sent
  std::int64_t stampedThrough_ = -1;  // the last frame this side stamped
  std::int64_t sentThrough_ = -1;     // and the last it sent
  bool localQuit_ = false;
  std::map<Frame, std::uint64_t> ownHashes_, remoteHashes_;
  std::optional<Frame> outOfStep_;
  bool gone_ = false;     // the partner left or was lost
  // The partner's run reached its last frame: the keys it sent carry this
  // side to its own, and the closed link that follows is no loss.
  bool partnerEnded_ = false;
  bool byeSent_ = false;
  bool ended_ = false;    // no more lockstep: the run is ending
  std::string endMessage_;
  std::string gameStatus_, netStatus_;

  platform::KeyScriptReader script_;
  std::optional<platform::ScriptLine> scriptLine_;
  bool scriptEnded_ = true;
  const platform::Picture* picture_ = nullptr;

  // Watchers of the host, and every frame that had keys, for late ones;
  // the merged frames not yet sent to them, and the last one that was.
  struct Watcher {
    std::unique_ptr<Link> link;
  };
  std::vector<Watcher> watchers_;
  std::vector<Keys::At> history_;
  Keys toWatchers_;
  std::int64_t mergedThrough_ = -1, watchersThrough_ = -1;

  Clock::time_point started_ = Clock::now();
  Clock::time_point due_{};
  Stats stats_;
};

}  // namespace zantil::net
