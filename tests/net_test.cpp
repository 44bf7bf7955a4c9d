// Network play: the session protocol's decoder, the lobby that lets only
// the right clients in, and the input delay rule. Everything talks to
// 127.0.0.1 only and gives up within seconds.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <thread>

#include "hosts/net/link.h"
#include "hosts/net/protocol.h"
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
      Keys{77, {"a", std::string("\0K", 2), "\r"}},
      Keys{0, {}},
      Hash{64, 0xfeedfacecafebeefULL},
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
  const auto keys = Encode(Keys{5, {"a"}});
  auto truncated = keys;
  truncated.pop_back();
  auto trailing = keys;
  trailing.push_back(0);
  auto nulKey = keys;
  nulKey.back() = 0;  // a lone zero byte is no key
  Keys many{1, std::vector<std::string>(kMaxKeysPerFrame + 1, "x")};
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
  // One way at the longest round trip, in frames, and three to spare.
  EXPECT_EQ(InputDelayFor(0ms, 70.086), 3);
  EXPECT_EQ(InputDelayFor(160ms, 70.086), 6 + 3);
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
  EXPECT_NE(JoinWith("KXRT", "0.9").error.find("another version (protocol 1, zantil 1.0)"),
            std::string::npos);
  EXPECT_NE(JoinWith("KXRT", "1.0", 7).error.find("another version"), std::string::npos);
  EXPECT_NE(notes_.find("wrong join code"), std::string::npos);
  EXPECT_NE(notes_.find("another version (protocol 1, zantil 0.9)"), std::string::npos);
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
