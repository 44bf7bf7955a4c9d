// The program entry's side of network play: hosting (waiting for a partner
// while the display shows how to join), joining or watching, and the
// lockstep display put around the chosen one.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "shell/options.h"

namespace zantil {

struct Context;

class NetPlay {
 public:
  explicit NetPlay(const Options& options);
  ~NetPlay();
  NetPlay(const NetPlay&) = delete;
  NetPlay& operator=(const NetPlay&) = delete;

  bool Active() const;
  // Guest and watcher: joins the host and makes the run the host's (its
  // seed, date, rate, thinking time, files in a private folder). False with
  // the reason.
  bool Join(platform::RunConfig& run, std::string* error);
  // Host: opens the port and settles what the session starts from.
  bool Open(platform::RunConfig& run, std::string* error);
  // Host: waits for a partner with the display showing how to join; then,
  // on every side, wraps the display in the lockstep one. Nothing when the
  // session cannot begin (`error` says why; empty when the host's window
  // was closed while it waited).
  std::unique_ptr<platform::Display> Wrap(std::unique_ptr<platform::Display> display,
                                          platform::RunConfig& run, std::string* error);
  // Gives the lockstep display the game's keys and state.
  void Attach(Context& ctx);
  // After the run: says goodbye, writes the figures, and returns why the
  // other side ended the session (empty when this side ended it).
  std::string Finish(bool quit);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zantil
