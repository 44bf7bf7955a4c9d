/*
 * Lets two machines play one game by giving both the same starting terms and passing the keys
 * through a shared session. The host settles seed, date, clock, thinking text and key and score
 * files in Open. Join takes them over before a display exists. Wrap then waits for the partner on
 * the host, fixes the input delay and puts the session's display around the real one. Attach ties
 * that display to the game's bindings and state, and Finish says goodbye. The calls must come in
 * that order, since each uses what the one before left in the shared Impl.
 */
#include "shell/net_play.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>

#include "frontend/keyfile.h"
#include "platform/real_time.h"
#include "hosts/net/session.h"
#include "shell/context.h"

namespace zantil {

using namespace std::chrono_literals;
using platform::KeyString;
using Mode = platform::NetOptions::Mode;

namespace {

// A file that cannot be opened gives no bytes, the same as an empty one. Callers rely on this: an
// empty result is not written out on the other side. A longer file is cut to its first `most`
// bytes.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path, std::size_t most) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (bytes.size() > most) bytes.resize(most);
  return bytes;
}

bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The longest start of the text that the thinking time may be sent as; the
// number at its start is the same.
std::string ThinkText(const std::string& commandLine) {
  std::string text;
  for (char c : commandLine) {
    // Stops at the first refused character instead of skipping it. If '?' were refused, "5?7"
    // would give "5"; skipping would give "57", another number.
    if (text.size() == net::kMaxThinkText || !net::ValidThinkText(std::string(1, c))) break;
    text += c;
  }
  return text;
}

// A binding matches a key as the game matches it: byte for byte, or a
// letter in the other case.
bool Matches(const KeyString& binding, const KeyString& key) {
  // An action without a key must match nothing, even an empty key, which the next test would call
  // equal.
  if (binding.empty()) return false;
  if (binding == key) return true;
  // Only single-byte keys are compared without case, so longer key codes must match exactly. The
  // casts are needed because isalpha and tolower are undefined for negative char values.
  return key.size() == 1 && binding.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])) &&
         std::tolower(static_cast<unsigned char>(key[0])) ==
             std::tolower(static_cast<unsigned char>(binding[0]));
}

// The index 0..4 is the action in either player's row of bindings, which lets a key be carried
// from one player to the other. If a key is bound twice, the lowest action wins; -1 means not
// bound.
int ActionOf(const std::array<KeyString, 5>& bindings, const KeyString& key) {
  for (int action = 0; action < 5; ++action)
    if (Matches(bindings[action], key)) return action;
  return -1;
}

// FNV-1a over 64-bit little-endian words (then the last bytes one by one):
// eight times fewer multiplies than byte by byte for the 32 KiB of text
// memory, and the same on every machine whatever its byte order.
void Mix(std::uint64_t& hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    // Copied because `data` need not be aligned for a 64-bit read.
    std::memcpy(&word, bytes + i, sizeof word);
    // Puts byte k at bit 8*k, as a little-endian load does: the bytes 1, 2 and six zeros give
    // 0x0201 either way.
    if constexpr (std::endian::native == std::endian::big) {
      word = 0;
      for (int k = 0; k < 8; ++k) word |= static_cast<std::uint64_t>(bytes[i + k]) << (8 * k);
    }
    hash = (hash ^ word) * 0x100000001b3ULL;
  }
  // Seven 4-byte ints are 28 bytes: three words above, then four single bytes here.
  for (; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
}

// The game's font from where the run finds its assets, when it is there
// (the game itself reports a missing or damaged one once it starts).
void LoadGameFont(const platform::RunConfig& run, platform::TextAdapter& adapter) {
  std::vector<std::filesystem::path> folders;
  // The order is the search order, and the first folder with a usable font wins. A program in
  // /usr/bin also looks in /usr/share/zantil.
  if (run.assetsDir) folders.push_back(*run.assetsDir);
  folders.emplace_back(".");
  if (!run.exeDir.empty()) {
    folders.push_back(run.exeDir);
    folders.push_back(run.exeDir.parent_path() / "share" / "zantil");
  }
  constexpr std::size_t kGlyphTable = 16;  // as start-up reads the font
  for (const auto& folder : folders) {
    const auto file = ReadFileBytes(folder / "ZANTIL.FNT", 1 << 16);
    std::vector<std::uint8_t> image;
    // A file that does not decode or is too short only moves the search on. The size test also
    // keeps the fixed-length span below inside the image.
    if (file.empty() || !platform::DecodeMemoryImage(file, "ZANTIL.FNT", image, nullptr) ||
        image.size() < kGlyphTable + platform::kFontBytes)
      continue;
    adapter.LoadFont(std::span<const std::uint8_t, platform::kFontBytes>(
        image.data() + kGlyphTable, platform::kFontBytes));
    return;
  }
}

}  // namespace

// Members are destroyed in reverse order, so the link, lobby and listener go before the network
// they were made with. Keep the network declared ahead of them.
struct NetPlay::Impl {
  platform::NetOptions options;
  std::string version;
  std::optional<std::filesystem::path> scriptFile;
  net::Network network;
  std::unique_ptr<net::Listener> listener;
  std::unique_ptr<net::Lobby> lobby;
  net::Address address;
  std::string code;
  // The terms both sides run on: filled by Open and completed by Wrap on the host, received whole
  // by Join elsewhere.
  net::Start start;
  std::unique_ptr<net::Link> link;  // the guest's or watcher's, before the wrap
  // Not owned: Wrap hands the display to its caller. Null until then, which is how Attach and
  // Finish recognise a local run.
  net::NetDisplay* display = nullptr;
  std::filesystem::path privateDir;
  KeyTable ownKeys;  // this machine's own bindings (the guest plays with its BLUE)
  std::optional<std::filesystem::path> statsFile;
  double hz = 70.086;
};

// The network options are copied, so the caller must have set them, displayPaces included, before
// constructing this.
NetPlay::NetPlay(const Options& options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options.net;
#ifdef ZANTIL_VERSION
  impl_->version = ZANTIL_VERSION;
#endif
  if (const char* stats = std::getenv("ZANTIL_NET_STATS")) impl_->statsFile = stats;
}

NetPlay::~NetPlay() {
  if (!impl_->privateDir.empty()) {
    // The error code keeps a failed removal from throwing out of the destructor. The session's
    // data folder disappears here, so this object must outlive the game's use of it.
    std::error_code ec;
    std::filesystem::remove_all(impl_->privateDir, ec);
  }
}

bool NetPlay::Active() const { return impl_->options.mode != Mode::Local; }

bool NetPlay::Open(platform::RunConfig& run, std::string* error) {
  auto& d = *impl_;
  if (!net::ParseAddress(d.options.address, {"0.0.0.0", net::kDefaultPort}, d.address, error))
    return false;
  d.listener = std::make_unique<net::Listener>(d.network, d.address.host, d.address.port);
  if (!d.listener->Ok()) {
    if (error) *error = d.listener->Error();
    return false;
  }
  // A chosen code is brought to the same normal form as the one Join sends, so that the two
  // spellings can compare equal.
  d.code = d.options.code.empty() ? net::NewJoinCode() : net::NormalCode(d.options.code);
  d.lobby = std::make_unique<net::Lobby>(d.network, *d.listener,
                                         net::Lobby::Settings{.code = d.code, .version = d.version});
  // What both sides start from.
  if (!run.seed) run.seed = std::random_device{}() & 0x7fffffff;
  // A given seed or date is kept. Chosen ones are stored in `run` too, because the host must play
  // from the very values it sends. The mask keeps the seed within 0..2147483647.
  if (!run.date) run.date = platform::LocalDateText();
  auto& start = d.start;
  start.seed = *run.seed;
  start.date = *run.date;
  start.hz = run.hz;
  start.clock = d.options.clock.value_or(platform::LocalSecondsSinceMidnight());
  start.think = ThinkText(run.commandLine);
  // The host plays with the shortened text as well, or the two sides would start from different
  // ones.
  run.commandLine = start.think;
  // Zero stands for no frame limit in the start message; Join and Wrap turn it back into an empty
  // optional.
  start.frames = run.frames.value_or(0);
  start.keyFile = ReadFileBytes(run.dataDir / "ZANTIL.KEY", net::kMaxKeyFileBytes);
  start.scoreFile = ReadFileBytes(run.dataDir / "ZANTIL.SCO", net::kMaxScoreFileBytes);
  d.ownKeys = DecodeKeyFile(start.keyFile).bindings;
  // Said before a display takes the terminal.
  std::cout << "zantil: hosting on " << d.address.host << ":" << d.listener->Port()
            << ", join code " << d.code << "\n"
            << "zantil: the partner starts: zantil --join=ADDRESS:" << d.listener->Port()
            << " --code=" << d.code << std::endl;
  return true;
}

bool NetPlay::Join(platform::RunConfig& run, std::string* error) {
  auto& d = *impl_;
  if (!net::ParseAddress(d.options.address, {"", net::kDefaultPort}, d.address, error))
    return false;
  // This machine's own bindings: the guest plays with its BLUE keys.
  d.ownKeys = DecodeKeyFile(
                  ReadFileBytes(run.dataDir / "ZANTIL.KEY", net::kMaxKeyFileBytes))
                  .bindings;
  net::Hello hello;
  hello.version = d.version;
  hello.role = d.options.mode == Mode::Watch ? net::Role::Watcher : net::Role::Player;
  hello.frames = run.frames.value_or(0);
  hello.code = net::NormalCode(d.options.code);
  std::cout << "zantil: joining " << d.address.host << ":" << d.address.port << "..." << std::endl;
  auto joined = net::Join(d.network, d.address, hello, 10s);
  if (!joined.link) {
    if (error) *error = joined.error;
    return false;
  }
  d.link = std::move(joined.link);
  // This is what the host sends from its Wrap, so the input delay and window are already settled
  // and nothing is measured on this side.
  d.start = joined.start;
  // The host's files go to a private folder for this session only.
  std::string pattern = (std::filesystem::temp_directory_path() / "zantil-session-XXXXXX").string();
  // mkdtemp replaces the six X's inside the string itself, so `pattern` holds the real folder name
  // afterwards.
  if (!::mkdtemp(pattern.data())) {
    if (error) *error = "cannot make a folder for the session's files";
    return false;
  }
  // Set only once the folder exists, so the destructor never removes a path that was not made
  // here.
  d.privateDir = pattern;
  // An empty file is left out, so that a file the host lacks is absent here too.
  if (!d.start.keyFile.empty()) WriteFileBytes(d.privateDir / "ZANTIL.KEY", d.start.keyFile);
  if (!d.start.scoreFile.empty()) WriteFileBytes(d.privateDir / "ZANTIL.SCO", d.start.scoreFile);
  // Must come after this machine's own bindings are read above, since from here dataDir means the
  // host's copies.
  run.dataDir = d.privateDir;
  run.makeDataDir = false;
  run.seed = d.start.seed;
  run.date = d.start.date;
  run.hz = d.start.hz;
  run.commandLine = d.start.think;
  // The host's answer replaces the local limit, which went out in the hello: 0 becomes no limit,
  // 600 stays 600.
  run.frames = d.start.frames ? std::optional<std::uint64_t>(d.start.frames) : std::nullopt;
  std::cout << "zantil: joined; the game begins" << std::endl;
  return true;
}

// Takes over the display and returns the session's display around it. Null with an error text is a
// failure; null with an empty text means the player closed the host's window while waiting, which
// the caller treats as a normal end.
std::unique_ptr<platform::Display> NetPlay::Wrap(std::unique_ptr<platform::Display> display,
                                                 platform::RunConfig& run, std::string* error) {
  auto& d = *impl_;
  net::NetDisplay::Setup setup;
  std::unique_ptr<net::Link> link;
  if (d.options.mode == Mode::Host) {
    const std::string where = d.address.host + ":" + std::to_string(d.listener->Port());
    const std::string waiting = "hosting on " + where + ", join code " + d.code;
    display->SetStatus(waiting + " - waiting for a partner");
    // A display that paces itself shows how to join over a blank screen
    // while the host waits, a frame at a time.
    const bool paced = d.options.displayPaces;
    std::vector<std::string> notice = {"Hosting on " + where, "Join code: " + d.code,
                                       "Waiting for a partner..."};
    // A cleared screen in the game's font, which the notice is drawn in.
    platform::Picture blank;
    {
      platform::TextAdapter adapter;
      adapter.SetTextMode();
      LoadGameFont(run, adapter);
      adapter.TakePicture(0, blank);
    }
    std::uint64_t frame = 0;
    for (;;) {
      // A paced display sets the loop's speed by its frames, so the network is only polled.
      // Without one, the 20 ms given to Pump keep the loop from spinning.
      if (paced) {
        display->Present(blank);
        // (Drawn in the font of the picture shown.)
        if (frame == 0) display->SetOverlay(notice);
        frame = display->WaitForNextFrame(frame);
        d.network.Pump(0ms);
      } else {
        d.network.Pump(20ms);
      }
      d.lobby->Poll();
      for (const auto& note : d.lobby->TakeNotes()) {
        std::cerr << "zantil: " << note << std::endl;
        display->SetStatus(waiting + " - " + note);
        if (paced) {
          // Drops the previous note, so only the latest stands under the three fixed lines.
          notice.resize(3);
          notice.push_back(note);
          display->SetOverlay(notice);
        }
      }
      if (auto client = d.lobby->TakePlayer()) {
        link = std::move(client->link);
        // The smaller limit wins, with 0 as none: host 0 and guest 600 give 600, host 1000 and
        // guest 600 give 600, host 600 and guest 0 stay at 600.
        if (client->hello.frames && (!d.start.frames || client->hello.frames < d.start.frames))
          d.start.frames = client->hello.frames;
        break;
      }
      // Keys typed during the wait are dropped; only a close counts.
      std::vector<KeyString> keys;
      bool quit = false;
      display->TakeInput(keys, quit);
      if (quit) {
        if (error) error->clear();
        return nullptr;
      }
    }
    const auto trip = net::MeasureRoundTrip(d.network, *link, 8);
    if (!trip) {
      if (error) *error = "the partner left while joining";
      return nullptr;
    }
    // Window, delay and role must be in place before the start is sent: both sides build their
    // setup from it, and a later change would reach the host alone.
    d.start.window = static_cast<std::uint8_t>(d.options.window);
    d.start.delay = d.options.delay ? static_cast<std::uint8_t>(*d.options.delay)
                                    : net::InputDelayFor(*trip, run.hz, d.start.window);
    d.start.role = net::Role::Player;
    link->Send(net::Encode(d.start));
    const std::string joined = link->Peer() + " joined (round trip " +
                               std::to_string(trip->count()) + " ms, input delay " +
                               std::to_string(d.start.delay) + " frames)";
    // A display on the terminal has it now: the line goes to the status.
    if (!paced) std::cout << "zantil: " << joined << "; the game begins" << std::endl;
    display->SetStatus(joined);
    if (paced) display->SetOverlay({});
    // The partner may have lowered the limit, so the host's own run takes it over as well.
    run.frames = d.start.frames ? std::optional<std::uint64_t>(d.start.frames) : std::nullopt;
    setup.side = net::NetDisplay::Side::Host;
    // Watchers get the same terms as the partner, with only the role changed.
    setup.watcherStart = d.start;
    setup.watcherStart->role = net::Role::Watcher;
  } else {
    link = std::move(d.link);
    setup.side = d.options.mode == Mode::Watch ? net::NetDisplay::Side::Watcher
                                               : net::NetDisplay::Side::Guest;
  }
  setup.delay = d.start.delay;
  setup.window = d.start.window;
  setup.hz = d.start.hz;
  setup.clock = d.start.clock;
  setup.pace = d.options.realtime;
  // The key script is this side's keyboard: it goes through the session.
  setup.scriptFile = run.scriptFile;
  // Cleared so that the keys are not also read outside the session. The idle limit, which a
  // headless run sets, goes too, so that it cannot end one side by itself.
  run.scriptFile.reset();
  run.idleFrames.reset();
  d.hz = d.start.hz;

  // The record's companion: what a replay of it needs.
  if (run.record) {
    std::error_code ec;
    const auto folder = std::filesystem::path(run.record->string() + ".session");
    std::filesystem::create_directories(folder, ec);
    if (!d.start.keyFile.empty()) WriteFileBytes(folder / "ZANTIL.KEY", d.start.keyFile);
    if (!d.start.scoreFile.empty()) WriteFileBytes(folder / "ZANTIL.SCO", d.start.scoreFile);
    std::ofstream out(folder / "options");
    char hz[64], clock[64];
    // Seventeen significant digits bring back exactly the same double, so a replay gets the
    // identical rate and clock.
    std::snprintf(hz, sizeof hz, "%.17g", d.start.hz);
    std::snprintf(clock, sizeof clock, "%.17g", d.start.clock);
    out << "--seed=" << d.start.seed << " --date=" << d.start.date << " --hz=" << hz
        << " --clock=" << clock;
    if (d.start.frames) out << " --frames=" << d.start.frames;
    // Comes last, after "--", so that the text is not taken for another option.
    if (!d.start.think.empty()) out << " -- " << d.start.think;
    out << "\n";
  }

  // The display is given this object's network and lobby, so NetPlay must outlive it. The lobby is
  // null on a guest or watcher.
  auto wrapped = std::make_unique<net::NetDisplay>(std::move(display), d.network, std::move(link),
                                                   d.lobby.get(), setup);
  d.display = wrapped.get();
  return wrapped;
}

void NetPlay::Attach(Context& ctx) {
  auto& d = *impl_;
  if (!d.display) return;
  const bool host = d.options.mode == Mode::Host;
  const KeyTable own = d.ownKeys;
  // `ctx` is held by reference and must live as long as keys are filtered. The bindings are looked
  // up at each key, so a change made during the session counts at once; the guest's own keys are a
  // fixed copy.
  d.display->SetKeyFilter([&ctx, host, own](const KeyString& key, bool play) -> KeyString {
    const auto& blue = ctx.KeyBindings[1];
    const auto& red = ctx.KeyBindings[2];
    if (!host) {
      // The guest's own BLUE keys play RED.
      if (const int action = ActionOf(own[1], key); action >= 0) return red[action];
    }
    // While pieces fall, a key of the other player's piece moves nothing
    // from here; in the menu a digit is a digit.
    if (play) {
      // A key bound to both players still passes, as does one bound to neither; only a key that is
      // the other player's alone is dropped.
      const auto& mine = host ? blue : red;
      const auto& theirs = host ? red : blue;
      if (ActionOf(theirs, key) >= 0 && ActionOf(mine, key) < 0) return {};
    }
    return key;
  });
  // Condenses the screen and the game's state into one number, equal on two machines that are in
  // step. The order and set of the mixed values are part of the result, so both sides must use the
  // same ones.
  d.display->SetStateHash([&ctx]() {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto& adapter = ctx.platform.Adapter();
    Mix(hash, adapter.Memory(), platform::kMemoryBytes);
    for (int reg = 0; reg < 16; ++reg) {
      const int value = adapter.Palette(reg);
      Mix(hash, &value, sizeof value);
    }
    // Mixed as raw bytes, so these members must hold plain values in place, never pointers.
    Mix(hash, &ctx.well.WellPiece, sizeof ctx.well.WellPiece);
    Mix(hash, &ctx.Score, sizeof ctx.Score);
    Mix(hash, &ctx.LinesCleared, sizeof ctx.LinesCleared);
    for (const auto& player : ctx.players) {
      // Copying into an int array leaves padding bytes out of the hash and makes each flag exactly
      // 0 or 1.
      const int fields[] = {player.Piece, player.NextPiece, player.Row, player.Column,
                            player.Frame, player.FallCountdown, player.Dropping ? 1 : 0};
      Mix(hash, fields, sizeof fields);
    }
    const int state[] = {ctx.RoundNumber, ctx.LinesLeft, ctx.GameEnded ? 1 : 0, ctx.PlayerMask,
                         ctx.SkillLevel, ctx.DemoMode ? 1 : 0, ctx.SoundOn ? 1 : 0};
    Mix(hash, state, sizeof state);
    return hash;
  });
}

std::string NetPlay::Finish(bool quit) {
  auto& d = *impl_;
  if (!d.display) return {};
  // Tells the other side whether this player quit or the run simply ended.
  d.display->Finish(quit ? net::ByeReason::Quit : net::ByeReason::Ended);
  const auto stats = d.display->GetStats();
  if (d.statsFile) {
    std::ofstream out(*d.statsFile);
    // The delay is a single byte and would print as a character without the cast to int.
    out << "frames " << stats.frames << "\nstalled " << stats.stalledFrames << "\nlongest_stall_ms "
        << std::chrono::duration<double, std::milli>(stats.longestStall).count() << "\nseconds "
        << stats.seconds << "\nsent " << stats.bytesSent << "\nreceived " << stats.bytesReceived
        << "\ndelay " << int(d.start.delay) << "\n";
  }
  return d.display->EndMessage();
}

}  // namespace zantil
