/*
 * Shows each player the current keys and, if wanted, asks for five new ones. The questions stand
 * in the player's own well and the key list in the other, so KeysDialog sets CurrentPlayer before
 * each DialogFor, because the player-well painters follow it. Everything is painted on the drawing
 * page and then brought to view with FlipAndSyncWells. New keys go only into KeyBindings in
 * memory; SaveKeyFile is what writes them to the key file.
 */
#include "frontend/keys_dialog.h"

#include <array>
#include <string>

#include "display/big_text.h"
#include "display/frame_clock.h"
#include "display/paint.h"
#include "frontend/frontend_context.h"
#include "frontend/keyfile.h"
#include "platform/glyphs.h"
#include "platform/keymap.h"
#include "play/wells.h"

namespace zantil {
namespace {

using platform::KeyString;
using Keys = std::array<KeyString, 5>;

constexpr char kEscape = platform::kEscapeKey;
// In the order of a player's bindings: the label for key line k and its binding are both at index
// k - 1.
constexpr const char* kLabels[5] = {"LEFT", "RIGHT", "DROP", "SUSPEND", "ROTATE"};

// One line of a message. The column is counted in the BLUE well and moves 46 to the right for RED,
// so column 13 becomes 59.
struct Line {
  const char* text;
  int row;
  int column;
  int colour;
};

constexpr Line kQuestion[] = {{"HERE ARE", 8, 10, kLightCyan},  {"THE KEYS", 9, 10, kLightCyan},
                              {"YOU ARE", 10, 11, kLightCyan},  {"CURRENTLY", 11, 9, kLightCyan},
                              {"USING IN", 12, 11, kLightCyan}, {"GAME PLAY.", 13, 9, kLightCyan},
                              {"WOULD YOU", 15, 9, kWhite},     {"LIKE TO", 16, 12, kWhite},
                              {"CHOOSE", 17, 12, kWhite},       {"DIFFERENT", 18, 10, kWhite},
                              {"KEYS?", 19, 13, kWhite},        {"(Y/N)", 20, 14, kWhite}};

constexpr Line kPressNew[] = {{"PLEASE", 10, 12, kLightCyan},
                              {"PRESS THE", 11, 9, kLightCyan},
                              {"NEW KEY", 12, 11, kLightCyan},
                              {"FOR", 13, 15, kLightCyan}};

void PaintLines(FrontendContext& ctx, const Line* lines, int count) {
  for (int i = 0; i < count; ++i)
    PaintBigTextInPlayerWell(ctx, lines[i].text, lines[i].colour, kBlack,
                             At{lines[i].row, lines[i].column}, display::kDrawingPage);
}

// The cursor keys show as the big arrows; any other key as its bytes.
std::string DisplayText(const KeyString& key) {
  // A zero first byte means that the second is a scan code. The test keeps an ordinary character
  // from being taken for a cursor key.
  if (key.size() == 2 && key[0] == '\0') {
    switch (static_cast<unsigned char>(key[1])) {
      case platform::scan::Up:
        return std::string(1, kUpArrow);
      case platform::scan::Left:
        return std::string(1, kLeftArrow);
      case platform::scan::Right:
        return std::string(1, kRightArrow);
      case platform::scan::Down:
        return std::string(1, kDownArrow);
      default:
        break;
    }
  }
  return key;
}

// Key line k (1..5) of player p's list, which stands in the other well.
void PaintKeyLine(FrontendContext& ctx, int p, const Keys& keys, int k, int colour) {
  // PaintBigText and PaintBoxedBigText take plain screen columns, so the other well is chosen
  // here: player 1's boxes start at column 56, player 2's at 10.
  const int x = p == 1 ? RedWellLeft + 2 : BlueWellLeft + 2;
  // Rows 6, 9, 12, 15 and 18 for k = 1 to 5, which leaves room for the boxes.
  const int row = 3 * k + 3;
  PaintBigText(ctx, kLabels[k - 1], colour, kBlack, At{row, x + 5}, display::kDrawingPage);
  PaintBoxedBigText(ctx, DisplayText(keys[k - 1]), colour, At{row, x + 2}, display::kDrawingPage);
  // The space bar has no letter of its own: its box says SP in the small
  // lettering.
  if (keys[k - 1] == " ") {
    const std::string sp{static_cast<char>(glyph::SmallLetter('S')),
                         static_cast<char>(glyph::SmallLetter('P'))};
    PaintText(ctx, sp, colour, kBlack, At{row, x + 2}, display::kDrawingPage);
  }
}

KeyString NextKey(FrontendContext& ctx) {
  KeyString key;
  do {
    // A frame passes before every poll, so the frame steps and animations keep running while the
    // dialog waits.
    WaitFrames(ctx, 1);
    key = ctx.platform.PollKey();
  } while (key.empty());
  return key;
}

// The refusal beep, when the sound is on.
void Refuse(FrontendContext& ctx) {
  if (!ctx.SoundOn) return;
  ctx.platform.Tone(1666, 1);
  ctx.platform.Tone(1333, 1);
}

// Y or N (Esc counts as N); anything else is refused with the beep.
bool WantsNewKeys(FrontendContext& ctx) {
  for (;;) {
    const KeyString key = NextKey(ctx);
    // Both cases are tested because NextKey returns the key as it was typed.
    if (key == "Y" || key == "y") return true;
    if (key == "N" || key == "n" || key == std::string(1, kEscape)) return false;
    Refuse(ctx);
  }
}

// The next key that the key file can keep; a key made of zero bytes only
// is refused with the beep.
KeyString NextStorableKey(FrontendContext& ctx) {
  for (;;) {
    KeyString key = NextKey(ctx);
    if (KeyFileCanStore(key)) return key;
    Refuse(ctx);
  }
}

void DialogFor(FrontendContext& ctx, int p) {
  ClearWells(ctx, kBothWells);
  WaitFrames(ctx, 15);
  // A working copy: the list shows the new keys as they come in, while KeyBindings keeps the old
  // ones until the end.
  Keys keys = ctx.KeyBindings[p];

  const int playerColour = p == 1 ? 9 : 12;
  PaintBigTextInPlayerWell(ctx, p == 1 ? "BLUE" : "RED", playerColour, kBlack,
                           At{5, p == 1 ? 14 : 15}, display::kDrawingPage);
  PaintBigTextInPlayerWell(ctx, "PLAYER", playerColour, kBlack, At{6, 12}, display::kDrawingPage);
  PaintLines(ctx, kQuestion, static_cast<int>(std::size(kQuestion)));
  for (int k = 1; k <= 5; ++k) PaintKeyLine(ctx, p, keys, k, 15);
  FlipAndSyncWells(ctx, kBothWells);

  // The player's bindings stay as they were, and KeysDialog goes on to the next player, if there
  // is one.
  if (!WantsNewKeys(ctx)) return;

  // A player's number is also the mask of that player's well, so this clears the questions and
  // leaves the key list standing.
  ClearWells(ctx, p);
  PaintLines(ctx, kPressNew, static_cast<int>(std::size(kPressNew)));
  FlipAndSyncWells(ctx, p);

  for (int k = 1; k <= 5; ++k) {
    const std::string label = kLabels[k - 1];
    // Centres the label on the well's columns 8 to 27, counting two cells a letter: "LEFT" starts
    // at 14 and fills 14 to 21.
    PaintBigTextInPlayerWell(ctx, label, kWhite, kBlack,
                             At{15, 18 - static_cast<int>(label.size())}, display::kDrawingPage);
    // Yellow marks the key being asked for; once it is given, the line is painted again in white.
    PaintKeyLine(ctx, p, keys, k, 14);
    // 3 - p is the other well, 2 for player 1 and 1 for player 2, where the key list stands.
    FlipAndSyncWells(ctx, 3 - p);

    KeyString key = NextStorableKey(ctx);
    // Small letters are kept as capitals, so "x" is stored and shown as "X". Two-byte keys pass
    // unchanged.
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = key[0] - 'a' + 'A';
    keys[k - 1] = key;
    PaintKeyLine(ctx, p, keys, k, 15);

    // Blanks the full 20 columns, as the next label may be shorter: ROTATE starts one column to
    // the right of SUSPEND.
    PaintTextInPlayerWell(ctx, std::string(20, ' '), kWhite, kBlack, At{15, 8},
                          display::kDrawingPage);
    FlipAndSyncWells(ctx, kBothWells);
    WaitFrames(ctx, 12);
  }

  ClearWells(ctx, p);
  PaintBigTextInPlayerWell(ctx, "THANK", kWhite, kBlack, At{12, 13}, display::kDrawingPage);
  PaintBigTextInPlayerWell(ctx, "YOU.", kWhite, kBlack, At{13, 15}, display::kDrawingPage);
  FlipAndSyncWells(ctx, p);
  WaitFrames(ctx, 60);
  // The new keys count only once all five are in.
  ctx.KeyBindings[p] = keys;
}

}  // namespace

void KeysDialog(FrontendContext& ctx) {
  const int savedPlayer = ctx.CurrentPlayer;
  for (int p = 1; p <= 2; ++p) {
    ctx.CurrentPlayer = p;
    DialogFor(ctx, p);
  }
  // Put back because the loop leaves CurrentPlayer at 2, and the player-well painters would go on
  // writing to the RED well.
  ctx.CurrentPlayer = savedPlayer;
}

}  // namespace zantil
