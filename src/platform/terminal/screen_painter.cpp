/*
 * Turns a picture of character cells, palette and font into the escape sequences and UTF-8 text
 * that bring a terminal up to date. `Paint` drives the work: `PrepareFont` matches glyphs to
 * characters, `BuildText` or `BuildGlyphs` fills `next_`, and `Emit` sends what differs from
 * `shown_`, after which the two buffers swap. `shown_`, `currentFg_` and `currentBg_` mirror the
 * terminal's state, so the returned bytes must reach it complete and in order. When something else
 * has disturbed the screen, `Invalidate` must come before the next `Paint`.
 */
#include "platform/terminal/screen_painter.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zantil::platform {

namespace {

// Stands for "the terminal's colour is unknown". A 24-bit RGB value never equals it, so the next
// visible colour is sent whatever it is.
constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;

// ---- the text style's characters -----------------------------------------

// Glyph codes that stand for a character of text. The big letters, digits
// and signs have fixed codes; the small letters and digits are where this
// game's font keeps them.
struct TextGlyphs {
  // 0 means the glyph has no text character; the second half of a pair also stays 0 and is
  // recognised by its code, first + 1.
  std::array<char32_t, kGlyphs> narrow{};  // the character of one glyph
  std::array<bool, kGlyphs> pairFirst{};   // first glyph of a two-glyph character
  std::array<bool, kGlyphs> small{};       // a letter, digit or sign of the small font
};

TextGlyphs MakeTextGlyphs() {
  TextGlyphs t;
  // Records the first code only. `BuildText` checks for first + 1 in the neighbouring cell before
  // it joins the two.
  const auto pair = [&t](int first, char32_t ch) {
    t.narrow[first] = ch;
    t.pairFirst[first] = true;
  };
  for (int k = 0; k < 8; ++k) pair(160 + 2 * k, U'A' + k);  // A..H
  t.narrow[176] = U'I';
  for (int k = 9; k <= 15; ++k) pair(159 + 2 * k, U'A' + k);   // J..P
  for (int k = 16; k <= 25; ++k) pair(160 + 2 * k, U'A' + k);  // Q..Z
  for (int d = 0; d < 10; ++d) pair(128 + 2 * d, U'0' + d);
  pair(153, U'?');
  pair(158, U'/');
  const std::pair<int, char32_t> singles[] = {{148, U'.'},
                                              {149, U':'},
                                              {150, U','},
                                              {151, U';'},
                                              {152, U'!'},
                                              {155, U'`'},
                                              {156, U'\''},
                                              {157, U'-'},
                                              {212, U'('},
                                              {213, U')'},
                                              // big arrows, two cells each: right, left, up, down
                                              {111, U'-'},
                                              {112, U'>'},
                                              {113, U'<'},
                                              {114, U'-'},
                                              {115, U'/'},
                                              {116, U'\\'},
                                              {117, U'\\'},
                                              {118, U'/'},
                                              // the frame of a boxed key
                                              {47, U'╭'},
                                              {48, U'─'},
                                              {49, U'╮'},
                                              {50, U'╰'},
                                              {51, U'─'},
                                              {52, U'╯'},
                                              {56, U'│'},
                                              {57, U'│'},
                                              // small signs and digits of this game's font
                                              {53, U'0'},
                                              {54, U'1'},
                                              {55, U'2'},
                                              {58, U'3'},
                                              {59, U'4'},
                                              {60, U'5'},
                                              {61, U'6'},
                                              {62, U'7'},
                                              {63, U'8'},
                                              {214, U'9'},
                                              {215, U'.'},
                                              {217, U'-'},
                                              {218, U','},
                                              {220, U':'},
                                              {221, U'!'},
                                              {222, U'\''},
                                              {223, U'/'}};
  // Glyphs entered here occupy one cell each; those that are also flagged `small` get the
  // terminal's own letters in `BuildGlyphs` instead of sextants.
  for (const auto& [code, ch] : singles) t.narrow[code] = ch;
  for (int code : {53, 54, 55, 58, 59, 60, 61, 62, 63, 214, 215, 217, 218, 220, 221, 222, 223})
    t.small[code] = true;
  // Small letters: A..Q at 79..95, R..Z at 119..127, and the logo's own line.
  for (int k = 0; k < 17; ++k) t.narrow[79 + k] = U'A' + k, t.small[79 + k] = true;
  for (int k = 0; k < 9; ++k) t.narrow[119 + k] = U'R' + k, t.small[119 + k] = true;
  const char32_t logoLine[] = U"PIECFALPUZZLE";
  // Codes 15 to 27 take the 13 characters in order, so a change to the string needs the same
  // change to the loop's count.
  for (int k = 0; k < 13; ++k) t.narrow[15 + k] = logoLine[k], t.small[15 + k] = true;
  return t;
}

const TextGlyphs& Text() {
  // Built at the first call and shared by all painters afterwards.
  static const TextGlyphs table = MakeTextGlyphs();
  return table;
}

// Printable ASCII lies in the same order at U+FF01, so a fixed offset is enough: A, 0x41, becomes
// 0xFF21. Other characters come back unchanged and may be one cell wide, while callers mark the
// result as filling two cells; the pair and small tables therefore hold ASCII only.
char32_t FullWidth(char32_t ch) { return ch >= 0x21 && ch <= 0x7E ? ch - 0x21 + 0xFF01 : ch; }

// Block and line characters with the 8 x 14 dots they cover, for glyphs that
// are no text: the nearest one stands for the glyph.
struct Shape {
  char32_t ch;
  // One byte per scan line with 0x80 as the leftmost dot, the same layout as the font, so that
  // `PrepareFont` can compare the two by XOR.
  std::array<std::uint8_t, kScanLines> lines;
};

// The order of the list matters: `PrepareFont` replaces its choice only for a strictly smaller
// distance, so of equally near shapes the earlier one wins.
std::vector<Shape> MakeShapes() {
  std::vector<Shape> shapes;
  const auto rows = [](int from, int to, std::uint8_t bits) {
    std::array<std::uint8_t, kScanLines> l{};
    for (int i = from; i < to; ++i) l[i] = bits;
    return l;
  };
  shapes.push_back({U' ', rows(0, 0, 0)});
  shapes.push_back({U'█', rows(0, kScanLines, 0xFF)});
  // quadrants: bit 0 upper left, 1 upper right, 2 lower left, 3 lower right
  const char32_t quadrant[16] = {0,    U'▘', U'▝', U'▀', U'▖', U'▌', U'▞', U'▛',
                                 U'▗', U'▚', U'▐', U'▜', U'▄', U'▙', U'▟', 0};
  // Patterns 0 and 15 are left out because the blank and the full block are already in the list.
  for (int q = 1; q < 15; ++q) {
    std::array<std::uint8_t, kScanLines> l{};
    for (int i = 0; i < kScanLines; ++i) {
      const int half = i < 7 ? 0 : 2;
      // `half` moves the pair of bits for the current half down to bits 0 and 1. Pattern 6 gives
      // 0x0F in the upper seven lines and 0xF0 in the lower seven, which is ▞.
      l[i] = static_cast<std::uint8_t>(((q >> half) & 1 ? 0xF0 : 0) |
                                       ((q >> half >> 1) & 1 ? 0x0F : 0));
    }
    shapes.push_back({quadrant[q], l});
  }
  // lower eighths, the upper eighth, left eighths, the right eighth
  for (int k = 1; k <= 7; ++k) {
    // Four eighths are the lower and left halves, already present among the quadrants.
    if (k == 4) continue;
    // Rounds k eighths of 14 lines to the nearest whole line: k = 1 gives 2 lines, k = 3 gives 5,
    // k = 7 gives 12.
    const int lines = (kScanLines * k + 4) / 8;
    shapes.push_back(
        {static_cast<char32_t>(U'▁' + k - 1), rows(kScanLines - lines, kScanLines, 0xFF)});
    // The left blocks grow wider as their code falls, hence the minus. For k = 3 the shift leaves
    // 0xE0 in the low byte, three dots from the left, to go with ▍.
    shapes.push_back({static_cast<char32_t>(U'▏' - k + 1),
                      rows(0, kScanLines, static_cast<std::uint8_t>(0xFF00 >> k))});
  }
  shapes.push_back({U'▔', rows(0, 2, 0xFF)});
  shapes.push_back({U'▕', rows(0, kScanLines, 0x01)});
  // thin lines: bit 0 left arm, 1 right arm, 2 upper arm, 3 lower arm
  const std::pair<int, char32_t> lines[] = {{3, U'─'},  {12, U'│'}, {10, U'┌'}, {9, U'┐'},
                                            {6, U'└'},  {5, U'┘'},  {14, U'├'}, {13, U'┤'},
                                            {11, U'┬'}, {7, U'┴'},  {15, U'┼'}};
  for (const auto& [arms, ch] : lines) {
    std::array<std::uint8_t, kScanLines> l{};
    for (int i = 0; i < kScanLines; ++i) {
      if ((arms & 4) && i < 8) l[i] |= 0x18;
      if ((arms & 8) && i >= 6) l[i] |= 0x18;
      if (i == 6 || i == 7)
        l[i] |= static_cast<std::uint8_t>(((arms & 1) ? 0xF8 : 0) | ((arms & 2) ? 0x1F : 0));
    }
    shapes.push_back({ch, l});
  }
  return shapes;
}

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = MakeShapes();
  return shapes;
}

// The sextant character of a 2 x 3 pattern: bit 0 upper left, 1 upper
// right, 2 middle left ... 5 lower right.
char32_t Sextant(int bits) {
  if (bits == 0) return U' ';
  if (bits == 63) return U'█';
  // Unicode's sextant range leaves out the patterns that already had characters: blank, full, left
  // half (21) and right half (42). The codes after each omission move down by one, so 22 becomes
  // U+1FB14 and 43 becomes U+1FB28.
  if (bits == 21) return U'▌';
  if (bits == 42) return U'▐';
  return static_cast<char32_t>(0x1FB00 + bits - 1 - (bits > 21) - (bits > 42));
}

// Each further byte carries six bits under the prefix 0x80. █, U+2588, comes out as E2 96 88; the
// sextants lie above U+FFFF and take four bytes.
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

void AppendNumber(std::string& out, unsigned value) { out += std::to_string(value); }

// The blink phase counts only while blinking is on; otherwise a phase change alone would cause a
// needless repaint.
bool SamePicture(const Picture& a, const Picture& b) {
  return a.cells == b.cells && a.palette == b.palette && a.font == b.font && a.blink == b.blink &&
         (!a.blink || a.blinkPhaseOn == b.blinkPhaseOn);
}

// A cell's glyph and colours as the adapter shows them.
struct CellLook {
  int glyph;
  std::uint32_t fg;
  std::uint32_t bg;
  bool visible;  // the foreground shows (blinking text can be in its off phase)
};

// `at` is the index of the cell's glyph entry, with the attribute right after it, so callers pass
// twice the cell number. With blinking on, the attribute's top bit selects blinking instead of a
// bright background: 0x9E is colour 14 on 9 without blinking, but blinking 14 on 1 with it.
CellLook Look(const Picture& picture, const std::array<std::uint32_t, 16>& colours, int at) {
  const int glyph = picture.cells[at];
  const int attribute = picture.cells[at + 1];
  int background = attribute >> 4;
  bool visible = true;
  if (picture.blink) {
    background &= 7;
    if ((attribute & 0x80) && !picture.blinkPhaseOn) visible = false;
  }
  return {glyph, colours[attribute & 15], colours[background], visible};
}

}  // namespace

ColourDepth ColourDepthFor(const char* colorterm) {
  // A null pointer, as `getenv` returns for an unset variable, and any value other than the two
  // exact lower-case names select the 256-colour palette.
  if (!colorterm) return ColourDepth::Palette256;
  const std::string_view value = colorterm;
  return value == "truecolor" || value == "24bit" ? ColourDepth::TrueColour
                                                  : ColourDepth::Palette256;
}

// Searches the 6 x 6 x 6 cube and the 24 greys, and leaves out entries 0 to 15, whose colours
// depend on the terminal's theme. 0xAA5500 gives levels 3, 1 and 0, entry 16 + 108 + 6 = 130. For
// 0x555555 the cube's best is 95 in each channel, distance 300, but grey 88 is at 27, so entry 240
// wins.
int NearestPalette256(std::uint32_t rgb) {
  const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const auto level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
    return best;
  };
  // The squared distance is a sum over the channels, so the nearest level of each channel together
  // gives the nearest colour of the cube.
  const int ri = level(r), gi = level(g), bi = level(b);
  const auto distance = [&](int cr, int cg, int cb) {
    return (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b);
  };
  int best = 16 + 36 * ri + 6 * gi + bi;
  int bestDistance = distance(kLevels[ri], kLevels[gi], kLevels[bi]);
  for (int i = 0; i < 24; ++i) {
    const int v = 8 + 10 * i;
    if (const int d = distance(v, v, v); d < bestDistance) {
      best = 232 + i;
      bestDistance = d;
    }
  }
  return best;
}

// Switches to the alternate screen, hides the cursor and turns off automatic wrapping, so that a
// character in the last column does not carry the cursor to the next line. The restoring sequence
// resets the colours, then undoes these in reverse order.
std::string_view TerminalEnterSequence() { return "\x1b[?1049h\x1b[?25l\x1b[?7l"; }
std::string_view TerminalRestoreSequence() { return "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l"; }

ScreenPainter::ScreenPainter(TerminalOptions::Style style, ColourDepth depth)
    : style_(style), depth_(depth) {}

// Invalidates even if the size is unchanged, so the next `Paint` redraws everything.
void ScreenPainter::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  Invalidate();
}

// Makes the next `Paint` clear and redraw even an unchanged picture, send its colours again and,
// on a small terminal, repeat the message with the current size.
void ScreenPainter::Invalidate() {
  full_ = true;
  tooSmallShown_ = false;
  currentFg_ = currentBg_ = kNoColour;
}

int ScreenPainter::Scale() const {
  if (style_ != TerminalOptions::Style::Glyphs) return 1;
  // The largest whole factor that fits both ways: 200 x 60 characters allow 2, and 239 x 80 also
  // only 2, because the width limits it.
  return std::max(1, std::min(columns_ / kColumns, rows_ / kRows));
}

std::string ScreenPainter::Paint(const Picture& picture) {
  std::string out;
  if (columns_ < kColumns || rows_ < kRows) {
    // The message goes out once; later calls return an empty string until `Invalidate` clears the
    // flag.
    if (!tooSmallShown_) PaintTooSmall(out);
    last_ = picture;
    havePicture_ = true;
    return out;
  }
  if (!full_ && havePicture_ && SamePicture(picture, last_)) return out;
  const int scale = Scale();
  PrepareFont(picture, scale);
  width_ = kColumns * scale;
  height_ = kRows * scale;
  left_ = (columns_ - width_) / 2;
  top_ = (rows_ - height_) / 2;
  next_.assign(static_cast<std::size_t>(width_) * height_, Cell{});
  // The glyph style also comes here when the terminal has no room for scale 2.
  if (scale == 1) {
    BuildText(picture);
  } else {
    BuildGlyphs(picture, scale);
  }
  // `Emit` reads `shown_` with the dimensions of `next_`, so buffers of different size must not be
  // compared and the screen is drawn in full.
  const bool full = full_ || shown_.size() != next_.size();
  Emit(out, full);
  shown_.swap(next_);
  last_ = picture;
  havePicture_ = true;
  full_ = false;
  return out;
}

void ScreenPainter::PrepareFont(const Picture& picture, int scale) {
  // Matching 256-odd shapes of dots for each frame would be wasteful, so the tables are kept until
  // the font or the scale changes.
  if (preparedScale_ == scale && picture.font == preparedFont_) return;
  preparedFont_ = picture.font;
  preparedScale_ = scale;
  const auto& shapes = Shapes();
  for (int g = 0; g < kGlyphs; ++g) {
    const std::uint8_t* lines = &picture.font[g * kScanLines];
    glyphEmpty_[g] = std::all_of(lines, lines + kScanLines, [](std::uint8_t b) { return b == 0; });
    // One more than the greatest possible distance, 14 x 8 = 112 dots, so the first shape is
    // always accepted.
    int best = kScanLines * 8 + 1;
    for (const Shape& shape : shapes) {
      int distance = 0;
      for (int i = 0; i < kScanLines; ++i)
        distance += std::popcount<unsigned>(lines[i] ^ shape.lines[i]);
      if (distance < best) {
        best = distance;
        glyphChar_[g] = shape.ch;
        glyphInverse_[g] = false;
      }
      const bool plain = shape.ch == U' ' || shape.ch == U'█';  // each other's inverse
      // With the colours swapped, the dots that differed agree and the others differ, so the
      // distance becomes 112 minus the plain one. This gives each remaining shape a second form
      // without another list entry.
      if (!plain && kScanLines * 8 - distance < best) {
        best = kScanLines * 8 - distance;
        glyphChar_[g] = shape.ch;
        glyphInverse_[g] = true;
      }
    }
  }
  if (scale < 2) return;
  // Each character covers 8/scale x 14/scale dots of the glyph, split into
  // 2 x 3 parts; a part is lit when its dots are mostly lit.
  sextants_.assign(static_cast<std::size_t>(kGlyphs) * scale * scale, 0);
  const double partWidth = static_cast<double>(kCellWidth) / (2 * scale);
  const double partHeight = static_cast<double>(kScanLines) / (3 * scale);
  for (int g = 0; g < kGlyphs; ++g) {
    const std::uint8_t* lines = &picture.font[g * kScanLines];
    for (int sy = 0; sy < scale; ++sy) {
      for (int sx = 0; sx < scale; ++sx) {
        int bits = 0;
        for (int v = 0; v < 3; ++v) {
          for (int u = 0; u < 2; ++u) {
            // Part borders can fall inside a dot, so each lit dot counts by the area it shares
            // with the part. At scale 2 a part is 2 x 2.33 dots.
            const double x0 = (sx * 2 + u) * partWidth, x1 = x0 + partWidth;
            const double y0 = (sy * 3 + v) * partHeight, y1 = y0 + partHeight;
            double lit = 0;
            for (int y = static_cast<int>(y0); y < kScanLines && y < y1; ++y) {
              const double h = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
              for (int x = static_cast<int>(x0); x < kCellWidth && x < x1; ++x) {
                if (lines[y] & (0x80 >> x))
                  lit += h * (std::min<double>(x + 1, x1) - std::max<double>(x, x0));
              }
            }
            // Two fifths of the area are enough, which keeps thin strokes. At scale 2 the limit is
            // about 1.87 dots: a one-dot stroke through the full height (2.33) lights the part, a
            // single dot does not.
            if (lit >= 0.4 * partWidth * partHeight) bits |= 1 << (v * 2 + u);
          }
        }
        sextants_[(static_cast<std::size_t>(g) * scale + sy) * scale + sx] =
            static_cast<std::uint8_t>(bits);
      }
    }
  }
}

void ScreenPainter::BuildText(const Picture& picture) {
  std::array<std::uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = PaletteColour(picture.palette[i]);
  const TextGlyphs& text = Text();
  for (int row = 0; row < kRows; ++row) {
    Cell* out = &next_[static_cast<std::size_t>(row) * kColumns];
    for (int column = 0; column < kColumns; ++column) {
      const CellLook look = Look(picture, colours, (row * kColumns + column) * 2);
      const int g = look.glyph;
      Cell& cell = out[column];
      cell.fg = look.fg;
      cell.bg = look.bg;
      // Text in its off phase and empty glyphs become a blank, which still shows the background.
      if (!look.visible || glyphEmpty_[g]) {
        cell.ch = U' ';
      } else if (text.pairFirst[g] && column + 1 < kColumns) {
        // A big letter fills two cells: a full-width letter when both halves
        // stand side by side on the same background (a colour sweep may give
        // the halves two foregrounds; the letter takes the first).
        const CellLook right = Look(picture, colours, (row * kColumns + column + 1) * 2);
        if (right.glyph == g + 1 && right.bg == look.bg && right.visible == look.visible &&
            !glyphEmpty_[g + 1]) {
          cell.ch = FullWidth(text.narrow[g]);
          cell.kind = 1;
          Cell& second = out[column + 1];
          second = cell;
          // The second cell keeps the colours for comparison but has no character: `Emit` skips
          // kind 2, since the wide letter already covers it. The extra column step keeps the loop
          // from overwriting it.
          second.ch = 0;
          second.kind = 2;
          ++column;
          continue;
        }
        // A first half without its partner, such as one in the last column, becomes an ordinary
        // narrow letter.
        cell.ch = text.narrow[g];
      } else if (text.narrow[g] != 0) {
        cell.ch = text.narrow[g];
      } else if (g >= 224) {
        // A half of a joined block: filled in its colour, with a dark line on
        // its outer side when it joins nothing there.
        const std::uint8_t outer = (g & 1) ? 0x01 : 0x80;
        int edge = 0;
        // Looks at the outermost dots of the eight middle lines, 3 to 10; fewer than four lit ones
        // mean that no edge line is drawn.
        for (int i = 3; i <= 10; ++i) edge += (picture.font[g * kScanLines + i] & outer) != 0;
        if (edge < 4) {
          cell.ch = U'█';
        } else if (g & 1) {
          cell.ch = U'▉';
        } else {
          cell.ch = U'▏';
          // ▏ covers only the left eighth, so swapped colours put the background colour in that
          // line and the foreground in the other seven eighths.
          std::swap(cell.fg, cell.bg);
        }
      } else {
        cell.ch = glyphChar_[g];
        if (glyphInverse_[g]) std::swap(cell.fg, cell.bg);
      }
    }
  }
  // Only one colour of a blank or a full block shows.
  for (Cell& cell : next_) {
    // Clearing the colour that cannot be seen makes such cells compare equal, so `Emit` does not
    // resend them when only that colour changes. It must follow the colour swaps above.
    if (cell.ch == U' ') cell.fg = 0;
    if (cell.ch == U'█') cell.bg = 0;
  }
}

void ScreenPainter::BuildGlyphs(const Picture& picture, int scale) {
  std::array<std::uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = PaletteColour(picture.palette[i]);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const CellLook look = Look(picture, colours, (row * kColumns + column) * 2);
      // Must match the index order in which `PrepareFont` stores the sextants: glyph, then row,
      // then column.
      const std::uint8_t* parts = &sextants_[static_cast<std::size_t>(look.glyph) * scale * scale];
      if (Text().small[look.glyph] && look.visible && !glyphEmpty_[look.glyph]) {
        // Small text is too fine for sextants: the terminal's own letter,
        // full width, in the cell's upper row.
        for (int sy = 0; sy < scale; ++sy) {
          Cell* line = &next_[static_cast<std::size_t>(row * scale + sy) * width_ + column * scale];
          // Blanks the whole block in the cell's background first, because the letter covers just
          // two characters of its top row. `Paint` calls this method only for scales of 2 or more,
          // so `line[1]` belongs to the same cell.
          for (int sx = 0; sx < scale; ++sx) line[sx] = Cell{U' ', 0, look.bg, 0};
          if (sy == 0) {
            line[0] = Cell{FullWidth(Text().narrow[look.glyph]), look.fg, look.bg, 1};
            line[1] = Cell{0, look.fg, look.bg, 2};
          }
        }
        continue;
      }
      for (int sy = 0; sy < scale; ++sy) {
        for (int sx = 0; sx < scale; ++sx) {
          Cell& cell =
              next_[static_cast<std::size_t>(row * scale + sy) * width_ + column * scale + sx];
          const int bits = look.visible ? parts[sy * scale + sx] : 0;
          cell.ch = Sextant(bits);
          // The same clearing of unseen colours as in `BuildText`.
          cell.fg = bits == 0 ? 0 : look.fg;
          cell.bg = bits == 63 ? 0 : look.bg;
        }
      }
    }
  }
}

// Sends only colours that differ from the terminal's current ones and that the character shows. A
// skipped colour leaves `currentFg_` or `currentBg_` as it was, since the terminal still has the
// old one. If both change they share one sequence, such as `38;5;130;48;5;240`.
void ScreenPainter::SetColours(std::string& out, const Cell& cell) {
  const bool needFg = cell.ch != U' ' && cell.fg != currentFg_;
  const bool needBg = cell.ch != U'█' && cell.bg != currentBg_;
  if (!needFg && !needBg) return;
  out += "\x1b[";
  const auto colour = [&](int base, std::uint32_t rgb) {
    AppendNumber(out, static_cast<unsigned>(base));
    if (depth_ == ColourDepth::TrueColour) {
      out += ";2;";
      AppendNumber(out, rgb >> 16 & 0xFF);
      out += ';';
      AppendNumber(out, rgb >> 8 & 0xFF);
      out += ';';
      AppendNumber(out, rgb & 0xFF);
    } else {
      out += ";5;";
      AppendNumber(out, static_cast<unsigned>(NearestPalette256(rgb)));
    }
  };
  if (needFg) {
    colour(38, cell.fg);
    currentFg_ = cell.fg;
  }
  if (needBg) {
    if (needFg) out += ';';
    colour(48, cell.bg);
    currentBg_ = cell.bg;
  }
  out += 'm';
}

void ScreenPainter::Emit(std::string& out, bool full) {
  if (full) {
    out += "\x1b[0m";
    currentFg_ = currentBg_ = kNoColour;
    // The background is set before the clear because many terminals erase with the current
    // background, which then also fills the margins around the picture.
    Cell black;
    SetColours(out, black);
    out += "\x1b[2J";
  }
  std::vector<bool> changed(static_cast<std::size_t>(width_));
  for (int row = 0; row < height_; ++row) {
    const Cell* now = &next_[static_cast<std::size_t>(row) * width_];
    const Cell* was = full ? nullptr : &shown_[static_cast<std::size_t>(row) * width_];
    for (int c = 0; c < width_; ++c) changed[c] = full || !(now[c] == was[c]);
    if (!full) {
      // A wide character is re-sent whole: writing over either half of one
      // erases both.
      for (bool again = true; again;) {
        again = false;
        for (int c = 0; c < width_; ++c) {
          if (!changed[c]) continue;
          if (c > 0 && !changed[c - 1] && (now[c].kind == 2 || was[c].kind == 2)) {
            changed[c - 1] = again = true;
          }
          if (c + 1 < width_ && !changed[c + 1] && (now[c].kind == 1 || was[c].kind == 1)) {
            changed[c + 1] = again = true;
          }
        }
      }
    }
    int c = 0;
    while (c < width_) {
      if (!changed[c]) {
        ++c;
        continue;
      }
      // A run of changed characters; short unchanged gaps are sent again,
      // which is shorter than moving the cursor over them.
      int end = c + 1;
      // Joins changes that are at most three unchanged cells apart: columns 10, 11 and 15 go out
      // as one run, but 10, 11 and 16 as two.
      for (;;) {
        while (end < width_ && changed[end]) ++end;
        int next = end;
        while (next < width_ && !changed[next] && next - end < 4) ++next;
        if (next < width_ && changed[next] && next - end < 4) {
          end = next;
        } else {
          break;
        }
      }
      out += "\x1b[";
      // The picture's rows and columns count from 0, the terminal's from 1.
      AppendNumber(out, static_cast<unsigned>(top_ + row + 1));
      out += ';';
      AppendNumber(out, static_cast<unsigned>(left_ + c + 1));
      out += 'H';
      for (; c < end; ++c) {
        // The terminal has moved on two columns after the wide character, so the next cell lands
        // correctly without another cursor move.
        if (now[c].kind == 2) continue;
        SetColours(out, now[c]);
        AppendUtf8(out, now[c].ch);
      }
    }
  }
}

void ScreenPainter::PaintTooSmall(std::string& out) {
  out += "\x1b[0m\x1b[2J";
  // The reset leaves the terminal's own default colours, whose RGB values are not known here.
  currentFg_ = currentBg_ = kNoColour;
  const std::string lines[] = {"ZANTIL needs a terminal of at least 80 x 25 characters.",
                               "This one is " + std::to_string(columns_) + " x " +
                                   std::to_string(rows_) +
                                   ": please make it larger or its font smaller."};
  // The lower bound of 0 keeps the position valid on tiny terminals. The text is plain ASCII, so
  // its byte count is its width: the first line, 55 characters, starts at column 8 of 70.
  const int top = std::max(0, rows_ / 2 - 1);
  for (int i = 0; i < 2; ++i) {
    const int length = static_cast<int>(lines[i].size());
    out += "\x1b[";
    AppendNumber(out, static_cast<unsigned>(top + i + 1));
    out += ';';
    AppendNumber(out, static_cast<unsigned>(std::max(0, (columns_ - length) / 2) + 1));
    out += 'H';
    out += lines[i];
  }
  tooSmallShown_ = true;
  full_ = true;  // the picture is drawn afresh once the terminal is large enough
}

}  // namespace zantil::platform
