// Network play: the session protocol's decoder, the lobby that lets only
// the right clients in, and the input delay rule. Everything talks to
// 127.0.0.1 only and gives up within seconds.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <thread>

#include "hosts/net/link.h"
#include "hosts/net/protocol.h"
#include "hosts/headless/headless.h"
#include "hosts/net/session.h"

namespace zantil::net {
namespace {

using namespace std::chrono_literals;

TEST(NetProtocol, EveryMessageReadsBackAsWritten) {
  Start start;
  start.seed = 0x123456789ULL;
  start.date = "12-18-2026";
  start.hz = 70.086;
  start.clock = 45296.5;
  start.think = "0.25";
  start.delay = 6;
  start.frames = 40000;
  start.keyFile = std::vector<std::uint8_t>(30, 0x20);
  start.scoreFile = std::vector<std::uint8_t>(294, 0x41);
  const Message messages[] = {
      Hello{kProtocolVersion, "1.2.0", Role::Watcher, 500, "KXRT"},
      start,
      Refuse{RefuseReason::TryLater, kProtocolVersion, "1.2.0"},
      Keys{77, {{75, {"a"}}, {77, {std::string("\0K", 2), "\r"}}}, Hash{64, 0xfeedfacecafebeefULL}},
      Keys{0, {}, {}},
      Bye{ByeReason::OutOfStep, 1234},
      Ping{99},
      Pong{99},
  };
  for (const auto& message : messages) {
    const auto bytes = Encode(message);
    EXPECT_LE(bytes.size(), kMaxMessageBytes);
    std::string error;
    const auto decoded = Decode(bytes, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(*decoded, message);
  }
}

TEST(NetProtocol, BadBytesAreRefusedWithTheirReason) {
  const auto keys = Encode(Keys{5, {{5, {"a"}}}, {}});
  auto truncated = keys;
  truncated.pop_back();
  auto trailing = keys;
  trailing.push_back(0);
  auto nulKey = keys;
  nulKey[nulKey.size() - 2] = 0;  // a lone zero byte is no key
  auto badFlag = keys;
  badFlag.back() = 2;
  Keys many{1, {{1, std::vector<std::string>(kMaxKeysPerFrame + 1, "x")}}, {}};
  Keys later{4, {{5, {"a"}}}, {}};
  Keys backwards{9, {{6, {"a"}}, {6, {"b"}}}, {}};
  Keys empty{9, {{6, {}}}, {}};
  Keys long_{99, std::vector<Keys::At>(kMaxFramesPerMessage + 1, Keys::At{1, {"a"}}), {}};
  for (std::size_t i = 0; i < long_.at.size(); ++i) long_.at[i].frame = static_cast<std::uint32_t>(i);
  Start start;
  start.date = "12-18-2026";
  start.delay = 0;
  Hello hello{kProtocolVersion, "1.0", Role::Player, 0, "ab1"};
  const struct {
    std::vector<std::uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {{}, "empty"},
      {{0xEE, 1, 2}, "unknown kind"},
      {truncated, "ends too soon"},
      {trailing, "bytes after its end"},
      {nulKey, "a key holds characters"},
      {Encode(many), "too many keys"},
      {badFlag, "hash flag"},
      {Encode(later), "out of order"},
      {Encode(backwards), "out of order"},
      {Encode(empty), "holds no keys"},
      {Encode(long_), "too many frames"},
      {Encode(start), "input delay"},
      {Encode(hello), "join code holds characters"},
      {std::vector<std::uint8_t>(kMaxMessageBytes + 1, 4), "too long"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Decode(c.bytes, &error)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(NetProtocol, AHelloOfAnotherProtocolStillSaysItsNumber) {
  auto bytes = Encode(Hello{});
  bytes[5] = 9;  // the protocol number, after the type and the magic
  bytes.resize(10);  // and whatever that protocol puts after it
  const auto decoded = Decode(bytes, nullptr);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(std::get<Hello>(*decoded).protocol, 9);
}

TEST(NetSession, AddressesAndTheInputDelayRule) {
  const Address defaults{"0.0.0.0", kDefaultPort};
  const struct {
    const char* text;
    const char* host;
    int port;
  } good[] = {{"", "0.0.0.0", 7086},         {"127.0.0.1:99", "127.0.0.1", 99},
              {":1234", "0.0.0.0", 1234},    {"[::1]:5", "::1", 5},
              {"example.org", "example.org", 7086}};
  for (const auto& c : good) {
    Address address;
    std::string error;
    ASSERT_TRUE(ParseAddress(c.text, defaults, address, &error)) << c.text << ": " << error;
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.port, c.port);
  }
  for (const char* bad : {"1.2.3.4:", "1.2.3.4:70000", "::1:5", "[::1", "a b:1", "x:1y"}) {
    Address address;
    EXPECT_FALSE(ParseAddress(bad, defaults, address, nullptr)) << bad;
  }
  // One way at the longest round trip, in frames, the frames a key may
  // wait for its message, and three to spare.
  EXPECT_EQ(InputDelayFor(0ms, 70.086), 3);
  EXPECT_EQ(InputDelayFor(160ms, 70.086), 6 + 3);
  EXPECT_EQ(InputDelayFor(160ms, 70.086, 4), 6 + 3 + 3);
  EXPECT_EQ(InputDelayFor(10000ms, 70.086), kMaxDelay);
}

// A host's lobby on a free loopback port; each client runs in a thread of
// its own with its own network, as another program would.
class Lobbying : public ::testing::Test {
 protected:
  Lobbying() : listener_(network_, "127.0.0.1", 0) {
    Lobby::Settings settings{.code = "KXRT", .version = "1.0"};
    settings.triesBeforeWait = 3;
    settings.wait = 300ms;
    settings.helloWithin = 500ms;
    lobby_ = std::make_unique<Lobby>(network_, listener_, settings);
  }

  // Runs `client` while the lobby answers, for at most five seconds.
  template <typename F>
  void WhileLobbying(F client) {
    std::atomic<bool> done = false;
    std::thread thread([&] {
      client();
      done = true;
    });
    const auto until = Clock::now() + 5s;
    while (!done && Clock::now() < until) {
      network_.Pump(10ms);
      lobby_->Poll();
      for (auto& note : lobby_->TakeNotes()) notes_ += note + "\n";
    }
    thread.join();
  }

  JoinResult JoinWith(const std::string& code, const std::string& version = "1.0",
                      std::uint16_t protocol = kProtocolVersion) {
    JoinResult result;
    WhileLobbying([&] {
      Network network;
      result = Join(network, {"127.0.0.1", listener_.Port()},
                    Hello{protocol, version, Role::Player, 0, code}, 3s);
      if (result.link) result.link->Close(network, 100ms);
      result.link.reset();
    });
    return result;
  }

  // A good client, the partner the host waits for: the lobby hands it over.
  bool PartnerGetsIn() {
    std::optional<Lobby::Client> partner;
    std::atomic<bool> done = false;
    std::thread thread([&] {
      Network network;
      auto link = Connect(network, "127.0.0.1", listener_.Port(), 2s, nullptr);
      if (link) {
        link->Send(Encode(Hello{kProtocolVersion, "1.0", Role::Player, 0, "KXRT"}));
        while (!done) network.Pump(10ms);
      }
    });
    const auto until = Clock::now() + 5s;
    while (!partner && Clock::now() < until) {
      network_.Pump(10ms);
      lobby_->Poll();
      partner = lobby_->TakePlayer();
    }
    done = true;
    thread.join();
    return partner.has_value() && partner->hello.code == "KXRT";
  }

  Network network_;
  Listener listener_;
  std::unique_ptr<Lobby> lobby_;
  std::string notes_;
};

TEST_F(Lobbying, BadClientsAreRefusedAndTheHostKeepsWaiting) {
  ASSERT_TRUE(listener_.Ok()) << listener_.Error();
  // A wrong code and another version, each told why on both sides.
  EXPECT_EQ(JoinWith("ABCD").error, "the host refused: the join code is wrong");
  EXPECT_NE(JoinWith("KXRT", "0.9").error.find("another version (protocol 2, zantil 1.0)"),
            std::string::npos);
  EXPECT_NE(JoinWith("KXRT", "1.0", 7).error.find("another version"), std::string::npos);
  EXPECT_NE(notes_.find("wrong join code"), std::string::npos);
  EXPECT_NE(notes_.find("another version (protocol 2, zantil 0.9)"), std::string::npos);
  EXPECT_NE(notes_.find("another version (protocol 7)"), std::string::npos);

  // Junk in a WebSocket message, a message over the size limit, and bytes
  // that are no WebSocket at all.
  WhileLobbying([&] {
    Network network;
    auto junk = Connect(network, "127.0.0.1", listener_.Port(), 2s, nullptr);
    auto huge = Connect(network, "127.0.0.1", listener_.Port(), 2s, nullptr);
    ASSERT_TRUE(junk && huge);
    junk->Send({0xFF, 0x00, 0x13, 0x37});
    huge->Send(std::vector<std::uint8_t>(kMaxMessageBytes * 8, 1));
    std::vector<std::uint8_t> answer;
    const auto until = Clock::now() + 3s;
    while ((junk->Open() || huge->Open()) && Clock::now() < until) network.Pump(10ms);
    ASSERT_TRUE(junk->Receive(answer));
    EXPECT_EQ(std::get<Refuse>(*Decode(answer, nullptr)).reason, RefuseReason::BadMessage);
    EXPECT_FALSE(huge->Open());

    boost::asio::io_context io;
    boost::asio::ip::tcp::socket raw(io);
    raw.connect({boost::asio::ip::make_address("127.0.0.1"), listener_.Port()});
    boost::asio::write(raw, boost::asio::buffer(std::string("\x16\x03\x01 hello?\r\n\r\n")));
  });
  EXPECT_NE(notes_.find("unreadable message (the message is of an unknown kind)"),
            std::string::npos);
  EXPECT_NE(notes_.find("dropped (the other side sent a message that is too long)"),
            std::string::npos);
  EXPECT_TRUE(PartnerGetsIn());
  // Once a partner plays, another is told the host is busy.
  EXPECT_EQ(JoinWith("KXRT").error, "the host refused: the host already has a partner");
}

TEST_F(Lobbying, WrongCodesMakeTheAddressWait) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(JoinWith("NOPE").error, "the host refused: the join code is wrong");
  // Now even the right code waits.
  EXPECT_NE(JoinWith("KXRT").error.find("try again in a while"), std::string::npos);
  std::this_thread::sleep_for(350ms);
  EXPECT_TRUE(PartnerGetsIn());
}

}  // namespace
}  // namespace zantil::net

namespace zantil::net {
namespace {

// Two lockstep displays in one process, a host and a guest on loopback,
// stepped a frame each in turn (the delay lets neither wait for the other).
class Lockstep : public ::testing::Test {
 public:
  // One frame on one side: its keys for the frame, and whether it was told
  // to quit.
  static std::vector<std::string> Step(NetDisplay& side, std::uint64_t& frame, bool& quit) {
    if (frame > 0) frame = side.WaitForNextFrame(frame - 1);
    std::vector<std::string> keys;
    side.TakeInput(keys, quit);
    ++frame;
    return keys;
  }

 protected:
  Lockstep() : listener_(network_, "127.0.0.1", 0) {
    auto guestLink = Connect(network_, "127.0.0.1", listener_.Port(), 2s, nullptr);
    std::unique_ptr<Link> hostLink;
    const auto until = Clock::now() + 3s;
    while (!hostLink && Clock::now() < until) {
      network_.Pump(10ms);
      hostLink = listener_.Accept();
    }
    NetDisplay::Setup setup;
    setup.delay = 2;
    setup.lostAfter = 1s;
    setup.side = NetDisplay::Side::Host;
    host_ = std::make_unique<NetDisplay>(std::make_unique<platform::HeadlessDisplay>(70.086, 0),
                                         network_, std::move(hostLink), nullptr, setup);
    setup.side = NetDisplay::Side::Guest;
    guest_ = std::make_unique<NetDisplay>(std::make_unique<platform::HeadlessDisplay>(70.086, 0),
                                          network_, std::move(guestLink), nullptr, setup);
  }

  Network network_;
  Listener listener_;
  std::unique_ptr<NetDisplay> host_, guest_;
};

TEST_F(Lockstep, BothSidesGetEveryFramesKeysHostFirst) {
  // One message a frame, and one every third frame with a delay that
  // covers the wait: keys take effect at the same frames either way.
  for (const int window : {1, 3}) {
    SCOPED_TRACE("window " + std::to_string(window));
    const int delay = 2 + window - 1;
    // The sides' own presses, by the frame they are made at.
    std::map<std::uint64_t, std::vector<std::string>> hostPresses = {{1, {"a", "x"}}, {5, {"b"}}},
                                                       guestPresses = {{1, {"c"}}, {3, {"d"}}};
    struct Pressing final : platform::Display {
      std::map<std::uint64_t, std::vector<std::string>>* presses;
      std::uint64_t frame = 0;
      std::uint64_t WaitForNextFrame(std::uint64_t f) override { return frame = f + 1; }
      void Present(const platform::Picture&) override {}
      void TakeInput(std::vector<std::string>& keys, bool&) override {
        for (auto& key : (*presses)[frame]) keys.push_back(key);
        (*presses)[frame].clear();
      }
      double SecondsSinceMidnight(std::uint64_t) override { return 0; }
    };
    // A pair of its own, around displays that press those keys.
    auto hostInner = std::make_unique<Pressing>();
    hostInner->presses = &hostPresses;
    auto guestInner = std::make_unique<Pressing>();
    guestInner->presses = &guestPresses;
    NetDisplay::Setup setup;
    setup.delay = delay;
    setup.window = window;
    setup.lostAfter = 1s;
    auto guestLink = Connect(network_, "127.0.0.1", listener_.Port(), 2s, nullptr);
    std::unique_ptr<Link> hostLink;
    for (auto until = Clock::now() + 3s; !hostLink && Clock::now() < until;) {
      network_.Pump(10ms);
      hostLink = listener_.Accept();
    }
    NetDisplay host(std::move(hostInner), network_, std::move(hostLink), nullptr, setup);
    host.SetKeyFilter([](const std::string& key, bool) { return key == "x" ? "" : key; });
    setup.side = NetDisplay::Side::Guest;
    NetDisplay guest(std::move(guestInner), network_, std::move(guestLink), nullptr, setup);

    std::uint64_t hostFrame = 0, guestFrame = 0;
    bool quit = false;
    std::map<std::uint64_t, std::vector<std::string>> seenByHost, seenByGuest;
    for (std::uint64_t f = 0; f < 12; ++f) {
      seenByHost[f] = Step(host, hostFrame, quit);
      seenByGuest[f] = Step(guest, guestFrame, quit);
    }
    EXPECT_FALSE(quit) << host.EndMessage() << guest.EndMessage();
    EXPECT_EQ(seenByHost, seenByGuest);
    // Pressed at frame f, taken at f + delay; the host's first; "x" filtered out.
    EXPECT_EQ(seenByHost[1 + delay], (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(seenByHost[3 + delay], (std::vector<std::string>{"d"}));
    EXPECT_EQ(seenByHost[5 + delay], (std::vector<std::string>{"b"}));
    EXPECT_EQ(host.SecondsSinceMidnight(701), guest.SecondsSinceMidnight(701));
  }
}

TEST_F(Lockstep, ADifferenceStopsBothSidesWithTheFrame) {
  host_->SetStateHash([] { return 1u; });
  guest_->SetStateHash([] { return 2u; });
  std::uint64_t hostFrame = 0, guestFrame = 0;
  bool quit = false;
  std::string hostError, guestError;
  for (int f = 0; f < 40 && (hostError.empty() || guestError.empty()); ++f) {
    try {
      if (hostError.empty()) Step(*host_, hostFrame, quit);
    } catch (const platform::PlatformError& e) {
      hostError = e.message;
    }
    try {
      if (guestError.empty()) Step(*guest_, guestFrame, quit);
    } catch (const platform::PlatformError& e) {
      guestError = e.message;
    }
  }
  EXPECT_EQ(hostError, "zantil: out of step at frame 8");
  EXPECT_EQ(guestError, "zantil: out of step at frame 8");
}

TEST_F(Lockstep, APartnerWhoLeavesEndsTheSessionWithAMessage) {
  std::uint64_t hostFrame = 0, guestFrame = 0;
  bool quit = false;
  for (int f = 0; f < 5; ++f) {
    Step(*host_, hostFrame, quit);
    Step(*guest_, guestFrame, quit);
  }
  guest_->Finish(ByeReason::Closed);
  for (int f = 0; f < 5 && !quit; ++f) Step(*host_, hostFrame, quit);
  EXPECT_TRUE(quit);
  EXPECT_EQ(host_->EndMessage(), "the other player closed the game");
}

}  // namespace
}  // namespace zantil::net

namespace zantil::net {
namespace {

// The watcher's test runs with one message a frame and with one every
// third frame.
class LockstepWatcher : public ::testing::TestWithParam<int> {};

TEST_P(LockstepWatcher, ALateWatcherCatchesUpWithEveryKey) {
  const int window = GetParam();
  Network network;
  Listener listener(network, "127.0.0.1", 0);
  auto guestLink = Connect(network, "127.0.0.1", listener.Port(), 2s, nullptr);
  std::unique_ptr<Link> hostLink;
  for (auto until = Clock::now() + 3s; !hostLink && Clock::now() < until;) {
    network.Pump(10ms);
    hostLink = listener.Accept();
  }
  ASSERT_TRUE(guestLink && hostLink);
  Lobby lobby(network, listener, Lobby::Settings{.code = "KXRT", .version = "1.0"});
  // The host presses a key every third frame.
  struct Pressing final : platform::Display {
    std::uint64_t frame = 0;
    std::uint64_t WaitForNextFrame(std::uint64_t f) override { return frame = f + 1; }
    void Present(const platform::Picture&) override {}
    void TakeInput(std::vector<std::string>& keys, bool&) override {
      if (frame % 3 == 0) keys.push_back(std::string(1, static_cast<char>('a' + frame % 26)));
    }
    double SecondsSinceMidnight(std::uint64_t) override { return 0; }
  };
  NetDisplay::Setup setup;
  setup.delay = 2 + window - 1;
  setup.window = window;
  setup.lostAfter = 1s;
  Start start;
  start.role = Role::Watcher;
  start.date = "12-18-2026";
  start.delay = static_cast<std::uint8_t>(setup.delay);
  start.window = static_cast<std::uint8_t>(window);
  setup.watcherStart = start;
  NetDisplay host(std::make_unique<Pressing>(), network, std::move(hostLink), &lobby, setup);
  setup.side = NetDisplay::Side::Guest;
  NetDisplay guest(std::make_unique<platform::HeadlessDisplay>(70.086, 0), network,
                   std::move(guestLink), nullptr, setup);

  std::vector<std::vector<std::string>> played;
  std::uint64_t hostFrame = 0, guestFrame = 0, frames = 0;
  bool quit = false;
  const auto play = [&](int n) {
    for (int i = 0; i < n; ++i, ++frames) {
      played.push_back(Lockstep::Step(host, hostFrame, quit));
      Lockstep::Step(guest, guestFrame, quit);
    }
  };
  play(31);
  // A watcher comes in at frame 31, within a window, and is given the game so far.
  auto watcherLink = Connect(network, "127.0.0.1", listener.Port(), 2s, nullptr);
  watcherLink->Send(Encode(Hello{kProtocolVersion, "1.0", Role::Watcher, 0, "KXRT"}));
  std::optional<Start> given;
  while (!given && frames < 200) {
    play(1);
    std::vector<std::uint8_t> bytes;
    if (watcherLink->Receive(bytes)) given = std::get<Start>(*Decode(bytes, nullptr));
  }
  ASSERT_TRUE(given);
  play(10);
  setup.side = NetDisplay::Side::Watcher;
  NetDisplay watcher(std::make_unique<platform::HeadlessDisplay>(70.086, 0), network,
                     std::move(watcherLink), nullptr, setup);
  std::uint64_t watcherFrame = 0;
  // The host has sent the frames through the last window's start.
  for (std::uint64_t f = 0; f + static_cast<std::uint64_t>(window) < frames; ++f)
    EXPECT_EQ(Lockstep::Step(watcher, watcherFrame, quit), played[f]) << "frame " << f;
  EXPECT_FALSE(quit) << watcher.EndMessage();
}

INSTANTIATE_TEST_SUITE_P(Windows, LockstepWatcher, ::testing::Values(1, 3));

}  // namespace
}  // namespace zantil::net
