// The WebSocket links of network play (Boost.Beast on Boost.Asio). One
// Network drives every link of a program from the thread that calls Pump:
// nothing runs behind the game's back, and a wait sleeps in the kernel.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace zantil::net {

using Clock = std::chrono::steady_clock;

class Network {
 public:
  Network();
  ~Network();
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;
  // Runs whatever the links have to do, for at most `most` (returns sooner
  // once something happened and nothing more is ready).
  void Pump(std::chrono::milliseconds most);
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// What a link knows whichever WebSocket carries it; each back end's Impl
// is one, and fills it in.
struct LinkState {
  std::deque<std::vector<std::uint8_t>> inbox;  // messages that came, oldest first
  bool open = true;
  std::string error;  // why it is no longer open
  std::string peer;
  std::uint64_t sent = 0, received = 0;  // payload bytes
  Clock::time_point lastReceived = Clock::now();
};

// One WebSocket: whole binary messages in, in order, and out.
class Link {
 public:
  struct Impl;
  explicit Link(std::shared_ptr<Impl> impl);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // The oldest message that arrived; false when none waits.
  bool Receive(std::vector<std::uint8_t>& message);
  void Send(std::vector<std::uint8_t> message);
  // Open until either side closed it or it failed; then Error says why.
  bool Open() const;
  const std::string& Error() const;
  // The other end's address (without the port).
  const std::string& Peer() const;
  // Payload bytes that went each way, and when the last message came.
  std::uint64_t BytesSent() const;
  std::uint64_t BytesReceived() const;
  Clock::time_point LastReceived() const;
  // True while messages wait to be written.
  bool Sending() const;
  // Sends what waits (for at most `most`), then closes the link politely.
  void Close(Network& network, std::chrono::milliseconds most);

 private:
  std::shared_ptr<Impl> impl_;
  LinkState* state_;  // the Impl's
};

// A listening socket that hands out the links whose WebSocket handshake
// succeeded. A connection that does not complete one in a few seconds is
// dropped.
class Listener {
 public:
  // `address` is an IPv4 or IPv6 literal; port 0 takes a free port. False
  // with the reason when the port cannot be opened.
  Listener(Network& network, const std::string& address, std::uint16_t port);
  ~Listener();
  bool Ok() const;
  const std::string& Error() const;
  std::uint16_t Port() const;
  // The newest link that completed its handshake, or nothing.
  std::unique_ptr<Link> Accept();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// Connects to ADDRESS:PORT and makes the WebSocket handshake, pumping the
// network for at most `most`. Nothing, with the reason, on failure.
std::unique_ptr<Link> Connect(Network& network, const std::string& address, std::uint16_t port,
                              std::chrono::milliseconds most, std::string* error);

}  // namespace zantil::net
