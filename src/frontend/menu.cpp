/*
 * Draws the two-column menu and turns key presses into a result for the caller. MainMenu gets a
 * key from NextKey, lets TakeKey turn it into a Choice and change settings at once, then blinks
 * the chosen item and acts on it. KEYS, GAMES and SOUND give result 0 and have the menu drawn
 * afresh; a skill, -1 or -2 ends the call. DemoMode serves as a second state of the menu, in which
 * a skill key starts a demonstration instead of a game.
 */
#include "frontend/menu.h"

#include <string>

#include "display/big_text.h"
#include "display/frame_clock.h"
#include "frontend/frontend_context.h"
#include "frontend/keys_dialog.h"
#include "platform/keymap.h"
#include "play/wells.h"

namespace zantil {
namespace {

constexpr int kLeft = 1;   // the BLUE well, also its well mask
constexpr int kRight = 2;  // the RED well
constexpr char kEscape = platform::kEscapeKey;

struct Item {
  const char* key;
  const char* name;
  int nameColour;
  const char* second;  // nullptr when the item has one line
  int secondColour;
};

// Index 0 stays empty so that the item number equals the digit key; CONTINUE is item 5.
constexpr Item kLeftItems[6] = {{},
                                {"1", "NOVICE", kLightMagenta, "7 PCS.", kMagenta},
                                {"2", "AMATEUR", kLightBlue, "14 PCS.", kBlue},
                                {"3", "EXPERT", kLightGreen, "21 PCS.", kGreen},
                                {"4", "DEITY", kYellow, "28 PCS.", kBrown},
                                {"C", "CONTINUE", kLightRed, "GAME", kRed}};

// BlinkKey repaints a key from this list, so its order must match RightItem and the item numbers
// set in TakeKey.
const char* const kRightKeys[6] = {"", "D", "K", "G", "S", "Q"};

// Where the items of a column start: the left column one row lower when
// CONTINUE is not offered.
struct Layout {
  int rowOffset[3];  // per column, added to WellTop
  int column[3];     // base column
};

Layout MenuLayout(bool continueOffered) {
  const int t = continueOffered ? 0 : 1;
  return {{0, t, 0}, {0, BlueWellLeft + 2, RedWellLeft + 2}};
}

int KeyRow(const Layout& layout, int side, int k) {
  return WellTop + layout.rowOffset[side] + 3 * k;
}

// The right column's item k with the current settings.
Item RightItem(const FrontendContext& ctx, int k) {
  switch (k) {
    case 1:
      return {"D", "DEMO", kLightMagenta, nullptr, 0};
    case 2:
      return {"K", "KEYS", kLightBlue, nullptr, 0};
    case 3:
      return {"G", ctx.PlayerMask == kBlueWell ? "SOLO" : "TEAM", kLightGreen, "GAMES",
              kLightGreen};
    case 4:
      return {"S", "SOUND", kYellow, ctx.SoundOn ? "ON" : "OFF", kYellow};
    default:
      return {"Q", "(QUIT)", kLightRed, nullptr, 0};
  }
}

void ShowItem(FrontendContext& ctx, const Layout& layout, int side, int k, const Item& item) {
  const int row = KeyRow(layout, side, k);
  const int column = layout.column[side];
  WaitFrames(ctx, 3);
  PaintBoxedBigText(ctx, item.key, kWhite, At{row, column + 2}, display::kDrawingPage);
  PaintBigText(ctx, item.name, item.nameColour, kBlack, At{row, column + 5}, display::kDrawingPage);
  if (item.second != nullptr)
    PaintBigText(ctx, item.second, item.secondColour, kBlack, At{row + 1, column + 5},
                 display::kDrawingPage);
  // The well row passed here lies one above the key's row on screen, so the three rows brought
  // over include the line above the key and the second line below it. The side doubles as the well
  // mask.
  FlipAndSyncRows(ctx, side, layout.rowOffset[side] + 3 * k, 3);
}

void DrawMenu(FrontendContext& ctx, const Layout& layout, bool continueOffered) {
  ClearWells(ctx, kBothWells);
  for (int k = 1; k <= 5; ++k) {
    if (k == 5 && !continueOffered) continue;
    ShowItem(ctx, layout, kLeft, k, kLeftItems[k]);
  }
  // The right items are built anew at this point because SOLO or TEAM and ON or OFF depend on the
  // context; a changed setting shows only after a redraw.
  for (int k = 1; k <= 5; ++k) ShowItem(ctx, layout, kRight, k, RightItem(ctx, k));
}

void ShowDemoPrompt(FrontendContext& ctx) {
  ClearWells(ctx, kRedWell);
  WaitFrames(ctx, 3);
  PaintBigText(ctx, "PLEASE", kLightMagenta, kBlack, At{10, 58}, display::kDrawingPage);
  PaintBigText(ctx, "SELECT", kLightMagenta, kBlack, At{11, 58}, display::kDrawingPage);
  PaintBigText(ctx, "A SKILL", kLightMagenta, kBlack, At{12, 58}, display::kDrawingPage);
  PaintBigText(ctx, "LEVEL.", kLightMagenta, kBlack, At{13, 59}, display::kDrawingPage);
  FlipAndSyncRows(ctx, kRedWell, 8, 4);
}

// The chosen item's box blinks grey and white and ends white.
void BlinkKey(FrontendContext& ctx, const Layout& layout, int side, int k) {
  const char* key = side == kLeft ? kLeftItems[k].key : kRightKeys[k];
  PaintBoxedBigText(ctx, key, kLightGrey, At{KeyRow(layout, side, k), layout.column[side] + 2},
                    display::kDrawingPage);
  // Only the drawing page got the grey key, so flipping alternates it with the white one on the
  // other page. The count must be even: flips 1, 3 and 5 show grey, flips 2, 4 and 6 white.
  for (int i = 0; i < 6; ++i) {
    FlipPages(ctx);
    WaitFrames(ctx, 5);
  }
  WaitFrames(ctx, 20);
}

platform::KeyString NextKey(FrontendContext& ctx) {
  platform::KeyString key;
  do {
    WaitFrames(ctx, 1);
    key = ctx.platform.PollKey();
  } while (key.empty());
  return key;
}

// Accepts the letter in either case: for Q, 81 - 65 + 97 gives 113, which is q. A key string of
// another length matches no letter.
bool Is(const platform::KeyString& key, char upper) {
  return key.size() == 1 && (key[0] == upper || key[0] == upper - 'A' + 'a');
}

void RefusalBeep(FrontendContext& ctx) {
  if (!ctx.SoundOn) return;
  ctx.platform.Tone(1666, 1);
  ctx.platform.Tone(1333, 1);
}

// What a key at the menu chooses.
struct Choice {
  // Refused beeps and waits for another key; DemoDropped goes back from the demonstration prompt
  // to a redrawn menu.
  enum class Kind { Chosen, Refused, DemoDropped };
  Kind kind = Kind::Chosen;
  int result = 0;          // the menu's result: a skill, -1 (QUIT), -2 (stay)
  int side = 0, item = 0;  // the item that blinks, none when side is 0
};

// The choice of a key, and what it sets at once: the starting round, the
// demonstration, the sound.
Choice TakeKey(FrontendContext& ctx, const platform::KeyString& key, bool lastWasDemo) {
  Choice choice;
  const bool one = key.size() == 1;
  const char c = one ? key[0] : '\0';
  // Skill keys work in both states and leave DemoMode as it is, so after D they start a
  // demonstration.
  if (one && c >= '1' && c <= '4') {
    choice.result = c - '0';
    ctx.StartRound = 1;
    choice.side = kLeft, choice.item = choice.result;
  } else if (Is(key, 'C') && ctx.ReachedRound != 1 && !lastWasDemo) {
    // CONTINUE takes up the skill and round that PlayGame stored: after a game that ended in round
    // 3, StartRound becomes 3.
    choice.result = ctx.LastSkill;
    ctx.StartRound = ctx.ReachedRound;
    choice.side = kLeft, choice.item = 5;
  } else if (Is(key, 'D') && !ctx.DemoMode) {
    // The result stays 0, so MainMenu shows the prompt and waits for a skill; until then the right
    // column's keys are refused.
    ctx.DemoMode = true;
    choice.side = kRight, choice.item = 1;
  } else if (Is(key, 'K') && !ctx.DemoMode) {
    choice.side = kRight, choice.item = 2;
  } else if (key == " " && !ctx.DemoMode) {
    // With side left at 0 nothing blinks and the menu stays intact, so a caller that passes -2
    // back in needs no redraw.
    choice.result = -2;
  } else if (Is(key, 'G') && !ctx.DemoMode) {
    choice.side = kRight, choice.item = 3;
  } else if (Is(key, 'S') && !ctx.DemoMode) {
    ctx.SoundOn = !ctx.SoundOn;
    choice.side = kRight, choice.item = 4;
  } else if (one && c == kEscape && ctx.DemoMode) {
    choice.kind = Choice::Kind::DemoDropped;
  } else if ((Is(key, 'Q') || (one && c == kEscape)) && !ctx.DemoMode) {
    choice.result = -1;
    choice.side = kRight, choice.item = 5;
  } else {
    choice.kind = Choice::Kind::Refused;
  }
  return choice;
}

}  // namespace

void MainMenu(FrontendContext& ctx, int& menuResult) {
  ctx.platform.SetScreenKeys(platform::ScreenKeys::Menu);
  ctx.RoundNumber = 1;
  const bool lastWasDemo = ctx.LastWasDemo;
  const bool continueOffered = ctx.ReachedRound > 1 && !lastWasDemo;
  const Layout layout = MenuLayout(continueOffered);

  for (;;) {
    // The menu (again): drawn unless it is still on screen.
    ctx.DemoMode = false;
    if (menuResult == -2) {
      menuResult = 0;
    } else {
      DrawMenu(ctx, layout, continueOffered);
    }

    bool restart = false;
    while (!restart) {
      const Choice choice = TakeKey(ctx, NextKey(ctx), lastWasDemo);
      menuResult = choice.result;
      // This leaves the inner loop only; the outer one switches DemoMode off and, as the result is
      // 0, draws the menu again.
      if (choice.kind == Choice::Kind::DemoDropped) break;
      if (choice.kind == Choice::Kind::Refused) {
        RefusalBeep(ctx);
        continue;
      }
      const int side = choice.side, item = choice.item;
      if (side != 0) BlinkKey(ctx, layout, side, item);

      if (side == kRight && item == 2) {
        KeysDialog(ctx);
      } else if (side == kRight && item == 3) {
        ctx.PlayerMask = ctx.PlayerMask == kBlueWell ? kBothWells : kBlueWell;
        ctx.PlayerCount = ctx.PlayerMask > 1 ? 2 : 1;
      } else if (side == kRight && item == 1) {
        ShowDemoPrompt(ctx);
        continue;  // the demonstration menu takes the next key
      }

      if (menuResult != 0) {
        // The values -1 and -2 are not skills and leave SkillLevel alone.
        if (menuResult >= 1) ctx.SkillLevel = menuResult;  // the game is played at it
        return;
      }
      restart = true;
    }
  }
}

}  // namespace zantil
