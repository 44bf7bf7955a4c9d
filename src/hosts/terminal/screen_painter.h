// Draws pictures of the text screen in a terminal: the escape sequences that
// bring the terminal from the last picture painted to the next one, re-sending
// only the characters that changed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/terminal_options.h"
#include "platform/adapter.h"

namespace zantil::platform {

enum class ColourDepth { TrueColour, Palette256, Standard16 };

// What the environment says of the terminal's colours (each null when unset).
struct ColourEnvironment {
  const char* colorterm = nullptr;  // COLORTERM
  const char* term = nullptr;       // TERM
  const char* tmux = nullptr;       // TMUX: inside tmux
  const char* sty = nullptr;        // STY: inside screen
};
// 24-bit colour when COLORTERM says the terminal has it; else the 16
// standard colours inside tmux or screen, whose outer terminal may have no
// more; else the 256-colour palette when TERM names it; else the 16.
ColourDepth ColourDepthFor(const ColourEnvironment& environment);
// The depth of --colours, or of the environment when the option is not given.
ColourDepth ColourDepthFor(TerminalOptions::Colours colours, const ColourEnvironment& environment);

// The nearest colour of the 256-colour palette's cube and grey ramp.
int NearestPalette256(std::uint32_t rgb);
// The nearest of the 16 standard colours (0..7 normal, 8..15 bright).
int NearestStandard16(std::uint32_t rgb);

// Switches to the alternate screen, hides the cursor and stops line wrap.
std::string_view TerminalEnterSequence();
// Undoes TerminalEnterSequence and resets the colours.
std::string_view TerminalRestoreSequence();

// The smallest terminal that shows the game: two rows of the 25 can be left
// out when the picture does not need them (tmux's pane in a terminal of 24
// rows has 23).
inline constexpr int kMinimumColumns = kColumns;
inline constexpr int kMinimumRows = kRows - 2;

// What a glyph of the game's font is to a reader.
enum class GlyphKind { Blank, Letter, Digit, Sign, Block, FramePiece };

// How the text style shows one glyph code.
struct TextForm {
  GlyphKind kind = GlyphKind::Blank;
  char32_t ch = U' ';
  enum class Big : std::uint8_t {
    No,      // one character in one cell
    Single,  // a big character one cell wide ("I", ".", "!")
    First,   // the left glyph of a two-cell big character
    Second,  // its right glyph
  };
  Big big = Big::No;
  bool small = false;  // a letter, digit or sign of the one-cell lettering
};

// The text style's form of every glyph code: the game's own codes for
// lettering, digits, signs, frames, blocks and the logo, and the font's
// pictures for the rest (an empty glyph is blank, a full one a block, the
// edges of the joined blocks, other frame pieces).
std::array<TextForm, kGlyphs> MakeTextForms(const std::array<std::uint8_t, kFontBytes>& font);

// The too-small notice for a terminal of columns x rows: lines of at most 40
// characters, wrapped further when the terminal is narrower.
std::vector<std::string> TooSmallNotice(int columns, int rows);

class ScreenPainter {
 public:
  ScreenPainter(TerminalOptions::Style style, ColourDepth depth);

  // The terminal's size in characters; the next Paint redraws everything.
  void Resize(int columns, int rows);
  // The next Paint redraws everything (the screen was cleared or lost).
  void Invalidate();
  // The terminal is large enough to show the game.
  bool Fits() const { return columns_ >= kMinimumColumns && rows_ >= kMinimumRows; }
  // The bytes that show this picture, or the too-small notice; "" when the
  // terminal shows it already. They stay until the next Paint.
  const std::string& Paint(const Picture& picture);
  // Terminal characters per cell side: 1, or more in the glyph styles when
  // the terminal is large enough.
  int Scale() const;
  // The picture last given to Paint.
  const Picture& LastPicture() const { return last_; }
  // The screen rows (0..24) left out of the last picture, top first.
  std::vector<int> LeftOutRows() const {
    std::vector<int> rows;
    for (int row = 0; row < kRows; ++row)
      if (leftOut_[static_cast<std::size_t>(row)]) rows.push_back(row);
    return rows;
  }
  // The first of them, or -1.
  int LeftOutRow() const {
    const auto rows = LeftOutRows();
    return rows.empty() ? -1 : rows.front();
  }
  // Lines written over the middle of the picture from the next Paint on,
  // on a band of their own; none take it away, and the picture under it
  // comes back.
  void SetOverlay(std::span<const std::string> lines);

 private:
  struct Cell {
    char32_t ch = U' ';
    std::uint32_t fg = 0;
    std::uint32_t bg = 0;
    bool operator==(const Cell&) const = default;
  };
  static void Solid(Cell& cell);

  // Returns whether the font's drawings were made afresh.
  bool PrepareFont(const Picture& picture, int scale);
  // The glyph styles' drawing of every glyph: scale x scale characters.
  void CutGlyphsIntoParts(const std::array<std::uint8_t, kFontBytes>& font, int scale);
  // Build the rows marked dirty into picture_.
  void BuildText(const Picture& picture, const std::array<std::uint32_t, 16>& colours,
                 const std::array<bool, kRows>& dirty);
  // One row as the text style draws it: kColumns cells into out.
  void TextRow(const Picture& picture, const std::array<std::uint32_t, 16>& colours, int row,
               Cell* out) const;
  void WriteLettering(const Picture& picture, const std::array<std::uint32_t, 16>& colours,
                      int scale, int row);
  void BuildGlyphs(const Picture& picture, const std::array<std::uint32_t, 16>& colours, int scale,
                   const std::array<bool, kRows>& dirty);
  using RowSet = std::array<bool, kRows>;
  RowSet ChooseLeftOutRows(const Picture& picture, const std::array<std::uint32_t, 16>& colours,
                           int count);
  static constexpr int kMaximumScale = 4;
  // Per line of the terminal: whether it is sent.
  using LineFlags = std::array<bool, kRows * kMaximumScale>;
  // The rows of the picture to build again.
  std::array<bool, kRows> DirtyRows(const Picture& picture, int scale, bool newFont);
  // Chooses the row left out and places the picture's rows in next_; the
  // lines that changed.
  LineFlags PlaceRows(const Picture& picture, const std::array<std::uint32_t, 16>& colours,
                      int scale, const std::array<bool, kRows>& dirty);
  // Sends the changed lines of next_ (all of them after a clear) and keeps
  // them as shown.
  void SendChanges(std::string& out, LineFlags changedLines);
  // Sends the lines of next_ marked changed (all of them when full).
  void Emit(std::string& out, bool full, const LineFlags& changedLines);
  void SetColours(std::string& out, const Cell& cell);
  void PaintTooSmall(std::string& out);
  // Writes the overlay's band into next_ and marks its lines changed.
  void ApplyOverlay(LineFlags& changedLines);

  TerminalOptions::Style style_;
  ColourDepth depth_;
  int columns_ = 80;
  int rows_ = 25;
  bool full_ = true;
  bool havePicture_ = false;
  bool tooSmallShown_ = false;
  Picture last_;
  // Per row of last_: a bit for each palette register its cells show.
  std::array<std::uint16_t, kRows> rowRegisters_{};
  // The whole picture in characters: kColumns x kRows cells of scale x
  // scale characters each.
  std::vector<Cell> picture_;
  // What the terminal shows: width_ x height_ characters from (left_, top_),
  // the picture less the row left out.
  int width_ = 0, height_ = 0, left_ = 0, top_ = 0;
  RowSet leftOut_{};
  // Since which frame the bottom and top rows could go, as preferred.
  std::optional<std::uint64_t> preferredSince_;
  static constexpr std::uint64_t kSettleFrames = 70;
  std::vector<Cell> shown_;
  std::string out_;  // what the last Paint sent, its buffer kept
  std::vector<std::string> overlay_;
  bool overlayChanged_ = false;
  std::vector<Cell> next_;
  // The SGR colours in force at the terminal; kNoColour when unknown.
  std::uint32_t currentFg_ = 0, currentBg_ = 0;
  // The nearest 256-palette colours found so far, a colour a slot.
  struct Nearest {
    std::uint32_t rgb = kNoNearest;
    int index = 0;
  };
  static constexpr std::uint32_t kNoNearest = 0xFFFFFFFFu;
  std::array<Nearest, 32> nearest_{};
  // Per-glyph drawings of the font in use.
  std::array<std::uint8_t, kFontBytes> preparedFont_{};
  std::uint64_t preparedFontVersion_ = 0;
  int preparedScale_ = 0;
  bool fontPrepared_ = false;
  std::array<TextForm, kGlyphs> forms_{};
  std::array<std::uint8_t, kGlyphs> plain_{};  // 0 drawn, 1 empty, 2 full
  std::array<bool, kGlyphs> thinLine_{};       // a line along one edge
  std::vector<std::uint8_t> parts_;            // glyph styles: scale x scale per glyph
};

}  // namespace zantil::platform
