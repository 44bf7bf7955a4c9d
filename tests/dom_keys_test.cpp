// The browser page's keys: a keydown event's key, code and modifiers become
// the KeyString the window gives for the same key.
#include <gtest/gtest.h>

#include <string>

#include "platform/keymap.h"
#include "hosts/web/dom_keys.h"

namespace zantil::platform {
namespace {

// One row of the key table: `event` goes through HostKeyFromDom and MapHostKey, and the result
// must equal `expected`.
struct DomCase {
  // Becomes the last part of the test's name, so it must be unique in its table and made of
  // letters and digits only.
  const char* name;
  // Filled in the order key, code, Ctrl, Alt, Meta. Shift has no flag in these rows; it shows in
  // the key itself, as "A".
  DomKeyEvent event;
  // Empty when the key gives nothing. Keys without a character are a zero byte and a scan code, so
  // those rows pass the length 2; without it the string would end at the zero byte and be empty.
  std::string expected;
};

class DomKeys : public ::testing::TestWithParam<DomCase> {};

TEST_P(DomKeys, BecomeTheWindowsKeyStrings) {
  EXPECT_EQ(MapHostKey(HostKeyFromDom(GetParam().event)), GetParam().expected);
}

// The key arrives as UTF-8: C3 A9 is U+00E9 and becomes the single byte E9, while U+20AC lies
// beyond Latin-1 and gives nothing. With Ctrl the code decides, so KeyQ gives 0x11 even where the
// layout types a Cyrillic letter. Numpad4 gives "4" whatever its key says.
const DomCase kCases[] = {
    {"Letter", {"a", "KeyA"}, "a"},
    {"ShiftedLetter", {"A", "KeyA", false, false}, "A"},
    {"Space", {" ", "Space"}, " "},
    {"Digit", {"1", "Digit1"}, "1"},
    {"Slash", {"/", "Slash"}, "/"},
    {"Latin1Accent", {"\xC3\xA9", "Digit2"}, "\xE9"},
    {"BeyondLatin1", {"\xE2\x82\xAC", "KeyE"}, ""},
    {"Enter", {"Enter", "Enter"}, "\r"},
    {"Escape", {"Escape", "Escape"}, "\x1b"},
    {"Backspace", {"Backspace", "Backspace"}, "\b"},
    {"ArrowLeft", {"ArrowLeft", "ArrowLeft"}, std::string("\0\x4b", 2)},
    {"ArrowDown", {"ArrowDown", "ArrowDown"}, std::string("\0\x50", 2)},
    {"F10", {"F10", "F10"}, std::string("\0\x44", 2)},
    {"CtrlQ", {"q", "KeyQ", true, false}, "\x11"},
    {"CtrlShiftQ", {"Q", "KeyQ", true, false}, "\x11"},
    {"CtrlQOtherLayout", {"\xD0\xB9", "KeyQ", true, false}, "\x11"},
    {"AltQ", {"q", "KeyQ", false, true}, std::string("\0\x10", 2)},
    {"AltEnterIsThePages", {"Enter", "Enter", false, true}, ""},
    {"MetaIsTheBrowsers", {"r", "KeyR", false, false, true}, ""},
    {"KeypadWithoutNumLock", {"ArrowLeft", "Numpad4"}, "4"},
    {"KeypadWithNumLock", {"4", "Numpad4"}, "4"},
    {"LoneModifier", {"Shift", "ShiftLeft"}, ""},
    {"DeadKey", {"Dead", "BracketLeft"}, ""},
    {"Unidentified", {"Unidentified", ""}, ""},
};

INSTANTIATE_TEST_SUITE_P(Page, DomKeys, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Which keydowns the page takes from the browser, with Tab and F2 bound by
// a player.
struct TakeCase {
  const char* name;
  DomKeyEvent event;
  // True when the page keeps the keydown, false when the browser is to have it.
  bool taken;
};

class PageKeys : public ::testing::TestWithParam<TakeCase> {};

TEST_P(PageKeys, OnlyTheGamesKeysAreTaken) {
  // Plays the player's bindings. The length 2 matters here too: compared with an empty string, F2
  // would not match and keys that map to nothing would count as bound.
  const auto bound = [](const std::string& key) {
    return key == "\t" || key == std::string("\0\x3c", 2);
  };
  const DomKeyEvent& event = GetParam().event;
  // The decision gets both the raw event and its mapped string, so a fault in the mapping can fail
  // these cases too.
  EXPECT_EQ(PageTakesKey(event, MapHostKey(HostKeyFromDom(event)), bound), GetParam().taken);
}

// Several rows differ only in a modifier: a plain 1 or ArrowLeft is taken, but Ctrl+1 and
// Alt+ArrowLeft are not. F1 is taken without being bound, F3 is not.
const TakeCase kTakeCases[] = {
    {"Letter", {"g", "KeyG"}, true},
    {"Digit", {"1", "Digit1"}, true},
    {"Space", {" ", "Space"}, true},
    {"Arrow", {"ArrowLeft", "ArrowLeft"}, true},
    {"Escape", {"Escape", "Escape"}, true},
    {"Backspace", {"Backspace", "Backspace"}, true},
    {"KeyHelp", {"F1", "F1"}, true},
    {"CtrlQ", {"q", "KeyQ", true, false}, true},
    {"AltQ", {"q", "KeyQ", false, true}, true},
    {"BoundTab", {"Tab", "Tab"}, true},
    {"BoundF2", {"F2", "F2"}, true},
    {"Reload", {"F5", "F5"}, false},
    {"CtrlReload", {"r", "KeyR", true, false}, false},
    {"Find", {"f", "KeyF", true, false}, false},
    {"Print", {"p", "KeyP", true, false}, false},
    {"ZoomIn", {"=", "Equal", true, false}, false},
    {"TabSwitch", {"1", "Digit1", true, false}, false},
    {"Back", {"ArrowLeft", "ArrowLeft", false, true}, false},
    {"AltMenu", {"f", "KeyF", false, true}, false},
    {"MetaReload", {"r", "KeyR", false, false, true}, false},
    {"Fullscreen", {"F11", "F11"}, false},
    {"DevTools", {"F12", "F12"}, false},
    {"UnboundF3", {"F3", "F3"}, false},
    {"AltEnterIsThePages", {"Enter", "Enter", false, true}, false},
};

INSTANTIATE_TEST_SUITE_P(Page, PageKeys, ::testing::ValuesIn(kTakeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zantil::platform
