// The links of network play in the browser, on the page's WebSocket (through
// emscripten's WebSocket API). The browser delivers a socket's events only
// while the game has yielded to it, so Pump sleeps (the game runs under
// ASYNCIFY). A page cannot listen: it joins and watches, never hosts.
#include <emscripten.h>
#include <emscripten/websocket.h>

#include <algorithm>
#include <deque>

#include "hosts/net/link.h"
#include "hosts/net/protocol.h"

namespace zantil::net {

// A wait hands the page to the browser, which runs the sockets' callbacks
// meanwhile; a socket's event ends the wait early (from a task of its own,
// once the callback has returned). Listed in ASYNCIFY_IMPORTS.
EM_JS(void, NetSleep, (double ms), {
  Asyncify.handleSleep(function(wakeUp) {
    var timer = 0;
    var done = function() {
      clearTimeout(timer);
      Module.zantilNetWake = null;
      wakeUp();
    };
    timer = setTimeout(done, ms);
    Module.zantilNetWake = done;
  });
});
EM_JS(void, NetWakeSoon, (), {
  var wake = Module.zantilNetWake;
  Module.zantilNetWake = null;
  if (wake) setTimeout(wake, 0);
});

struct Network::Impl {};

Network::Network() : impl_(std::make_unique<Impl>()) {}
Network::~Network() = default;

void Network::Pump(std::chrono::milliseconds most) {
  // What arrived meanwhile was queued by the sockets' callbacks.
  if (most.count() > 0) NetSleep(static_cast<double>(most.count()));
}

struct Link::Impl : LinkState {
  explicit Impl(EMSCRIPTEN_WEBSOCKET_T socket) : socket(socket) {
    emscripten_websocket_set_onopen_callback(socket, this, &Impl::OnOpen);
    emscripten_websocket_set_onmessage_callback(socket, this, &Impl::OnMessage);
    emscripten_websocket_set_onerror_callback(socket, this, &Impl::OnError);
    emscripten_websocket_set_onclose_callback(socket, this, &Impl::OnClose);
  }
  ~Impl() {
    Fail("closed");
    emscripten_websocket_delete(socket);  // its callbacks go with it
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void Fail(const std::string& why) {
    if (!open) return;
    open = false;
    error = why;
    emscripten_websocket_close(socket, 1000, "");
  }

  static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* data) {
    static_cast<Impl*>(data)->connected = true;
    NetWakeSoon();
    return EM_TRUE;
  }
  static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* event, void* data) {
    auto& self = *static_cast<Impl*>(data);
    if (!self.open) return EM_TRUE;
    if (event->isText) {
      self.Fail("the other side sent text, not a message of the game");
    } else if (event->numBytes > kMaxMessageBytes) {
      self.Fail("the other side sent a message that is too long");
    } else {
      self.inbox.emplace_back(event->data, event->data + event->numBytes);
      self.received += event->numBytes;
      self.lastReceived = Clock::now();
    }
    NetWakeSoon();
    return EM_TRUE;
  }
  static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void* data) {
    auto& self = *static_cast<Impl*>(data);
    self.failed = true;
    self.Fail(self.connected ? "the connection broke" : "no answer");
    NetWakeSoon();
    return EM_TRUE;
  }
  static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* event, void* data) {
    auto& self = *static_cast<Impl*>(data);
    self.failed = true;
    self.closed = true;
    self.Fail(event->wasClean ? "the other side closed the connection"
                              : "the connection broke (code " + std::to_string(event->code) + ")");
    NetWakeSoon();
    return EM_TRUE;
  }

  std::uint64_t Buffered() const {
    unsigned long long amount = 0;
    emscripten_websocket_get_buffered_amount(socket, &amount);
    return amount;
  }

  EMSCRIPTEN_WEBSOCKET_T socket;
  bool connected = false;  // the handshake succeeded
  bool failed = false;     // an error or a close came
  bool closed = false;     // the close came
};

Link::Link(std::shared_ptr<Impl> impl) : impl_(std::move(impl)), state_(impl_.get()) {}
Link::~Link() = default;

void Link::Send(std::vector<std::uint8_t> message) {
  if (!impl_->open) return;
  impl_->sent += message.size();
  // The browser copies the bytes at once and keeps them until they are out.
  emscripten_websocket_send_binary(impl_->socket, message.data(),
                                   static_cast<std::uint32_t>(message.size()));
}

bool Link::Sending() const { return impl_->open && impl_->Buffered() > 0; }

void Link::Close(Network& network, std::chrono::milliseconds most) {
  const auto until = Clock::now() + most;
  const auto left = [&] {
    return std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  };
  while (Sending() && Clock::now() < until) network.Pump(std::min(left(), std::chrono::milliseconds(10)));
  if (!impl_->open) return;
  impl_->Fail("closed");
  // The close handshake, so that the other side reads a clean close.
  while (!impl_->closed && Clock::now() < until) network.Pump(std::min(left(), std::chrono::milliseconds(10)));
}

// The browser has no listening sockets.
struct Listener::Impl {
  std::string error;
};

Listener::Listener(Network&, const std::string&, std::uint16_t)
    : impl_(std::make_shared<Impl>()) {
  impl_->error = "the page cannot host a game; host it with the program and join it from here";
}
Listener::~Listener() = default;
bool Listener::Ok() const { return false; }
const std::string& Listener::Error() const { return impl_->error; }
std::uint16_t Listener::Port() const { return 0; }
std::unique_ptr<Link> Listener::Accept() { return nullptr; }

std::unique_ptr<Link> Connect(Network& network, const std::string& address, std::uint16_t port,
                              std::chrono::milliseconds most, std::string* error) {
  const std::string where = address + ":" + std::to_string(port);
  const bool v6 = address.find(':') != std::string::npos;
  const std::string url =
      "ws://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/zantil";
  EmscriptenWebSocketCreateAttributes attributes;
  emscripten_websocket_init_create_attributes(&attributes);
  attributes.url = url.c_str();
  attributes.createOnMainThread = EM_TRUE;
  const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
  if (socket <= 0) {
    if (error) *error = "cannot connect to " + where + " (the browser refused the address)";
    return nullptr;
  }
  auto impl = std::make_shared<Link::Impl>(socket);
  impl->peer = address;
  const auto until = Clock::now() + most;
  while (!impl->connected && !impl->failed && Clock::now() < until)
    network.Pump(std::chrono::milliseconds(20));
  if (!impl->connected || !impl->open) {
    // The browser tells a page no more than that (a refused port, a
    // firewall, something else than a zantil host there).
    if (error)
      *error = impl->failed ? "no zantil host at " + where + " (the connection failed)"
                            : "no answer from " + where;
    return nullptr;
  }
  return std::make_unique<Link>(impl);
}

}  // namespace zantil::net
