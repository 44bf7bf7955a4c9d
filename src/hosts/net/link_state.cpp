// The parts of a link that do not depend on what carries it.
#include "hosts/net/link.h"

namespace zantil::net {

bool Link::Receive(std::vector<std::uint8_t>& message) {
  if (state_->inbox.empty()) return false;
  message = std::move(state_->inbox.front());
  state_->inbox.pop_front();
  return true;
}

bool Link::Open() const { return state_->open; }
const std::string& Link::Error() const { return state_->error; }
const std::string& Link::Peer() const { return state_->peer; }
std::uint64_t Link::BytesSent() const { return state_->sent; }
std::uint64_t Link::BytesReceived() const { return state_->received; }
Clock::time_point Link::LastReceived() const { return state_->lastReceived; }

}  // namespace zantil::net
