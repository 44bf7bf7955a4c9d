// The session protocol of network play: a few small binary messages, each
// one WebSocket message, every field little-endian and every size bounded.
// The decoder takes any bytes and either gives a message whose fields are
// all within their bounds or says what was wrong; nothing it returns is
// ever used as a path, a command or a format.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace zantil::net {

// Raised whenever a message changes its layout or meaning.
inline constexpr std::uint16_t kProtocolVersion = 2;
// No message is longer (the WebSocket reader refuses longer ones too).
inline constexpr std::size_t kMaxMessageBytes = 1024;
inline constexpr std::size_t kMaxVersionText = 32;
inline constexpr std::size_t kMaxCodeText = 8;
inline constexpr std::size_t kMaxThinkText = 24;
inline constexpr std::size_t kMaxKeyFileBytes = 64;
inline constexpr std::size_t kMaxScoreFileBytes = 512;
// Keys one side may send for one frame; the merged stream to a watcher holds
// both sides'.
inline constexpr std::size_t kMaxKeysPerSide = 16;
inline constexpr std::size_t kMaxKeysPerFrame = 2 * kMaxKeysPerSide;
// A Keys message covers at most this many frames that have keys, and a
// player sends one every `window` frames, from 1 to this.
inline constexpr std::size_t kMaxFramesPerMessage = 8;
inline constexpr std::uint8_t kMaxWindow = kMaxFramesPerMessage;

enum class Role : std::uint8_t { Player = 1, Watcher = 2 };

// A client's first message: who it is and the join code it was given.
struct Hello {
  std::uint16_t protocol = kProtocolVersion;
  std::string version;  // the program's version, [0-9A-Za-z.+-]
  Role role = Role::Player;
  std::uint64_t frames = 0;  // the client's --frames, 0 for none
  std::string code;          // A-Z
  bool operator==(const Hello&) const = default;
};

// The host's answer to a good Hello: everything the run starts from.
struct Start {
  Role role = Role::Player;
  std::uint64_t seed = 0;
  std::string date;   // MM-DD-YYYY
  double hz = 70.086;  // 1..1000
  double clock = 0;    // seconds since midnight at frame 0, 0..86400
  std::string think;  // the demo's thinking time as typed: digits, '.', '-', '+', 'e', 'E'
  std::uint8_t delay = 0;    // input delay in frames, 1..kMaxDelay
  std::uint8_t window = 1;   // frames each Keys message covers, 1..kMaxWindow
  std::uint64_t frames = 0;  // the session ends at this frame; 0 for never
  std::vector<std::uint8_t> keyFile;    // ZANTIL.KEY as the host has it (may be empty)
  std::vector<std::uint8_t> scoreFile;  // ZANTIL.SCO likewise
  bool operator==(const Start&) const = default;
};
inline constexpr std::uint8_t kMaxDelay = 60;

enum class RefuseReason : std::uint8_t {
  WrongCode = 1,
  Version = 2,
  TryLater = 3,  // too many wrong codes from that address
  Busy = 4,      // a partner is already playing
  BadMessage = 5,
};
struct Refuse {
  RefuseReason reason = RefuseReason::WrongCode;
  std::uint16_t protocol = kProtocolVersion;  // the host's
  std::string version;                        // the host's program version
  bool operator==(const Refuse&) const = default;
};

// The hash of a side's screen pages and game state at the start of a frame.
struct Hash {
  std::uint32_t frame = 0;
  std::uint64_t hash = 0;
  bool operator==(const Hash&) const = default;
};

// A side's keys for the frames after its last Keys message, through
// `frame` (from a player: its own, each stamped with the frame it takes
// effect at; to a watcher: both sides' merged, host first). Each side sends
// them in order, so a message also says that every frame through `frame`
// is complete. A player's message may carry the hash it took last.
struct Keys {
  struct At {
    std::uint32_t frame = 0;
    std::vector<std::string> keys;  // each one byte, or a zero byte and a scan code
    bool operator==(const At&) const = default;
  };
  std::uint32_t frame = 0;
  std::vector<At> at;  // the frames that have keys, in order, none after `frame`
  std::optional<Hash> hash;
  bool operator==(const Keys&) const = default;
};

enum class ByeReason : std::uint8_t {
  Quit = 1,       // the player quit the program
  Closed = 2,     // the window was closed
  Ended = 3,      // the session reached its last frame
  OutOfStep = 4,  // the hashes differed at `frame`
  Lost = 5,       // the other side went silent
};
struct Bye {
  ByeReason reason = ByeReason::Quit;
  std::uint32_t frame = 0;
  bool operator==(const Bye&) const = default;
};

// Round-trip measurement while a partner joins.
struct Ping {
  std::uint64_t stamp = 0;
  bool operator==(const Ping&) const = default;
};
struct Pong {
  std::uint64_t stamp = 0;
  bool operator==(const Pong&) const = default;
};

using Message = std::variant<Hello, Start, Refuse, Keys, Bye, Ping, Pong>;

std::vector<std::uint8_t> Encode(const Message& message);
// Any bytes: the message, or nothing with the reason.
std::optional<Message> Decode(std::span<const std::uint8_t> bytes, std::string* error);

// The fixed texts both sides show, chosen by the reason's number.
std::string RefuseText(const Refuse& refuse);
std::string ByeText(const Bye& bye);

// Checks of the texts a message may carry.
bool ValidVersionText(std::string_view text);
bool ValidCodeText(std::string_view text);
bool ValidThinkText(std::string_view text);
bool ValidDateText(std::string_view text);

}  // namespace zantil::net
