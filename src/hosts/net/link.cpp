/*
 * Carries whole binary messages over WebSockets with asynchronous operations whose handlers run
 * only inside Network::Pump, so the state needs no locks as long as one thread pumps. An open link
 * keeps one read pending to fill its inbox, while Send queues messages that are written one at a
 * time. Listener and Connect both yield a Link only after its handshake has succeeded. Pending
 * handlers hold a shared_ptr to the Impl they work on, so an Impl can outlive its Link or
 * Listener, but the Network must outlive them all.
 */
#include "hosts/net/link.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>

#include "hosts/net/protocol.h"

namespace zantil::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {
constexpr auto kHandshakeTimeout = std::chrono::seconds(5);
// Connections still in their handshake; more are turned away at once.
constexpr std::size_t kMostPending = 8;
}  // namespace

struct Network::Impl {
  asio::io_context io;
};

Network::Network() : impl_(std::make_unique<Impl>()) {}
Network::~Network() = default;

// An io_context that runs out of work stops and then runs nothing until restarted, hence the
// restarts. The limit of 256 turns keeps a peer that never falls silent from holding the caller
// here. The wait happens only if nothing was ready, and ends after one handler.
void Network::Pump(std::chrono::milliseconds most) {
  auto& io = impl_->io;
  if (io.stopped()) io.restart();
  // Whatever is ready now, then wait for the next event. A message that
  // went out lets the next one go, and one that came in may answer: the
  // network is polled until nothing more is ready, so that a backlog (a
  // late watcher's history) goes in one pump, not one message a frame.
  const auto pollAll = [&io] {
    std::size_t ran = 0;
    for (int turn = 0; turn < 256; ++turn) {
      if (io.stopped()) io.restart();
      const std::size_t now = io.poll();
      if (now == 0) break;
      ran += now;
    }
    return ran;
  };
  if (pollAll() == 0 && most.count() > 0) {
    io.run_one_for(most);
    pollAll();
  }
}

struct Link::Impl : LinkState, std::enable_shared_from_this<Link::Impl> {
  explicit Impl(tcp::socket socket) : ws(std::move(socket)) { Setup(); }
  explicit Impl(asio::io_context& io) : ws(io) { Setup(); }

  // An accepted socket is already open and gets its TCP option here; the one made for Connect is
  // not, so Connect calls NoDelay once TCP is up.
  void Setup() {
    ws.binary(true);
    // A few bytes a frame, each wanted at once: no waiting to gather more.
    if (beast::get_lowest_layer(ws).socket().is_open()) NoDelay();
    ws.read_message_max(kMaxMessageBytes);
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = kHandshakeTimeout;
    timeout.idle_timeout = websocket::stream_base::none();
    timeout.keep_alive_pings = false;
    ws.set_option(timeout);
  }

  void NoDelay() {
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
  }

  // Only the first reason is kept. Closing the socket makes pending operations finish with an
  // error, and their handlers' own calls to Fail then change nothing.
  void Fail(const std::string& why) {
    if (!open) return;
    open = false;
    error = why;
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().close(ignored);
  }

  void StartReading() {
    ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        if (ec == websocket::error::closed)
          self->Fail("the other side closed the connection");
        else if (ec == websocket::error::message_too_big)
          self->Fail("the other side sent a message that is too long");
        else
          self->Fail("the connection broke (" + ec.message() + ")");
        return;
      }
      const auto data = self->buffer.cdata();
      const auto* begin = static_cast<const std::uint8_t*>(data.data());
      self->inbox.emplace_back(begin, begin + data.size());
      self->received += data.size();
      self->lastReceived = Clock::now();
      // Without this the next message would be appended to this one. The next read starts only
      // afterwards, as a stream allows one at a time.
      self->buffer.consume(self->buffer.size());
      self->StartReading();
    });
  }

  // The front message stays queued while it is being written, so a size of 1 means no write was
  // under way; otherwise the running write's handler carries on with the queue. The sent count
  // rises on queueing, and a closed link drops the message.
  void Send(std::vector<std::uint8_t> message) {
    if (!open) return;
    sent += message.size();
    outbox.push_back(std::move(message));
    if (outbox.size() == 1) WriteNext();
  }

  void WriteNext() {
    ws.async_write(asio::buffer(outbox.front()),
                   [self = shared_from_this()](beast::error_code ec, std::size_t) {
                     if (ec) {
                       self->outbox.clear();
                       self->Fail("the connection broke (" + ec.message() + ")");
                       return;
                     }
                     self->outbox.pop_front();
                     if (!self->outbox.empty() && self->open) self->WriteNext();
                   });
  }

  websocket::stream<beast::tcp_stream> ws;
  beast::flat_buffer buffer;
  std::deque<std::vector<std::uint8_t>> outbox;
};

Link::Link(std::shared_ptr<Impl> impl) : impl_(std::move(impl)), state_(impl_.get()) {}

// Clearing open first means the cancelled handlers record no error. Messages still queued are
// lost, so call Close beforehand to get them out.
Link::~Link() {
  beast::error_code ignored;
  impl_->open = false;
  beast::get_lowest_layer(impl_->ws).socket().close(ignored);
}

void Link::Send(std::vector<std::uint8_t> message) { impl_->Send(std::move(message)); }
bool Link::Sending() const { return impl_->open && !impl_->outbox.empty(); }

// One deadline covers both stages: with 100 ms, 80 spent on the queue leave 20 for the close
// handshake. After that, Fail closes the socket, which cancels a handshake still under way.
void Link::Close(Network& network, std::chrono::milliseconds most) {
  const auto until = Clock::now() + most;
  while (Sending() && Clock::now() < until)
    network.Pump(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()));
  if (!impl_->open) return;
  bool done = false;
  impl_->ws.async_close(websocket::close_code::normal,
                        [&done, self = impl_](beast::error_code) { done = true; });
  while (!done && Clock::now() < until)
    network.Pump(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()));
  impl_->Fail("closed");
  // The handler must not outlive `done`: run it (it was cancelled) now.
  while (!done) network.Pump(std::chrono::milliseconds(10));
}

struct Listener::Impl : std::enable_shared_from_this<Listener::Impl> {
  explicit Impl(asio::io_context& io) : acceptor(io) {}

  // Each accept starts the next, so the chain lasts until the acceptor closes; a single failed
  // accept does not end it.
  void AcceptNext() {
    acceptor.async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !self->acceptor.is_open()) return;
      if (!ec) self->Handshake(std::move(socket));
      self->AcceptNext();
    });
  }

  // The pending count falls on success and failure alike, so the handshake timeout frees the slot
  // of a client that says nothing. Reading starts before Accept hands the link out, and early
  // messages wait in its inbox.
  void Handshake(tcp::socket socket) {
    if (pending >= kMostPending) return;  // the socket closes here
    beast::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    auto link = std::make_shared<Link::Impl>(std::move(socket));
    link->peer = ec ? std::string("?") : endpoint.address().to_string();
    ++pending;
    link->ws.async_accept([self = shared_from_this(), link](beast::error_code ec) {
      --self->pending;
      if (ec) return;  // not a WebSocket client: dropped
      link->StartReading();
      self->ready.push_back(link);
    });
  }

  tcp::acceptor acceptor;
  std::deque<std::shared_ptr<Link::Impl>> ready;
  std::size_t pending = 0;
  std::string error;
  std::uint16_t port = 0;
};

// Each step runs only if those before it worked, so ec holds the first failure. The reuse_address
// option has to be set before bind to count, and local_endpoint gives the real port when port 0
// was asked for.
Listener::Listener(Network& network, const std::string& address, std::uint16_t port)
    : impl_(std::make_shared<Impl>(network.impl().io)) {
  beast::error_code ec;
  const auto ip = asio::ip::make_address(address, ec);
  if (ec) {
    impl_->error = "\"" + address + "\" is not an IP address";
    return;
  }
  const tcp::endpoint endpoint(ip, port);
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    impl_->error = "cannot listen on " + address + ":" + std::to_string(port) + " (" +
                   ec.message() + ")";
    acceptor.close(ec);
    return;
  }
  impl_->port = acceptor.local_endpoint(ec).port();
  impl_->AcceptNext();
}

Listener::~Listener() {
  beast::error_code ignored;
  impl_->acceptor.close(ignored);
}

bool Listener::Ok() const { return impl_->error.empty(); }
const std::string& Listener::Error() const { return impl_->error; }
std::uint16_t Listener::Port() const { return impl_->port; }

// Links come out in the order their handshakes finished.
std::unique_ptr<Link> Listener::Accept() {
  if (impl_->ready.empty()) return nullptr;
  auto link = std::make_unique<Link>(std::move(impl_->ready.front()));
  impl_->ready.pop_front();
  return link;
}

std::unique_ptr<Link> Connect(Network& network, const std::string& address, std::uint16_t port,
                              std::chrono::milliseconds most, std::string* error) {
  auto& io = network.impl().io;
  beast::error_code ec;
  const auto ip = asio::ip::make_address(address, ec);
  std::vector<tcp::endpoint> endpoints;
  if (!ec) {
    endpoints.emplace_back(ip, port);
  } else {
    // A host name: looked up once, here.
    tcp::resolver resolver(io);
    // This lookup blocks and comes before the deadlines are set, so its time is not part of the
    // caller's limit.
    const auto found = resolver.resolve(address, std::to_string(port), ec);
    if (ec) {
      if (error) *error = "cannot find " + address + " (" + ec.message() + ")";
      return nullptr;
    }
    for (const auto& entry : found) endpoints.push_back(entry.endpoint());
  }
  auto impl = std::make_shared<Link::Impl>(io);
  impl->peer = address;
  bool done = false;
  std::string failure;
  beast::get_lowest_layer(impl->ws).expires_after(most);
  // The handlers write to locals by reference, so Connect must not return before done is set;
  // every path through them ends by setting it. The endpoints are tried in turn until one
  // connects.
  beast::get_lowest_layer(impl->ws).async_connect(
      endpoints, [&, impl](beast::error_code ec, const tcp::endpoint&) {
        if (ec) {
          failure = "cannot connect to " + address + ":" + std::to_string(port) + " (" +
                    ec.message() + ")";
          done = true;
          return;
        }
        // The WebSocket stream has its own timeouts; left running, the TCP timer would cut off a
        // working link.
        beast::get_lowest_layer(impl->ws).expires_never();
        impl->NoDelay();
        impl->ws.async_handshake(address + ":" + std::to_string(port), "/zantil",
                                 [&, impl](beast::error_code ec) {
                                   if (ec)
                                     failure = "no zantil host at " + address + ":" +
                                               std::to_string(port) + " (" + ec.message() + ")";
                                   done = true;
                                 });
      });
  const auto until = Clock::now() + most + kHandshakeTimeout;
  while (!done && Clock::now() < until) network.Pump(std::chrono::milliseconds(50));
  if (!done) {
    // Closing the socket cancels whatever is pending, so the handlers still run and set done; the
    // text they leave in failure is then replaced.
    impl->Fail("timed out");
    while (!done) network.Pump(std::chrono::milliseconds(10));
    failure = "no answer from " + address + ":" + std::to_string(port);
  }
  if (!failure.empty()) {
    if (error) *error = failure;
    impl->Fail(failure);
    return nullptr;
  }
  impl->StartReading();
  return std::make_unique<Link>(impl);
}

}  // namespace zantil::net
