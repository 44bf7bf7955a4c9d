/*
 * Turns a Message into bytes and bytes back into a Message. Encode writes a type byte and lets the
 * matching Put add the fields through a Writer; Decode takes the type byte off, and Read picks the
 * Get that fills the message from a Reader. A Put and its Get must name the same fields in the
 * same order, since the bytes carry no field names. The Reader keeps its first error, so a Get can
 * run straight on after a failure and Decode judges the outcome once at the end.
 */
#include "hosts/net/protocol.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace zantil::net {

namespace {

// Sent in a Hello alone, right after the type byte, so that a host can tell a foreign client
// before it reads a number from it.
constexpr std::uint8_t kMagic[4] = {'Z', 'N', 'T', 'L'};

// A double's bits (the browser build's library has no std::bit_cast).
std::uint64_t BitsOf(double v) {
  // Copying through memcpy is the defined way to see a double's bits; a pointer cast would break
  // the aliasing rules.
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}
double DoubleOf(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The message's type byte: its index in Message, from 1.
template <typename T>
constexpr std::uint8_t TypeOf() {
  // The fold compares T with each alternative in turn and the one match sets the number: Hello
  // gives 1, Keys 4, Pong 7. The order of the alternatives in Message is therefore part of the
  // protocol, and moving one changes the bytes.
  std::uint8_t type = 0;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((std::is_same_v<T, std::variant_alternative_t<I, Message>> ? (type = I + 1) : 0), ...);
  }(std::make_index_sequence<std::variant_size_v<Message>>());
  return type;
}

// Appends fields to `out`, with no check against the protocol's bounds: a sender must keep to
// them, or the other side's Decode refuses the message.
class Writer {
 public:
  void U8(std::uint8_t v) { out.push_back(v); }
  void U16(std::uint16_t v) { Little(v, 2); }
  void U32(std::uint32_t v) { Little(v, 4); }
  void U64(std::uint64_t v) { Little(v, 8); }
  void F64(double v) { U64(BitsOf(v)); }
  // One length byte, then the characters with no terminator, so the text must not exceed 255
  // bytes.
  void Text(std::string_view text) {
    U8(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
  }
  // The length takes two bytes here because a score file may have 512 bytes, more than one byte
  // can count.
  void Bytes(std::span<const std::uint8_t> bytes) {
    U16(static_cast<std::uint16_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  std::vector<std::uint8_t> out;

 private:
  // Lowest byte first, whatever the machine's own order: 0x1234 with n = 2 goes out as 34 12.
  void Little(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
};

// Reads fields from the front; the first failure sticks and names itself.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : in_(bytes) {}
  std::uint8_t U8() { return static_cast<std::uint8_t>(Little(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Little(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Little(4)); }
  std::uint64_t U64() { return Little(8); }
  double F64() { return DoubleOf(U64()); }
  // The length is held against `most` and against the bytes left before anything is copied. Text
  // that fails `valid` is still returned, but the error is set by then, so Decode drops the
  // message.
  std::string Text(std::size_t most, bool (*valid)(std::string_view), const char* what) {
    const std::size_t n = U8();
    // The comma operator records the failure and yields the empty result in one statement.
    if (n > most) return Fail(what, " is too long"), std::string();
    if (!Have(n)) return {};
    std::string text(reinterpret_cast<const char*>(in_.data()), n);
    in_ = in_.subspan(n);
    if (!valid(text)) Fail(what, " holds characters it may not");
    return text;
  }
  std::vector<std::uint8_t> Bytes(std::size_t most, const char* what) {
    const std::size_t n = U16();
    if (n > most) return Fail(what, " is too long"), std::vector<std::uint8_t>();
    if (!Have(n)) return {};
    std::vector<std::uint8_t> bytes(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(n));
    in_ = in_.subspan(n);
    return bytes;
  }
  void Magic() {
    if (!Have(4)) return;
    if (std::memcmp(in_.data(), kMagic, 4) != 0) Fail("the message", " is not a zantil hello");
    in_ = in_.subspan(4);
  }
  // Later failures are often echoes of the first. If a message stops before the frame rate, F64
  // gives 0 and the range check fails too, yet the error stays "ends too soon".
  void Fail(const char* what, const char* why) {
    if (error_.empty()) error_ = std::string(what) + why;
  }
  // Done: every byte used and nothing failed.
  bool Done() {
    if (error_.empty() && !in_.empty()) error_ = "the message has bytes after its end";
    return error_.empty();
  }
  const std::string& Error() const { return error_; }

 private:
  // Also false after an earlier error, even with bytes left: from then on numbers read as 0 and
  // texts as empty.
  bool Have(std::size_t n) {
    if (!error_.empty()) return false;
    if (in_.size() < n) {
      error_ = "the message ends too soon";
      return false;
    }
    return true;
  }
  std::uint64_t Little(int n) {
    if (!Have(static_cast<std::size_t>(n))) return 0;
    std::uint64_t v = 0;
    // The cast comes before the shift because a byte is promoted to int, which cannot be shifted
    // by the 32 to 56 bits that U64 needs.
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(in_[i]) << (8 * i);
    in_ = in_.subspan(static_cast<std::size_t>(n));
    return v;
  }
  std::span<const std::uint8_t> in_;
  std::string error_;
};

// A key is one byte other than zero, or a zero byte and one more. An empty key, a lone zero byte
// and two bytes that start with anything else are refused.
bool ValidKey(std::string_view key) {
  return (key.size() == 1 && key[0] != '\0') || (key.size() == 2 && key[0] == '\0');
}

Role ReadRole(Reader& in) {
  const auto role = in.U8();
  if (role != 1 && role != 2) in.Fail("the role", " is unknown");
  // An unknown number is cast as well; the error set above keeps such a role from leaving Decode.
  return static_cast<Role>(role);
}

void Put(Writer& out, const Hello& m) {
  for (auto b : kMagic) out.U8(b);
  out.U16(m.protocol);
  // Everything after the protocol number may change between versions; a
  // host reads it only when the numbers agree.
  out.Text(m.version);
  out.U8(static_cast<std::uint8_t>(m.role));
  out.U64(m.frames);
  out.Text(m.code);
}
void Put(Writer& out, const Start& m) {
  out.U8(static_cast<std::uint8_t>(m.role));
  out.U64(m.seed);
  out.Text(m.date);
  out.F64(m.hz);
  out.F64(m.clock);
  out.Text(m.think);
  out.U8(m.delay);
  out.U8(m.window);
  out.U64(m.frames);
  out.Bytes(m.keyFile);
  out.Bytes(m.scoreFile);
}
void Put(Writer& out, const Refuse& m) {
  out.U8(static_cast<std::uint8_t>(m.reason));
  out.U16(m.protocol);
  out.Text(m.version);
}
// At its largest a Keys message still fits kMaxMessageBytes: 8 frames of 32 two-byte keys take 8 *
// (5 + 32 * 3) = 808 bytes, and the type, frame, count, flag and hash add 19, which makes 827.
void Put(Writer& out, const Keys& m) {
  out.U32(m.frame);
  out.U8(static_cast<std::uint8_t>(m.at.size()));
  for (const auto& at : m.at) {
    out.U32(at.frame);
    out.U8(static_cast<std::uint8_t>(at.keys.size()));
    for (const auto& key : at.keys) out.Text(key);
  }
  out.U8(m.hash ? 1 : 0);
  if (m.hash) {
    out.U32(m.hash->frame);
    out.U64(m.hash->hash);
  }
}
void Put(Writer& out, const Bye& m) {
  out.U8(static_cast<std::uint8_t>(m.reason));
  out.U32(m.frame);
}
void Put(Writer& out, const Ping& m) { out.U64(m.stamp); }
void Put(Writer& out, const Pong& m) { out.U64(m.stamp); }

void Get(Reader& in, Hello& m) {
  in.Magic();
  m.protocol = in.U16();
  // A client of another protocol is answered from the number alone.
  if (in.Error().empty() && m.protocol != kProtocolVersion) return;
  m.version = in.Text(kMaxVersionText, ValidVersionText, "the version");
  m.role = ReadRole(in);
  m.frames = in.U64();
  m.code = in.Text(kMaxCodeText, ValidCodeText, "the join code");
}
void Get(Reader& in, Start& m) {
  m.role = ReadRole(in);
  m.seed = in.U64();
  m.date = in.Text(10, ValidDateText, "the date");
  m.hz = in.F64();
  // Written as a negated range so that a NaN, for which both comparisons are false, is refused
  // too; F64 passes on whatever bits came.
  if (!(m.hz >= 1.0 && m.hz <= 1000.0)) in.Fail("the frame rate", " is out of range");
  m.clock = in.F64();
  if (!(m.clock >= 0.0 && m.clock <= 86400.0)) in.Fail("the clock", " is out of range");
  m.think = in.Text(kMaxThinkText, ValidThinkText, "the thinking time");
  m.delay = in.U8();
  if (m.delay < 1 || m.delay > kMaxDelay) in.Fail("the input delay", " is out of range");
  m.window = in.U8();
  if (m.window < 1 || m.window > kMaxWindow) in.Fail("the window", " is out of range");
  m.frames = in.U64();
  m.keyFile = in.Bytes(kMaxKeyFileBytes, "the key file");
  m.scoreFile = in.Bytes(kMaxScoreFileBytes, "the score file");
}
void Get(Reader& in, Refuse& m) {
  const auto reason = in.U8();
  if (reason < 1 || reason > 5) in.Fail("the refusal", " gives no known reason");
  m.reason = static_cast<RefuseReason>(reason);
  m.protocol = in.U16();
  m.version = in.Text(kMaxVersionText, ValidVersionText, "the version");
}
void Get(Reader& in, Keys& m) {
  m.frame = in.U32();
  const std::size_t frames = in.U8();
  if (frames > kMaxFramesPerMessage) in.Fail("the message", " holds too many frames");
  // The loop ends at the first error, so a count above the limit reads no frame at all.
  for (std::size_t f = 0; f < frames && in.Error().empty(); ++f) {
    Keys::At at;
    at.frame = in.U32();
    // Frames must rise strictly and stop at m.frame. With m.frame = 20, the frames 18, 20 pass,
    // while 18, 18 or 20, 18 or a 21 fail.
    if ((f > 0 && at.frame <= m.at.back().frame) || at.frame > m.frame)
      in.Fail("the frames", " are out of order");
    const std::size_t n = in.U8();
    // A frame without keys has no entry; m.frame alone says that it is complete.
    if (n == 0) in.Fail("a frame", " holds no keys");
    if (n > kMaxKeysPerFrame) in.Fail("a frame", " holds too many keys");
    for (std::size_t i = 0; i < n && in.Error().empty(); ++i)
      at.keys.push_back(in.Text(2, ValidKey, "a key"));
    m.at.push_back(std::move(at));
  }
  const auto hashed = in.U8();
  if (hashed > 1) in.Fail("the hash flag", " is neither 0 nor 1");
  // Braces evaluate from left to right, so the frame is read before the hash; function arguments
  // would not promise that order.
  if (hashed == 1) m.hash = Hash{in.U32(), in.U64()};
}
void Get(Reader& in, Bye& m) {
  const auto reason = in.U8();
  if (reason < 1 || reason > 5) in.Fail("the farewell", " gives no known reason");
  m.reason = static_cast<ByeReason>(reason);
  m.frame = in.U32();
}
void Get(Reader& in, Ping& m) { m.stamp = in.U64(); }
void Get(Reader& in, Pong& m) { m.stamp = in.U64(); }

// The message of the type byte, read by its Get; nothing for an unknown type.
std::optional<Message> Read(Reader& in, std::uint8_t type) {
  // The alternative whose index is type - 1 is built in place with its defaults and then filled by
  // its Get. Types 0 and 8 match none. A message whose Get failed is returned as well, and the
  // error in the Reader tells it apart.
  std::optional<Message> message;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (((type == I + 1) ? (message.emplace(std::in_place_index<I>), Get(in, std::get<I>(*message)), 0)
                      : 0),
     ...);
  }(std::make_index_sequence<std::variant_size_v<Message>>());
  if (!message) in.Fail("the message", " is of an unknown kind");
  return message;
}

// True for empty text, so an empty version, code or thinking time passes its check.
bool AllOf(std::string_view text, bool (*ok)(char)) {
  for (char c : text)
    if (!ok(c)) return false;
  return true;
}

}  // namespace

std::vector<std::uint8_t> Encode(const Message& message) {
  Writer out;
  std::visit(
      [&](const auto& m) {
        out.U8(TypeOf<std::decay_t<decltype(m)>>());
        Put(out, m);
      },
      message);
  // A member is not moved out by a plain return, so without std::move the bytes would be copied.
  return std::move(out.out);
}

std::optional<Message> Decode(std::span<const std::uint8_t> bytes, std::string* error) {
  const auto fail = [&](const std::string& why) -> std::optional<Message> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (bytes.empty()) return fail("the message is empty");
  // The size is tested before any field is read, which bounds the work one message can cause.
  if (bytes.size() > kMaxMessageBytes) return fail("the message is too long");
  Reader in(bytes.subspan(1));
  auto message = Read(in, bytes[0]);
  // A Hello of another protocol leaves here, ahead of Done, which would refuse it for the bytes
  // its Get left unread. The caller can then answer with its own version.
  if (message && in.Error().empty()) {
    if (const auto* hello = std::get_if<Hello>(&*message); hello && hello->protocol != kProtocolVersion)
      return message;
  }
  // Done goes first because it also sets the error for bytes left over. For an unknown type Read
  // has set one already, so the reason is not empty.
  if (!in.Done() || !message) return fail(in.Error());
  return message;
}

std::string RefuseText(const Refuse& refuse) {
  switch (refuse.reason) {
    case RefuseReason::WrongCode:
      return "the join code is wrong";
    case RefuseReason::Version:
      return "the host plays another version (protocol " + std::to_string(refuse.protocol) +
             (refuse.version.empty() ? "" : ", zantil " + refuse.version) + ")";
    case RefuseReason::TryLater:
      return "too many wrong join codes from this address; try again in a while";
    case RefuseReason::Busy:
      return "the host already has a partner";
    case RefuseReason::BadMessage:
      return "the host could not read the request";
  }
  // Reached by a number outside the enum, which Decode does not let through but a Refuse built in
  // code could hold.
  return "refused";
}

std::string ByeText(const Bye& bye) {
  switch (bye.reason) {
    case ByeReason::Quit:
      return "the other player quit";
    case ByeReason::Closed:
      return "the other player closed the game";
    case ByeReason::Ended:
      return "the session ended";
    case ByeReason::OutOfStep:
      // The one reason that shows the frame; for the others it is ignored.
      return "out of step at frame " + std::to_string(bye.frame);
    case ByeReason::Lost:
      return "the other side lost the connection";
  }
  return "the other side left";
}

bool ValidVersionText(std::string_view text) {
  return AllOf(text, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           c == '.' || c == '+' || c == '-';
  });
}

bool ValidCodeText(std::string_view text) {
  // Lower case is refused, so a client has to bring its code to capitals before it sends.
  // Otherwise the host finds the whole Hello unreadable instead of counting a wrong code.
  return AllOf(text, [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool ValidThinkText(std::string_view text) {
  // Checks characters, not a number: "--e" passes, so whoever parses the text must still expect a
  // failure.
  return AllOf(text, [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E' ||
           c == ' ';
  });
}

bool ValidDateText(std::string_view text) {
  // The size comes first, since the fixed positions below rely on it. The form is checked and not
  // the calendar: 99-99-0000 passes.
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace zantil::net
