/*
 * Carries a two-player game over a network, with watchers if wanted. On the host a Lobby turns
 * connections into accepted clients; on the other end Join sends the Hello and waits for the
 * Start. NetDisplay then wraps the real display and keeps the sides in lockstep: keys taken at one
 * frame are stamped for a frame `delay` later and sent, and a frame runs once the other side's
 * keys for it are here. The game calls WaitForNextFrame and then TakeInput for each frame, both
 * working on frame_. Network work happens inside those calls, through Pump.
 */
#include "hosts/net/session.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>
#include <thread>

namespace zantil::net {

using namespace std::chrono_literals;
using platform::KeyString;

bool ParseAddress(std::string_view text, const Address& defaults, Address& address,
                  std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = why + ": " + platform::QuotedWord(text);
    return false;
  };
  // What the text leaves out keeps its default: ":7000" changes the port alone, a bare name the
  // host alone, and empty text neither. After a failure `address` may be partly filled.
  address = defaults;
  std::string_view host = text, port;
  if (text.starts_with('[')) {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return fail("an IPv6 address needs its closing ]");
    host = text.substr(1, close - 1);
    const auto rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return fail("expected :PORT after the address");
      port = rest.substr(1);
    }
  } else if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
    // With two colons or more and no brackets, the last one could belong to the address or start
    // the port, so the text is refused.
    if (text.find(':') != colon) return fail("write an IPv6 address in brackets, [ADDRESS]:PORT");
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (port.empty()) return fail("expected a port after :");
  }
  if (!host.empty()) address.host = std::string(host);
  if (address.host.empty()) return fail("expected ADDRESS:PORT");
  // This also runs over a default host that the text did not replace.
  for (char c : address.host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':'))
      return fail("not a host name or address");
  if (!port.empty()) {
    unsigned value = 0;
    for (char c : port) {
      // Testing before the multiplication keeps value at 655359 or less, so it cannot wrap however
      // many digits follow. The last digit is caught after the loop: 65536 gets through it, as
      // 6553 was still in range.
      if (c < '0' || c > '9' || value > 65535) return fail("the port must be a number 0..65535");
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535) return fail("the port must be a number 0..65535");
    address.port = static_cast<std::uint16_t>(value);
  }
  return true;
}

std::string NewJoinCode() {
  // No I or O (they pass for 1 and 0).
  static constexpr std::string_view kLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
  std::random_device device;
  // Both ends of the distribution are included, hence size - 1. Four letters out of 24 give 331776
  // codes, and each letter passes ValidCodeText.
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string code;
  for (int i = 0; i < 4; ++i) code += kLetters[pick(device)];
  return code;
}

std::string NormalCode(std::string_view code) {
  std::string normal;
  // toupper is undefined for negative values, which a plain char may hold; hence the cast.
  for (char c : code) normal += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return normal;
}

// ---- lobby ----------------------------------------------------------------

Lobby::Lobby(Network&, Listener& listener, Settings settings)
    : listener_(listener), settings_(std::move(settings)) {
  // Brought to capitals once here, so that Poll compares two codes in the same form.
  settings_.code = NormalCode(settings_.code);
}

Lobby::~Lobby() = default;

// Answers, then moves the link to closing_, where it gets up to a second to send the answer;
// dropped at once, the answer could be lost. The null link left in `pending` marks the entry for
// removal at the end of Poll. The peer's name is read before the move for that reason.
void Lobby::Refuse(Pending& pending, RefuseReason reason, const std::string& note) {
  pending.link->Send(Encode(net::Refuse{reason, kProtocolVersion, settings_.version}));
  notes_.push_back(pending.link->Peer() + ": " + note);
  closing_.push_back({std::move(pending.link), Clock::now() + 1s});
}

void Lobby::Poll() {
  const auto now = Clock::now();
  while (auto link = listener_.Accept()) pending_.push_back({std::move(link), now + settings_.helloWithin});
  // Entries are not erased inside the loop. A refused, accepted or dropped client leaves a null
  // link behind, and erase_if clears those afterwards.
  for (auto& p : pending_) {
    std::vector<std::uint8_t> bytes;
    const std::string peer = p.link->Peer();
    // Receive is tried before Open, so a Hello that came just before the connection closed is
    // still looked at.
    if (p.link->Receive(bytes)) {
      std::string error;
      const auto message = Decode(bytes, &error);
      const Hello* hello = message ? std::get_if<Hello>(&*message) : nullptr;
      if (!hello) {
        Refuse(p, RefuseReason::BadMessage,
               message ? "refused: it sent no hello" : "refused: unreadable message (" + error + ")");
        continue;
      }
      // Tested before the code: a Hello of another protocol was decoded no further than its
      // number, and a client with another version must not use up its tries.
      if (hello->protocol != kProtocolVersion || hello->version != settings_.version) {
        Refuse(p, RefuseReason::Version,
               "refused: it plays another version (protocol " + std::to_string(hello->protocol) +
                   (hello->version.empty() ? "" : ", zantil " + hello->version) + ")");
        continue;
      }
      // During the wait even the right code is refused. Once the time is over the entry goes, and
      // this Hello is judged normally.
      if (const auto wait = waitUntil_.find(peer); wait != waitUntil_.end()) {
        if (now < wait->second) {
          Refuse(p, RefuseReason::TryLater, "refused: it must wait after wrong join codes");
          continue;
        }
        waitUntil_.erase(wait);
      }
      if (NormalCode(hello->code) != settings_.code) {
        // The count is per peer and starts at 0. With triesBeforeWait = 3, the third wrong code
        // starts the wait and clears the count; it is itself still answered as a wrong code, and
        // the next Hello is told to try later.
        if (++wrongTries_[peer] >= settings_.triesBeforeWait) {
          wrongTries_.erase(peer);
          waitUntil_[peer] = now + settings_.wait;
        }
        Refuse(p, RefuseReason::WrongCode, "refused: wrong join code");
        continue;
      }
      // Tested after the code, so a client with a wrong code is not told that a partner plays.
      // TakePlayer does not clear havePlayer_, so handing the player over does not free the place.
      if (hello->role == Role::Player && havePlayer_) {
        Refuse(p, RefuseReason::Busy, "refused: a partner is already playing");
        continue;
      }
      wrongTries_.erase(peer);
      if (hello->role == Role::Player) {
        havePlayer_ = true;
        players_.push_back({std::move(p.link), *hello});
      } else {
        notes_.push_back(peer + ": watching");
        watchers_.push_back({std::move(p.link), *hello});
      }
    } else if (!p.link->Open()) {
      notes_.push_back(peer + ": dropped (" + p.link->Error() + ")");
      p.link.reset();
    } else if (now > p.until) {
      notes_.push_back(peer + ": dropped, no hello in time");
      p.link.reset();
    }
  }
  std::erase_if(pending_, [](const Pending& p) { return !p.link; });
  // A refused link goes once its answer is out or its second is up.
  std::erase_if(closing_, [&](const Pending& p) { return !p.link->Sending() || now > p.until; });
}

std::optional<Lobby::Client> Lobby::TakePlayer() {
  if (players_.empty()) return std::nullopt;
  // The oldest client leaves first, and its link now belongs to the caller.
  Client client = std::move(players_.front());
  players_.erase(players_.begin());
  return client;
}

std::optional<Lobby::Client> Lobby::TakeWatcher() {
  if (watchers_.empty()) return std::nullopt;
  Client client = std::move(watchers_.front());
  watchers_.erase(watchers_.begin());
  return client;
}

std::vector<std::string> Lobby::TakeNotes() { return std::exchange(notes_, {}); }

// ---- joining ----------------------------------------------------------------

std::optional<std::chrono::milliseconds> MeasureRoundTrip(Network& network, Link& link,
                                                          int pings) {
  // Pings go one after the other and the slowest answer counts, as the input delay must cover a
  // bad trip rather than an average one.
  std::chrono::nanoseconds longest{};
  for (int i = 0; i < pings; ++i) {
    const auto sent = Clock::now();
    const auto stamp = static_cast<std::uint64_t>(sent.time_since_epoch().count());
    link.Send(Encode(Ping{stamp}));
    bool answered = false;
    while (!answered) {
      // Each ping has 3 seconds. A closed link or a missing answer gives up the whole measurement.
      if (!link.Open() || Clock::now() - sent > 3s) return std::nullopt;
      network.Pump(20ms);
      std::vector<std::uint8_t> bytes;
      while (link.Receive(bytes)) {
        // Whatever else arrives meanwhile is dropped, and so is a Pong with another stamp.
        const auto message = Decode(bytes, nullptr);
        if (const auto* pong = message ? std::get_if<Pong>(&*message) : nullptr;
            pong && pong->stamp == stamp)
          answered = true;
      }
    }
    longest = std::max(longest, Clock::now() - sent);
  }
  // Rounded up, so that a trip of 12.3 ms counts as 13.
  return std::chrono::ceil<std::chrono::milliseconds>(longest);
}

std::uint8_t InputDelayFor(std::chrono::milliseconds roundTrip, double hz, int window) {
  // Milliseconds there and back, divided by 2000, give seconds one way. With 80 ms, 70 Hz and
  // window 1: 0.04 * 70 = 2.8, rounded up to 3, plus 0, plus 3, is a delay of 6 frames. Window 4
  // gives 9, since a key may wait 3 more frames for its message.
  const double oneWay = roundTrip.count() / 2000.0;
  const double frames = std::ceil(oneWay * hz) + (window - 1) + 3;
  return static_cast<std::uint8_t>(std::clamp(frames, 3.0, static_cast<double>(kMaxDelay)));
}

JoinResult Join(Network& network, const Address& address, const Hello& hello,
                std::chrono::milliseconds most) {
  JoinResult result;
  result.link = Connect(network, address.host, address.port, most, &result.error);
  if (!result.link) return result;
  auto& link = *result.link;
  link.Send(Encode(hello));
  // Counted from here, so `most` applies once to connecting and again to the answer.
  const auto until = Clock::now() + most;
  while (Clock::now() < until) {
    network.Pump(50ms);
    std::vector<std::uint8_t> bytes;
    while (link.Receive(bytes)) {
      std::string error;
      const auto message = Decode(bytes, &error);
      if (!message) {
        result.error = "the host's answer could not be read (" + error + ")";
      } else if (const auto* ping = std::get_if<Ping>(&*message)) {
        // The host may measure the round trip before it sends Start; without these answers the
        // measurement fails. They do not extend the deadline.
        link.Send(Encode(Pong{ping->stamp}));
        continue;
      } else if (const auto* refuse = std::get_if<net::Refuse>(&*message)) {
        result.error = "the host refused: " + RefuseText(*refuse);
      } else if (const auto* start = std::get_if<Start>(&*message)) {
        if (start->role == hello.role) {
          result.start = *start;
          // Returns at once, leaving whatever follows the Start in the link for its next reader.
          return result;
        }
        result.error = "the host answered for another role";
      } else {
        continue;
      }
      // The failures above meet here: the error is set and the link is given up. A result
      // therefore holds a link only together with a Start.
      result.link.reset();
      return result;
    }
    // Tested after the messages are read, so a refusal followed by a close is reported as the
    // refusal.
    if (!link.Open()) {
      result.error = "the host closed the connection (" + link.Error() + ")";
      result.link.reset();
      return result;
    }
  }
  result.error = "the host did not answer in time";
  result.link.reset();
  return result;
}

// ---- lockstep ---------------------------------------------------------------

NetDisplay::NetDisplay(std::unique_ptr<platform::Display> inner, Network& network,
                       std::unique_ptr<Link> link, Lobby* lobby, Setup setup)
    : inner_(std::move(inner)),
      network_(network),
      link_(std::move(link)),
      lobby_(lobby),
      setup_(std::move(setup)) {
  // Before the delay has passed nobody can have pressed anything.
  if (setup_.side != Side::Watcher) remoteThrough_ = setup_.delay - 1;
  // The window is a divisor in the frame tests below, so it must not be 0, and above kMaxWindow a
  // message could hold more frames than Decode accepts.
  setup_.window = std::clamp(setup_.window, 1, static_cast<int>(kMaxWindow));
  if (setup_.scriptFile) {
    std::string error;
    // A script that does not open counts as ended, and the session goes on without it.
    scriptEnded_ = !script_.Open(*setup_.scriptFile, &error);
    if (scriptEnded_) std::cerr << "zantil: " << error << "\n";
  }
}

NetDisplay::~NetDisplay() { Finish(ByeReason::Quit); }

void NetDisplay::Broadcast(const Message& message) {
  const auto bytes = Encode(message);
  if (link_ && link_->Open()) link_->Send(bytes);
  for (auto& watcher : watchers_) watcher.link->Send(bytes);
}

// Sends what is still held, then one Bye, then closes the links. byeSent_ keeps a second Bye back,
// also when the partner ended the session out of step. A second call finds no link and no watchers
// left and sends nothing.
void NetDisplay::Finish(ByeReason reason) {
  // What this side stamped still goes out: the partner may need it to reach
  // the last frame.
  if (!byeSent_ && link_ && link_->Open()) SendOwn();
  if (!byeSent_) SendToWatchers();
  if (!byeSent_) {
    byeSent_ = true;
    Broadcast(Bye{reason, frame_});
  }
  ended_ = true;
  if (link_) {
    link_->Close(network_, 500ms);
    // Copied after Close, so that its last bytes count, and before the reset, since GetStats can't
    // ask the link afterwards.
    stats_.bytesSent = link_->BytesSent();
    stats_.bytesReceived = link_->BytesReceived();
    link_.reset();
  }
  for (auto& watcher : watchers_) watcher.link->Close(network_, 200ms);
  watchers_.clear();
}

NetDisplay::Stats NetDisplay::GetStats() const {
  Stats stats = stats_;
  if (link_) {
    stats.bytesSent = link_->BytesSent();
    stats.bytesReceived = link_->BytesReceived();
  }
  stats.seconds = std::chrono::duration<double>(Clock::now() - started_).count();
  return stats;
}

void NetDisplay::Pump(std::chrono::milliseconds most) {
  network_.Pump(most);
  if (link_) {
    std::vector<std::uint8_t> bytes;
    // gone_ is tested each time because Handle may set it; what follows a fatal message stays
    // unread.
    while (!gone_ && link_->Receive(bytes)) {
      std::string error;
      const auto message = Decode(bytes, &error);
      if (!message) {
        PartnerGone("the other side sent a message that could not be read (" + error + ")");
        break;
      }
      Handle(*message);
    }
    // A close is expected once the partner has said Ended, so it is no loss while the keys for
    // this frame are here. If a later frame lacks its keys, the same test reports it.
    if (!gone_ && !link_->Open() && !(partnerEnded_ && HaveKeys(frame_)))
      PartnerGone("the connection was lost (" + link_->Error() + ")");
  }
  // Polled during play as well, so watchers can join a running game.
  if (lobby_) {
    lobby_->Poll();
    for (const auto& note : lobby_->TakeNotes()) std::cerr << "zantil: " << note << "\n";
    AdmitWatchers();
  }
  // What watchers send is read and thrown away; a closed one is removed.
  std::erase_if(watchers_, [](const Watcher& w) {
    std::vector<std::uint8_t> ignored;
    while (w.link->Receive(ignored)) {
    }
    return !w.link->Open();
  });
}

void NetDisplay::AdmitWatchers() {
  while (auto client = lobby_->TakeWatcher()) {
    // With no Start to give, or after the end, the client is dropped.
    if (!setup_.watcherStart || ended_) continue;
    Watcher watcher{std::move(client->link)};
    watcher.link->Send(Encode(*setup_.watcherStart));
    // Every frame the others were sent, in messages of a few frames; the
    // frames not yet sent go to everyone together.
    Keys past;
    for (const auto& at : history_) {
      // history_ is in frame order. Entries after watchersThrough_ also wait in toWatchers_, so
      // sending them here would make the next message repeat frames, which a watcher refuses.
      if (at.frame > watchersThrough_) break;
      // Flushed when one more entry is due, not as soon as it is full, so the closing message
      // below ends at a later frame than this one. Ten entries and watchersThrough_ = 200 make one
      // message of 8, ending at its last entry, and one of 2, ending at 200.
      if (past.at.size() == kMaxFramesPerMessage) {
        past.frame = past.at.back().frame;
        watcher.link->Send(Encode(past));
        past.at.clear();
      }
      past.at.push_back(at);
    }
    // Negative means that nothing has gone to watchers yet; then the Start is enough.
    if (watchersThrough_ >= 0) {
      past.frame = static_cast<Frame>(watchersThrough_);
      watcher.link->Send(Encode(past));
    }
    watchers_.push_back(std::move(watcher));
  }
}

void NetDisplay::Handle(const Message& message) {
  if (const auto* keys = std::get_if<Keys>(&message)) {
    const bool watcher = setup_.side == Side::Watcher;
    // The message must reach beyond what is known, and so must each of its entries. Decode allows
    // 32 keys in a frame for the merged stream, so the limit of 16 for one player is tested here.
    bool inOrder = keys->frame > remoteThrough_;
    for (const auto& at : keys->at)
      inOrder = inOrder && at.frame > remoteThrough_ && (watcher || at.keys.size() <= kMaxKeysPerSide);
    if (!inOrder) {
      PartnerGone("the other side sent frames out of order");
      return;
    }
    for (const auto& at : keys->at) remote_[at.frame] = at.keys;
    // Moves on even when no frame had keys; this is what lets the waiting side continue.
    remoteThrough_ = keys->frame;
    if (keys->hash && !watcher) {
      remoteHashes_[keys->hash->frame] = keys->hash->hash;
      CheckHashes();
    }
  } else if (const auto* bye = std::get_if<Bye>(&message)) {
    if (bye->reason == ByeReason::OutOfStep) {
      outOfStep_ = bye->frame;
      // The partner has already ended the session, so no Bye goes back; TakeInput raises the
      // error.
      byeSent_ = true;
    } else if (bye->reason == ByeReason::Ended) {
      // Not treated as gone: this side may still be some frames behind and plays on with the keys
      // it has.
      partnerEnded_ = true;
    } else {
      PartnerGone(setup_.side == Side::Watcher && bye->reason != ByeReason::Lost
                      ? "the game ended"
                      : ByeText(*bye));
    }
  } else if (const auto* ping = std::get_if<Ping>(&message)) {
    if (link_) link_->Send(Encode(Pong{ping->stamp}));
  }
}

// Called when either side's hash arrives, so whichever comes second completes the pair. A compared
// pair is removed from both maps, and a hash without its counterpart stays for a later call.
void NetDisplay::CheckHashes() {
  for (auto own = ownHashes_.begin(); own != ownHashes_.end();) {
    const auto other = remoteHashes_.find(own->first);
    if (other == remoteHashes_.end()) {
      ++own;
      continue;
    }
    if (other->second != own->second && !outOfStep_) {
      outOfStep_ = own->first;
      if (link_ && !byeSent_) link_->Send(Encode(Bye{ByeReason::OutOfStep, own->first}));
      byeSent_ = true;
    }
    remoteHashes_.erase(other);
    own = ownHashes_.erase(own);
  }
}

void NetDisplay::PartnerGone(const std::string& why) {
  // The first reason is kept. After the end of the session none is recorded, as a closing link is
  // normal then.
  if (gone_) return;
  gone_ = true;
  if (!ended_) endMessage_ = why;
}

void NetDisplay::ShowNetStatus(const std::string& status) {
  netStatus_ = status;
  SetStatus(gameStatus_);
}

void NetDisplay::SetStatus(std::string_view status) {
  // Both parts are stored, so either can change alone and the line is rebuilt, with " - " between
  // them when both have text.
  gameStatus_ = status;
  std::string line = netStatus_;
  if (!gameStatus_.empty()) line += (line.empty() ? "" : " - ") + gameStatus_;
  inner_->SetStatus(line);
}

void NetDisplay::SetBoundKeys(platform::BoundKeys keys) {
  // A gamepad plays this side's piece: BLUE's on the host, RED's on the
  // guest; a watcher's plays nothing.
  const Side side = setup_.side;
  inner_->SetBoundKeys([keys = std::move(keys), side](int player, int action) -> KeyString {
    if (player != 1 || side == Side::Watcher) return {};
    // The display asks for its first player, and the guest is given the keys of player 2.
    return keys(side == Side::Host ? 1 : 2, action);
  });
}

double NetDisplay::SecondsSinceMidnight(std::uint64_t frame) {
  // Worked out from the shared starting clock and the frame, not from the machine's own time, so
  // both sides get the same value. With clock 86390 and 70 Hz, frame 1400 is 20 seconds on and
  // wraps to 10.
  return std::fmod(setup_.clock + static_cast<double>(frame) / setup_.hz, 86400.0);
}

void NetDisplay::Present(const platform::Picture& picture) {
  // Kept for the key script's dumps and screenshots, so the picture must stay alive until the
  // following TakeInput has used it.
  picture_ = &picture;
  inner_->Present(picture);
}

std::uint64_t NetDisplay::WaitForNextFrame(std::uint64_t frame) {
  // A watcher far behind the game runs through the missed frames at once.
  const bool catchingUp =
      setup_.side == Side::Watcher && remoteThrough_ > static_cast<std::int64_t>(frame) + 10;
  // The display has its own frame count because it is not asked while a watcher catches up. At
  // frame 100, keys through 111 mean catching up; through 110 they do not.
  if (!catchingUp) innerFrame_ = inner_->WaitForNextFrame(innerFrame_);
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / setup_.hz));
  if (setup_.pace && !catchingUp) {
    const auto now = Clock::now();
    // Set anew on the first frame and when more than two periods late; otherwise a long pause
    // would be followed by a rush of frames without any sleep.
    if (due_ == Clock::time_point{} || now > due_ + 2 * period) due_ = now;
    due_ += period;
    // One wake a frame, as a local game has: what arrived meanwhile is
    // taken when the frame begins.
    std::this_thread::sleep_until(due_);
  }
  frame_ = static_cast<Frame>(frame + 1);
  // The frame begins once the other side's keys for it are here. A side
  // that had to wait starts its next frame half a frame later than due, so
  // that it settles where the keys come in time (a display that paces
  // itself moves by whole frames instead, as it skips the late ones).
  if (WaitForKeys(frame_) && setup_.pace) due_ = Clock::now() + period / 2;
  return frame + 1;
}

bool NetDisplay::HaveKeys(Frame frame) const { return remoteThrough_ >= frame; }

bool NetDisplay::WaitForKeys(Frame frame) {
  // The network is looked at when this side sends, or when it has no keys
  // for the frame: once a window while all goes well.
  if (frame % static_cast<Frame>(setup_.window) == 0 || !HaveKeys(frame))
    Pump(std::chrono::milliseconds(0));
  // False means that no waiting was needed, and the caller then leaves its timing alone.
  if (ended_ || gone_ || HaveKeys(frame)) return false;
  const auto began = Clock::now();
  bool shown = false;
  ++stats_.stalledFrames;
  // Each of these conditions can change inside Pump or through the input below. TakeInput sorts
  // out afterwards which one ended the wait.
  while (!HaveKeys(frame) && !gone_ && !outOfStep_ && !localQuit_) {
    Pump(5ms);
    // The real display goes on: its keys wait for the next frame, a close
    // ends the session.
    std::vector<KeyString> keys;
    bool quit = false;
    inner_->TakeInput(keys, quit);
    for (auto& key : keys) unsent_.push_back(std::move(key));
    // Remembered in a member, as the quit belongs to the TakeInput that follows this wait.
    if (quit) localQuit_ = true;
    const auto waited = Clock::now() - began;
    // Shown after a while and once per stall, so short waits do not make the status flicker.
    if (!shown && waited > setup_.statusAfter) {
      ShowNetStatus(setup_.side == Side::Watcher ? "waiting for the game"
                                                 : "waiting for the other player");
      shown = true;
    }
    // Measured from the last bytes received, not from the start of this wait, so a partner that
    // still sends something is not given up.
    if (link_ && Clock::now() - link_->LastReceived() > setup_.lostAfter)
      PartnerGone("nothing came from the other side for " +
                  std::to_string(setup_.lostAfter.count() / 1000) + " seconds");
  }
  if (shown) ShowNetStatus("");
  stats_.longestStall = std::max(stats_.longestStall,
                                 std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - began));
  return true;
}

void NetDisplay::TakeLocal(bool& quit) {
  std::vector<KeyString> keys;
  inner_->TakeInput(keys, quit);
  // Typed keys go ahead of scripted ones, into the same queue.
  for (auto& key : keys) unsent_.push_back(std::move(key));
  // The key script's lines for this frame.
  for (;;) {
    // More than one script line may belong to this frame. A held line is run and released below,
    // and only then can the next one be fetched.
    if (!platform::HoldNextLine(script_, scriptLine_, scriptEnded_, frame_)) break;
    for (const auto& item : scriptLine_->items) {
      std::string error;
      switch (item.kind) {
        case platform::ScriptItem::Kind::Key:
          unsent_.push_back(item.key);
          break;
        case platform::ScriptItem::Kind::Dump:
          // Before the first Present there is no picture, and the item is passed over.
          if (picture_ && !platform::Platform::WriteDump(*picture_, item.file, &error))
            std::cerr << "zantil: " << error << "\n";
          break;
        case platform::ScriptItem::Kind::Shot:
          if (picture_ && !platform::Platform::WriteScreenshot(*picture_, item.file, &error))
            std::cerr << "zantil: " << error << "\n";
          break;
        case platform::ScriptItem::Kind::Quit:
          quit = true;
          break;
      }
    }
    scriptLine_.reset();
  }
}

void NetDisplay::SendOwn() {
  // A message that reaches no further than the last would be refused by the partner as out of
  // order, so nothing is sent until a new frame has been stamped.
  if (!link_ || stampedThrough_ <= sentThrough_) return;
  outgoing_.frame = static_cast<Frame>(stampedThrough_);
  link_->Send(Encode(outgoing_));
  sentThrough_ = stampedThrough_;
  outgoing_ = {};
}

void NetDisplay::SendToWatchers() {
  if (mergedThrough_ <= watchersThrough_) return;
  toWatchers_.frame = static_cast<Frame>(mergedThrough_);
  if (!watchers_.empty()) {
    const auto bytes = Encode(toWatchers_);
    for (auto& watcher : watchers_) watcher.link->Send(bytes);
  }
  // Moves on even when nobody watches. A later watcher gets those frames from history_, and
  // toWatchers_ does not grow.
  watchersThrough_ = mergedThrough_;
  toWatchers_.at.clear();
}

void NetDisplay::StampOwn() {
  std::vector<KeyString> own;
  std::size_t used = 0;
  // The limit counts keys that pass the filter; those it empties are used up without counting. Of
  // 20 keys that pass, 16 go with this frame and 4 stay in unsent_ for the next.
  for (; used < unsent_.size() && own.size() < kMaxKeysPerSide; ++used) {
    KeyString key =
        filter_ ? filter_(unsent_[used], screenKeys_ == platform::ScreenKeys::Play) : unsent_[used];
    if (!key.empty()) own.push_back(std::move(key));
  }
  unsent_.erase(unsent_.begin(), unsent_.begin() + static_cast<std::ptrdiff_t>(used));
  // At frame 100 with a delay of 6 the keys take effect at 106. They are kept in local_ too, so
  // this side waits for its own keys just as long.
  const Frame at = frame_ + static_cast<Frame>(setup_.delay);
  if (!own.empty()) {
    local_[at] = own;
    outgoing_.at.push_back({at, std::move(own)});
  }
  // Set without keys too, since the partner needs to know that the frame is complete.
  stampedThrough_ = at;
  // Runs before DeliverFrame, so the hash covers the state ahead of this frame's keys, at the same
  // point on both sides. hashEvery must not be 0 when a hash function is set.
  if (hash_ && frame_ > 0 && frame_ % static_cast<Frame>(setup_.hashEvery) == 0) {
    const auto hash = hash_();
    ownHashes_[frame_] = hash;
    outgoing_.hash = Hash{frame_, hash};
    CheckHashes();
  }
  // With window 4 the messages leave at frames 0, 4, 8; the one at 8 covers the keys stamped at
  // frames 5 to 8.
  if (frame_ % static_cast<Frame>(setup_.window) == 0) SendOwn();
}

void NetDisplay::DeliverFrame(std::vector<KeyString>& keys) {
  const auto take = [&](std::map<Frame, std::vector<KeyString>>& from) {
    const auto found = from.find(frame_);
    if (found == from.end()) return;
    for (auto& key : found->second) keys.push_back(std::move(key));
    from.erase(found);
  };
  const std::size_t before = keys.size();
  // The host's keys come first on both sides, so the guest takes the remote ones first. The other
  // way round, the two games would see different orders and drift apart.
  if (setup_.side == Side::Guest) {
    take(remote_);
    take(local_);
  } else {
    take(local_);
    take(remote_);
  }
  if (setup_.side != Side::Host) return;
  if (keys.size() > before) {
    // Cut from `before` on, as the caller's list may have held keys already. One copy stays in
    // history_ for watchers who join later, the other waits for the next message.
    Keys::At merged{frame_, std::vector<KeyString>(keys.begin() + static_cast<std::ptrdiff_t>(before), keys.end())};
    history_.push_back(merged);
    toWatchers_.at.push_back(std::move(merged));
  }
  mergedThrough_ = frame_;
  if (frame_ % static_cast<Frame>(setup_.window) == 0) SendToWatchers();
}

void NetDisplay::TakeInput(std::vector<KeyString>& keys, bool& quit) {
  // The frame's wait looked at the network already; only frame 0 (no wait
  // comes before it) or a frame still short of keys waits here.
  if (!HaveKeys(frame_)) WaitForKeys(frame_);
  bool localQuit = false;
  TakeLocal(localQuit);
  localQuit = localQuit || localQuit_;
  // Tested ahead of the other endings, so a mismatch is raised as an error even if the player
  // quits in the same frame.
  if (outOfStep_) {
    ended_ = true;
    throw platform::PlatformError{"zantil: out of step at frame " + std::to_string(*outOfStep_)};
  }
  // After the end no more keys are delivered; just this side's own quit is passed on.
  if (ended_) {
    quit = quit || localQuit;
    return;
  }
  if (localQuit || gone_) {
    // A partner that is gone gets no farewell. Setting byeSent_ here also keeps Finish from
    // sending a second one with another reason.
    if (!gone_ && !byeSent_) {
      byeSent_ = true;
      Broadcast(Bye{ByeReason::Closed, frame_});
    }
    ended_ = true;
    quit = true;
    return;
  }

  // A watcher's keys go nowhere, but they are collected like a player's and would pile up.
  if (setup_.side == Side::Watcher)
    unsent_.clear();
  else
    StampOwn();
  DeliverFrame(keys);
  ++stats_.frames;
}

}  // namespace zantil::net
