/*
 * Paints the two score tables and runs the entry of a player's initials after a game.
 * EnterInitials reloads the tables, and for a qualifying score shows the texts, edits the buffer,
 * files the result and saves. Its progress is kept in ctx.entry, so that FileScoresAtClose can
 * finish the job if the program closes midway. Players must be taken in ascending order, since
 * EntriesDone stands for everyone up to that number.
 */
#include "scores/score_display.h"

#include <string>
#include <utility>

#include "display/big_text.h"
#include "display/frame_clock.h"
#include "display/paint.h"
#include "platform/keymap.h"
#include "play/wells.h"
#include "scores/score_file.h"
#include "scores/scores_context.h"

namespace zantil {
namespace {

constexpr int kInitialsRow = 18;
constexpr int kNormalBackground = kBlack;
constexpr int kCursorBackground = kLightBlue;

const std::string kEnter(1, platform::kEnterKey);
const std::string kEsc(1, platform::kEscapeKey);
const std::string kBackspace(1, platform::kBackspaceKey);
const std::string kLeft = platform::ExtendedKey(platform::scan::Left);
const std::string kRight = platform::ExtendedKey(platform::scan::Right);

// Character k (1..3) of the buffer under the texts, on both pages.
void DrawInitial(ScoresContext& ctx, const std::string& buffer, int k, bool cursor) {
  const int background = cursor ? kCursorBackground : kNormalBackground;
  // Letters are two cells wide, so the three stand at columns 15, 17 and 19.
  const int column = 13 + 2 * k;
  PaintBigTextInPlayerWell(ctx, " ", kWhite, background, At{kInitialsRow, column},
                           display::kBothPages);
  PaintBigTextInPlayerWell(ctx, buffer.substr(static_cast<std::size_t>(k - 1), 1), kWhite,
                           background, At{kInitialsRow, column}, display::kBothPages);
}

platform::KeyString WaitForKey(ScoresContext& ctx) {
  for (;;) {
    // Polls once a frame instead of spinning; a key is handed over one frame after it was read.
    platform::KeyString key = ctx.platform.PollKey();
    WaitFrames(ctx, 1);
    if (!key.empty()) return key;
  }
}

// Edits the buffer until Enter (true) or Esc (false).
bool EditInitials(ScoresContext& ctx, std::string& buffer) {
  ctx.platform.SetScreenKeys(platform::ScreenKeys::Initials);
  for (int k = 1; k <= 3; ++k) DrawInitial(ctx, buffer, k, false);
  // Throws away keys still queued from play, which would otherwise be taken as initials or as
  // Enter.
  while (!ctx.platform.PollKey().empty()) {
  }
  int pos = 1;
  DrawInitial(ctx, buffer, pos, true);
  for (;;) {
    const platform::KeyString key = WaitForKey(ctx);
    if (key == kEnter) {
      DrawInitial(ctx, buffer, pos, false);
      return true;
    }
    // The cursor stays painted here; EnterInitials wipes the well afterwards and files nothing.
    if (key == kEsc) return false;
    // Backspace only steps left; the letter stays until another is typed over it.
    if (key == kLeft || key == kBackspace) {
      if (pos > 1) {
        DrawInitial(ctx, buffer, pos, false);
        --pos;
        DrawInitial(ctx, buffer, pos, true);
      }
    } else if (key == kRight) {
      if (pos < 3) {
        DrawInitial(ctx, buffer, pos, false);
        ++pos;
        DrawInitial(ctx, buffer, pos, true);
      }
    } else if (key.size() == 1) {
      // Longer key strings are ignored, and so is anything but a letter. On the third position the
      // cursor stays put, so a further letter replaces the last one.
      char c = key[0];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c >= 'A' && c <= 'Z') {
        buffer[static_cast<std::size_t>(pos - 1)] = c;
        DrawInitial(ctx, buffer, pos, true);
        if (pos < 3) {
          DrawInitial(ctx, buffer, pos, false);
          ++pos;
          DrawInitial(ctx, buffer, pos, true);
        }
      }
    }
  }
}

// Files player p's score with these initials into both tables and moves
// the other player's new rows that it pushed down.
void FileEntry(ScoresContext& ctx, int p, const std::string& initials) {
  auto& entry = ctx.entry;
  for (int t = 0; t <= 1; ++t) {
    // The row is -1 when the score misses this table, which can happen because qualifying for one
    // of the two is enough.
    const int row = InsertScore(ctx, t, ctx.Score[p], initials);
    ctx.EntryRow[t][p] = row;
    if (row >= 1) {
      entry.Filed[t][p] = ctx.ScoreTables[t][row];
      entry.FiledOrder[t][p] = ++entry.Filings;
    }
  }
  entry.LastInitials[p] = initials;
  if (ctx.PlayerMask != kBothWells) return;
  const int o = 3 - p;
  for (int t = 0; t <= 1; ++t) {
    int& other = ctx.EntryRow[t][o];
    // With the other player's row at 4, an entry filed at 4 or above moves it to 5, while one at 6
    // leaves it. The test for >= 1 is needed because a miss, -1, would otherwise count as filed
    // above. A row pushed past TableSize has left the table.
    if (ctx.EntryRow[t][p] >= 1 && other >= ctx.EntryRow[t][p]) ++other;
    if (other > TableSize) other = -1;
  }
}

// Player p has no new entry (yet) in either table.
void ForgetEntry(ScoresContext& ctx, int p) {
  for (int t = 0; t <= 1; ++t) {
    ctx.EntryRow[t][p] = -1;
    // Without the reset, the next reading would look up the earlier entry and mark its row again.
    ctx.entry.Filed[t][p].reset();
  }
}

// The initials an entry starts from: the player's last, else blanks.
std::string StartingInitials(const ScoresContext& ctx, int p) {
  // The result is exactly three characters, which DrawInitial and EditInitials rely on when they
  // index the buffer.
  std::string initials = ctx.entry.LastInitials[p].empty() ? "   " : ctx.entry.LastInitials[p];
  initials.resize(3, ' ');
  return initials;
}

// The texts in player p's well and the entry's tune.
void ShowEntryTexts(ScoresContext& ctx, int p) {
  WaitFrames(ctx, 15);
  struct Line {
    int row, column;
    const char* text;
    int foreground;
  };
  static constexpr Line kLines[] = {
      {7, 13, "GREAT", kWhite},          {8, 12, "SCORE!!", kWhite},
      {10, 9, "TYPE YOUR", kLightCyan},  {11, 12, "INITIALS", kLightCyan},
      {12, 13, "BELOW,", kLightCyan},    {14, 8, "THEN PRESS", kLightCyan},
      {15, 11, "``ENTER''", kLightCyan},
  };
  for (const Line& line : kLines)
    PaintBigTextInPlayerWell(ctx, line.text, line.foreground, kBlack, At{line.row, line.column},
                             display::kDrawingPage);
  // The player number serves as the well mask: 1 BLUE, 2 RED.
  FlipAndSyncWells(ctx, p);

  if (ctx.SoundOn) {
    ctx.platform.PlayMusic("MBMLT255L64");
    // Runs of three falling notes that climb from 52, 36, 20 to 84, 68, 52; 84 is the highest note
    // N accepts.
    for (int a = 20; a <= 52; a += 2) {
      for (int note : {a + 32, a + 16, a}) ctx.platform.PlayMusic("N" + std::to_string(note));
    }
  }
}

}  // namespace

void ShowBestScores(ScoresContext& ctx, int pageMask) {
  // Read afresh each time, so entries saved by other running instances appear too.
  LoadScoreTables(ctx);
  PaintBigText(ctx, "ALL-TIME BEST", kWhite, kBlack, At{10, 15}, pageMask);
  PaintBigText(ctx, "TODAY'S BEST", kWhite, kBlack, At{10, 46}, pageMask);
  for (int i = 1; i <= TableSize; ++i) {
    const int row = 11 + i;
    const int colour = ctx.RowColours[i];
    for (int t = 0; t <= 1; ++t) {
      const ScoreEntry& entry = ctx.ScoreTables[t][i];
      const int initialsColumn = t == 0 ? 31 : 61;
      PaintBigText(ctx, "   ", colour, kBlack, At{row, initialsColumn}, pageMask);
      PaintBigText(ctx, entry.initials, colour, kBlack, At{row, initialsColumn}, pageMask);
      const std::string number = BigNumber(entry.score);
      const int end = t == 0 ? 29 : 59;
      // Right-aligned: the last character lands in column 28 or 58, whatever the length.
      PaintText(ctx, number, colour, kBlack, At{row, end - static_cast<int>(number.size())},
                pageMask);
    }
  }
}

void EnterInitials(ScoresContext& ctx) {
  const int p = ctx.CurrentPlayer;
  auto& entry = ctx.entry;
  // Qualifies compares with the last row of each table, so the tables must be current first.
  LoadScoreTables(ctx);
  ForgetEntry(ctx, p);
  if (!Qualifies(ctx, ctx.Score[p])) {
    // A score that does not qualify also counts as done, so a later close passes over this player.
    entry.EntriesDone = p;
    return;
  }
  // The buffer is kept where a close of the program finds it.
  entry.Editing = StartingInitials(ctx, p);
  entry.EditingPlayer = p;
  bool confirmed = false;
  try {
    ShowEntryTexts(ctx, p);
    confirmed = EditInitials(ctx, entry.Editing);
  } catch (const platform::QuitRequested&) {
    // The window closed (or Ctrl+C) during the entry: the score is filed
    // with the initials as they stand, as Enter would have filed them, and
    // so is RED's when RED's entry would come next.
    FileScoresAtClose(ctx);
    throw;
  }
  ctx.platform.SetScreenKeys(platform::ScreenKeys::Menu);
  entry.EditingPlayer = 0;
  if (confirmed) FileEntry(ctx, p, entry.Editing);
  // Runs after Esc too, which gives entries left over from a failed save another try.
  SaveScoreTables(ctx);
  entry.EntriesDone = p;
  ClearWells(ctx, p);
}

void FileScoresAtClose(ScoresContext& ctx) {
  auto& entry = ctx.entry;
  // Takes the editing player and clears the field in one step, so the buffer is not used for a
  // second filing.
  const int editing = std::exchange(entry.EditingPlayer, 0);
  LoadScoreTables(ctx);
  bool filed = false;
  // If BLUE is typing when a game for two closes, EntriesDone is 0: BLUE is filed with the buffer,
  // then RED with the starting initials. RED's score is judged against tables that already hold
  // BLUE's.
  for (int p = entry.EntriesDone + 1; p <= ctx.PlayerCount; ++p) {
    ForgetEntry(ctx, p);
    if (!Qualifies(ctx, ctx.Score[p])) continue;
    FileEntry(ctx, p, p == editing ? entry.Editing : StartingInitials(ctx, p));
    filed = true;
  }
  // Marks everyone as done, so calling this again files nothing twice.
  entry.EntriesDone = ctx.PlayerCount;
  if (filed) SaveScoreTables(ctx);
}

}  // namespace zantil
