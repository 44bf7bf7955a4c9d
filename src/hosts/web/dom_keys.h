// How a browser's keydown event becomes a HostKey: the page reports the
// event's `key` and `code` strings and its modifiers, and the shared key
// table (keymap.h) turns the HostKey into a KeyString, as for the window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/keymap.h"

namespace zantil::platform {

struct DomKeyEvent {
  std::string_view key;   // KeyboardEvent.key, UTF-8: "a", "A", "Enter", "ArrowLeft"
  std::string_view code;  // KeyboardEvent.code: "KeyA", "Numpad4", "Enter"
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// The HostKey of a keydown event; HostKeyCode::Other when the game has no
// use for it (a lone modifier, a browser shortcut with Meta, Alt+Enter,
// which the page keeps for fullscreen).
HostKey HostKeyFromDom(const DomKeyEvent& event);

// Whether the page takes a keydown for the game (gives it the key and keeps
// the browser from acting on it), given the KeyString it maps to and
// whether a player has bound that key. The browser keeps its shortcuts: a
// key with Ctrl, Alt or Meta other than Ctrl+Q and Alt+Q (which end a game),
// Tab and the function keys but F1 (the key help), unless a player has
// bound the key.
bool PageTakesKey(const DomKeyEvent& event, const std::string& key,
                  const std::function<bool(const std::string&)>& bound);

}  // namespace zantil::platform
