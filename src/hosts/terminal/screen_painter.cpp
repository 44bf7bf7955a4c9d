#include "hosts/terminal/screen_painter.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/glyphs.h"
#include "platform/utf8.h"

namespace zantil::platform {

namespace {

constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;
// The insides of the two wells, as columns counted from 0.
constexpr int kBlueWellInside = 7, kRedWellInside = 53, kWellInsideWidth = 20;
using Big = TextForm::Big;

// ---- the text style's characters -----------------------------------------

void Set(std::array<TextForm, kGlyphs>& forms, int code, GlyphKind kind, char32_t ch,
         Big big = Big::No, bool small = false) {
  forms[code] = TextForm{kind, ch, big, small};
}

GlyphKind KindOf(char32_t ch) {
  if (ch >= U'A' && ch <= U'Z') return GlyphKind::Letter;
  if (ch >= U'0' && ch <= U'9') return GlyphKind::Digit;
  return GlyphKind::Sign;
}

// The big two-cell characters of the lettering, by their first glyph.
void SetBigPair(std::array<TextForm, kGlyphs>& forms, int first, char32_t ch) {
  Set(forms, first, KindOf(ch), ch, Big::First);
  Set(forms, first + 1, KindOf(ch), ch, Big::Second);
}

// The big logo: a wall with three towers, then the name standing on a bar.
constexpr std::u32string_view kLogoWallTop = U"▄█▄▄█▄";
constexpr std::u32string_view kLogoWall = U"██████";
constexpr std::u32string_view kLogoName = U" ZANTIL ";
constexpr std::u32string_view kLogoNameBar = U" ▀▀▀▀▀▀ ";
constexpr std::u32string_view kLogoSmall = U"PIECFALPUZZLE";

bool Lit(const std::uint8_t* lines, int x, int y) { return (lines[y] >> (7 - x)) & 1; }

// The lit dots of one glyph picture, counted by halves of the cell.
struct DotCount {
  int lit = 0, top = 0, bottom = 0, left = 0, right = 0;
};

DotCount CountDots(const std::uint8_t* lines) {
  DotCount count;
  for (int y = 0; y < kScanLines; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      if (!Lit(lines, x, y)) continue;
      ++count.lit;
      (y < kScanLines / 2 ? count.top : count.bottom) += 1;
      (x < kCellWidth / 2 ? count.left : count.right) += 1;
    }
  }
  return count;
}

// How deep (1..3 dots) a thin line runs along one edge of the cell, all its
// lit dots; 0 when the glyph is no such line. `vertical`: the left or right
// edge; `far`: the right or bottom one.
int EdgeLineDepth(const std::uint8_t* lines, int lit, bool vertical, bool far) {
  const int length = vertical ? kScanLines : kCellWidth;
  for (int depth = 1; depth <= 3; ++depth) {
    if (lit != depth * length) continue;
    int count = 0;
    for (int d = 0; d < depth; ++d) {
      const int at = far ? (vertical ? kCellWidth : kScanLines) - 1 - d : d;
      for (int i = 0; i < length; ++i) count += vertical ? Lit(lines, at, i) : Lit(lines, i, at);
    }
    if (count == lit) return depth;
  }
  return 0;
}

// The block character of a thin edge line, or 0.
char32_t EdgeLineCharacter(const std::uint8_t* lines, int lit) {
  if (const int depth = EdgeLineDepth(lines, lit, true, false))
    return static_cast<char32_t>(U'▏' - (depth - 1));
  const std::pair<std::pair<bool, bool>, char32_t> edges[] = {
      {{true, true}, U'▕'}, {{false, false}, U'▔'}, {{false, true}, U'▁'}};
  for (const auto& [where, ch] : edges)
    if (EdgeLineDepth(lines, lit, where.first, where.second) != 0) return ch;
  return 0;
}

// A frame piece: the box-drawing character of its arms, by where the lit
// dots reach the edges; a thick half is a half block.
TextForm FramePieceForm(const std::uint8_t* lines, const DotCount& dots) {
  const auto reaches = [&](int x0, int y0, int dx, int dy, int n) {
    int count = 0;
    for (int i = 0; i < n; ++i) count += Lit(lines, x0 + dx * i, y0 + dy * i);
    return count > 0;
  };
  const bool up = reaches(0, 0, 1, 0, kCellWidth);
  const bool down = reaches(0, kScanLines - 1, 1, 0, kCellWidth);
  const bool west = reaches(0, 0, 0, 1, kScanLines);
  const bool east = reaches(kCellWidth - 1, 0, 0, 1, kScanLines);
  const int arms = (west ? 1 : 0) | (east ? 2 : 0) | (up ? 4 : 0) | (down ? 8 : 0);
  static constexpr char32_t kLines[16] = {U'■', U'─', U'─', U'─', U'│', U'┘', U'└', U'┴',
                                          U'│', U'┐', U'┌', U'┬', U'│', U'┤', U'├', U'┼'};
  if (dots.lit * 2 < kScanLines * kCellWidth) return {GlyphKind::FramePiece, kLines[arms]};
  const char32_t half = dots.top > 2 * dots.bottom   ? U'▀'
                        : dots.bottom > 2 * dots.top ? U'▄'
                        : dots.left > 2 * dots.right ? U'▌'
                        : dots.right > 2 * dots.left ? U'▐'
                                                     : U'█';
  return {GlyphKind::Block, half};
}

// A glyph the game gives no meaning, by its picture: blank when empty, a
// block when full, an edge line or a frame piece when drawn (frames are the
// only other pictures).
TextForm FormOfPicture(const std::uint8_t* lines) {
  const DotCount dots = CountDots(lines);
  if (dots.lit == 0) return {};
  if (dots.lit == kScanLines * kCellWidth) return {GlyphKind::Block, U'█'};
  if (const char32_t edge = EdgeLineCharacter(lines, dots.lit))
    return {GlyphKind::FramePiece, edge};
  return FramePieceForm(lines, dots);
}

void SetBigLettering(std::array<TextForm, kGlyphs>& forms) {
  for (char32_t c = U'A'; c <= U'Z'; ++c)
    if (c != U'I') SetBigPair(forms, glyph::BigLetter(static_cast<char>(c)), c);
  Set(forms, glyph::BigLetter('I'), GlyphKind::Letter, U'I', Big::Single);
  for (int d = 0; d < 10; ++d) SetBigPair(forms, glyph::BigDigit(d), U'0' + d);
  SetBigPair(forms, glyph::BigQuestionMark, U'?');
  SetBigPair(forms, glyph::BigSlash, U'/');
  SetBigPair(forms, glyph::BigArrowRight, U'→');
  SetBigPair(forms, glyph::BigArrowLeft, U'←');
  SetBigPair(forms, glyph::BigArrowUp, U'↑');
  SetBigPair(forms, glyph::BigArrowDown, U'↓');
  const std::pair<int, char32_t> singles[] = {
      {glyph::BigFullStop, U'.'},        {glyph::BigColon, U':'},
      {glyph::BigComma, U','},           {glyph::BigSemicolon, U';'},
      {glyph::BigExclamation, U'!'},     {glyph::BigOpenQuote, U'`'},
      {glyph::BigCloseQuote, U'\''},     {glyph::BigHyphen, U'-'},
      {glyph::BigOpenParenthesis, U'('}, {glyph::BigCloseParenthesis, U')'}};
  for (const auto& [code, ch] : singles) Set(forms, code, GlyphKind::Sign, ch, Big::Single);
}

void SetKeyFrame(std::array<TextForm, kGlyphs>& forms) {
  const std::pair<int, char32_t> frame[] = {
      {glyph::KeyFrameTopLeft, U'╭'},  {glyph::KeyFrameTop, U'─'},
      {glyph::KeyFrameTopRight, U'╮'}, {glyph::KeyFrameBottomLeft, U'╰'},
      {glyph::KeyFrameBottom, U'─'},   {glyph::KeyFrameBottomRight, U'╯'},
      {glyph::KeyFrameLeft, U'│'},     {glyph::KeyFrameRight, U'│'}};
  for (const auto& [code, ch] : frame) Set(forms, code, GlyphKind::FramePiece, ch);
}

void SetSmallLettering(std::array<TextForm, kGlyphs>& forms) {
  const std::pair<int, char32_t> signs[] = {
      {glyph::SmallFullStop, U'.'},    {glyph::SmallHyphen, U'-'},
      {glyph::SmallComma, U','},       {glyph::SmallColon, U':'},
      {glyph::SmallExclamation, U'!'}, {glyph::SmallApostrophe, U'\''},
      {glyph::SmallSlash, U'/'}};
  for (int d = 0; d < 10; ++d)
    Set(forms, glyph::SmallDigit(d), GlyphKind::Digit, U'0' + d, Big::No, true);
  for (const auto& [code, ch] : signs) Set(forms, code, GlyphKind::Sign, ch, Big::No, true);
  for (char32_t c = U'A'; c <= U'Z'; ++c)
    Set(forms, glyph::SmallLetter(static_cast<char>(c)), GlyphKind::Letter, c, Big::No, true);
  for (int k = 0; k < 13; ++k)
    Set(forms, glyph::LogoSmallLetters + k, GlyphKind::Letter, kLogoSmall[k], Big::No, true);
}

void SetLogo(std::array<TextForm, kGlyphs>& forms) {
  for (int k = 0; k < 6; ++k) {
    Set(forms, glyph::LogoWallTop + k, GlyphKind::Block, kLogoWallTop[k]);
    Set(forms, glyph::LogoWall + k, GlyphKind::Block, kLogoWall[k]);
  }
  for (int k = 0; k < 8; ++k) {
    const char32_t name = kLogoName[k];
    Set(forms, glyph::LogoName + k, name == U' ' ? GlyphKind::Blank : GlyphKind::Letter, name);
    const char32_t bar = kLogoNameBar[k];
    Set(forms, glyph::LogoNameBar + k, bar == U' ' ? GlyphKind::Blank : GlyphKind::Block, bar);
  }
  Set(forms, glyph::LogoCursor, GlyphKind::Block, U'█');
}

// The lines-left badge, three cells wide and two high: its digit in the
// middle of the upper row, on the badge's ground.
void SetLinesLeftBadge(std::array<TextForm, kGlyphs>& forms) {
  for (int left = 5; left >= 1; --left) {
    for (int i = 0; i < 3; ++i) {
      Set(forms, glyph::LinesLeftUpper(left) + i, GlyphKind::Blank, U' ');
      Set(forms, glyph::LinesLeftLower(left) + i, GlyphKind::Blank, U' ');
    }
    Set(forms, glyph::LinesLeftUpper(left) + 1, GlyphKind::Digit, U'0' + left);
  }
}

// Joined blocks, two glyphs a cell of the well: filled in the foreground,
// a dark line on the right where the block joins nothing (so neighbouring
// pieces stay apart).
void SetJoinedBlocks(std::array<TextForm, kGlyphs>& forms,
                     const std::array<std::uint8_t, kFontBytes>& font) {
  for (int g = glyph::BlockAlone; g < kGlyphs; g += 2) {
    const std::uint8_t* right = &font[static_cast<std::size_t>(g + 1) * kScanLines];
    int edge = 0;
    for (int y = 3; y <= 10; ++y) edge += Lit(right, kCellWidth - 1, y);
    Set(forms, g, GlyphKind::Block, U'█');
    Set(forms, g + 1, GlyphKind::Block, edge >= 4 ? U'▉' : U'█');
  }
}

}  // namespace

std::array<TextForm, kGlyphs> MakeTextForms(const std::array<std::uint8_t, kFontBytes>& font) {
  std::array<TextForm, kGlyphs> forms{};
  for (int g = 0; g < kGlyphs; ++g) {
    const TextForm form = FormOfPicture(&font[static_cast<std::size_t>(g) * kScanLines]);
    if (form.kind != GlyphKind::Blank) forms[g] = form;
  }
  Set(forms, glyph::Blank, GlyphKind::Blank, U' ');
  Set(forms, glyph::Space, GlyphKind::Blank, U' ');
  Set(forms, glyph::LogoSpacer, GlyphKind::Blank, U' ');
  SetBigLettering(forms);
  SetKeyFrame(forms);
  SetSmallLettering(forms);
  SetLogo(forms);
  SetLinesLeftBadge(forms);
  Set(forms, glyph::FullBlock, GlyphKind::Block, U'█');
  SetJoinedBlocks(forms, font);
  return forms;
}

std::vector<std::string> TooSmallNotice(int columns, int rows) {
  const std::string size = std::to_string(columns) + " x " + std::to_string(rows);
  const std::string paragraphs[] = {
      "ZANTIL needs " + std::to_string(kMinimumColumns) + " x " + std::to_string(kMinimumRows) +
          " characters;",
      "this terminal has " + size + ".",
      "The game waits until the terminal",
      "is larger or its font smaller.",
  };
  const std::size_t width = static_cast<std::size_t>(std::max(1, columns));
  std::vector<std::string> lines;
  for (const std::string& paragraph : paragraphs) {
    std::istringstream words(paragraph);
    std::string line, word;
    while (words >> word) {
      while (word.size() > width) {  // a word longer than the terminal is cut
        if (!line.empty()) lines.push_back(std::move(line)), line.clear();
        lines.push_back(word.substr(0, width));
        word.erase(0, width);
      }
      if (line.empty()) {
        line = word;
      } else if (line.size() + 1 + word.size() <= width) {
        line += ' ' + word;
      } else {
        lines.push_back(std::move(line));
        line = word;
      }
    }
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

namespace {

// The sextant character of a 2 x 3 pattern: bit 0 upper left, 1 upper
// right, 2 middle left ... 5 lower right.
char32_t Sextant(int bits) {
  if (bits == 0) return U' ';
  if (bits == 63) return U'█';
  if (bits == 21) return U'▌';
  if (bits == 42) return U'▐';
  return static_cast<char32_t>(0x1FB00 + bits - 1 - (bits > 21) - (bits > 42));
}

// The quadrant character of a 2 x 2 pattern: bit 0 upper left, 1 upper
// right, 2 lower left, 3 lower right.
char32_t Quadrant(int bits) {
  static constexpr char32_t kQuadrants[16] = {U' ', U'▘', U'▝', U'▀', U'▖', U'▌', U'▞', U'▛',
                                              U'▗', U'▚', U'▐', U'▜', U'▄', U'▙', U'▟', U'█'};
  return kQuadrants[bits & 15];
}

void AppendNumber(std::string& out, unsigned value) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out += digits[--count];
}

void MoveTo(std::string& out, int row, int column) {
  out += "\x1b[";
  AppendNumber(out, static_cast<unsigned>(row + 1));
  out += ';';
  AppendNumber(out, static_cast<unsigned>(column + 1));
  out += 'H';
}

bool SamePicture(const Picture& a, const Picture& b) {
  return a.cells == b.cells && a.palette == b.palette && a.blink == b.blink &&
         (!a.blink || a.blinkPhaseOn == b.blinkPhaseOn) && SameFont(a, b);
}

// A cell's glyph and colours as the adapter shows them.
struct CellLook {
  int glyph;
  std::uint32_t fg;
  std::uint32_t bg;
  bool visible;  // the foreground shows (blinking text can be in its off phase)
};

CellLook Look(const Picture& picture, const std::array<std::uint32_t, 16>& colours, int row,
              int column) {
  const CellRegisters look = RegistersOfCell(picture, (row * kColumns + column) * 2);
  return {look.glyph, colours[look.foreground], colours[look.background], look.visible};
}

bool IsNumberSign(char32_t ch) { return (ch >= U'0' && ch <= U'9') || ch == U',' || ch == U'.'; }

}  // namespace

ColourDepth ColourDepthFor(const ColourEnvironment& environment) {
  const std::string_view colorterm = environment.colorterm ? environment.colorterm : "";
  if (colorterm == "truecolor" || colorterm == "24bit") return ColourDepth::TrueColour;
  const std::string_view term = environment.term ? environment.term : "";
  const bool multiplexer = (environment.tmux && *environment.tmux) ||
                           (environment.sty && *environment.sty) || term.starts_with("screen") ||
                           term.starts_with("tmux");
  if (multiplexer) return ColourDepth::Standard16;
  if (term.find("256") != std::string_view::npos) return ColourDepth::Palette256;
  return ColourDepth::Standard16;
}

ColourDepth ColourDepthFor(TerminalOptions::Colours colours, const ColourEnvironment& environment) {
  using Colours = TerminalOptions::Colours;
  switch (colours) {
    case Colours::Standard16:
      return ColourDepth::Standard16;
    case Colours::Palette256:
      return ColourDepth::Palette256;
    case Colours::TrueColour:
      return ColourDepth::TrueColour;
    case Colours::FromEnvironment:
      break;
  }
  return ColourDepthFor(environment);
}

int NearestStandard16(std::uint32_t rgb) {
  // The standard colours as a PC's adapter shows them, in the terminal's
  // order: black, red, green, yellow (brown), blue, magenta, cyan, white,
  // then the bright ones.
  static constexpr std::uint32_t kStandard[16] = {
      0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
      0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
  const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    const int dr = static_cast<int>(kStandard[i] >> 16 & 0xFF) - r;
    const int dg = static_cast<int>(kStandard[i] >> 8 & 0xFF) - g;
    const int db = static_cast<int>(kStandard[i] & 0xFF) - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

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

// The title is saved on the terminal's stack and comes back at the end.
std::string_view TerminalEnterSequence() { return "\x1b[22;0t\x1b[?1049h\x1b[?25l\x1b[?7l"; }
std::string_view TerminalRestoreSequence() {
  return "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l\x1b[23;0t";
}

// Only one colour of a blank or a full block shows. A full block is sent as
// a blank on its colour: some fonts leave a line of the background between
// rows of full blocks, a blank's background fills the whole cell.
void ScreenPainter::Solid(Cell& cell) {
  if (cell.ch == U'█') {
    cell.ch = U' ';
    cell.bg = cell.fg;
  }
  if (cell.ch == U' ') cell.fg = 0;
}

ScreenPainter::ScreenPainter(TerminalOptions::Style style, ColourDepth depth)
    : style_(style), depth_(depth) {}

void ScreenPainter::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  Invalidate();
}

void ScreenPainter::Invalidate() {
  full_ = true;
  tooSmallShown_ = false;
  currentFg_ = currentBg_ = kNoColour;
}

int ScreenPainter::Scale() const {
  if (style_ == TerminalOptions::Style::Text) return 1;
  return std::clamp(std::min(columns_ / kMinimumColumns, rows_ / kMinimumRows), 1, kMaximumScale);
}

const std::string& ScreenPainter::Paint(const Picture& picture) {
  std::string& out = out_;
  out.clear();
  if (!Fits()) {
    if (!tooSmallShown_) PaintTooSmall(out);
    AssignPicture(last_, picture);
    havePicture_ = true;
    return out;
  }
  if (!full_ && !overlayChanged_ && havePicture_ && SamePicture(picture, last_)) return out;
  const int scale = Scale();
  const bool newFont = PrepareFont(picture, scale);
  std::array<std::uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = PaletteColour(picture.palette[i]);
  const std::array<bool, kRows> dirty = DirtyRows(picture, scale, newFont);
  const std::size_t pictureSize = static_cast<std::size_t>(kColumns) * scale * kRows * scale;
  if (picture_.size() != pictureSize) picture_.assign(pictureSize, Cell{});
  if (scale == 1) {
    BuildText(picture, colours, dirty);
  } else {
    BuildGlyphs(picture, colours, scale, dirty);
  }
  LineFlags changedLines = PlaceRows(picture, colours, scale, dirty);
  ApplyOverlay(changedLines);
  SendChanges(out, changedLines);
  AssignPicture(last_, picture);
  havePicture_ = true;
  full_ = false;
  return out;
}

std::array<bool, kRows> ScreenPainter::DirtyRows(const Picture& picture, int scale, bool newFont) {
  // The rows to build again: those whose cells changed or that show a
  // colour whose palette value changed; all of them when the font, the
  // size or the blinking changed.
  const std::size_t pictureSize = static_cast<std::size_t>(kColumns) * scale * kRows * scale;
  std::array<bool, kRows> dirty{};
  const bool everything = full_ || !havePicture_ || newFont || picture_.size() != pictureSize ||
                          picture.blink != last_.blink ||
                          (picture.blink && picture.blinkPhaseOn != last_.blinkPhaseOn);
  unsigned changedColours = 0;
  for (int i = 0; i < 16; ++i)
    if (picture.palette[i] != last_.palette[i]) changedColours |= 1u << i;
  for (int row = 0; row < kRows; ++row) {
    const auto* now = &picture.cells[static_cast<std::size_t>(row) * kColumns * 2];
    const auto* was = &last_.cells[static_cast<std::size_t>(row) * kColumns * 2];
    dirty[row] = everything || !std::equal(now, now + kColumns * 2, was);
    if (dirty[row]) {
      // The registers the row shows, kept while its cells stay the same.
      unsigned used = 0;
      for (int column = 0; column < kColumns; ++column) {
        const CellRegisters look = RegistersOfCell(picture, (row * kColumns + column) * 2);
        used |= 1u << look.foreground | 1u << look.background;
      }
      rowRegisters_[row] = static_cast<std::uint16_t>(used);
    }
    dirty[row] = dirty[row] || (rowRegisters_[row] & changedColours) != 0;
  }
  return dirty;
}

ScreenPainter::LineFlags ScreenPainter::PlaceRows(const Picture& picture,
                                                  const std::array<std::uint32_t, 16>& colours,
                                                  int scale, const std::array<bool, kRows>& dirty) {
  const RowSet leftOutBefore = leftOut_;
  // The rows the terminal is short of are left out: one or two.
  const int missing = std::max(0, (kRows * scale - rows_ + scale - 1) / scale);
  leftOut_ = missing > 0 ? ChooseLeftOutRows(picture, colours, missing) : RowSet{};
  width_ = kColumns * scale;
  height_ = (kRows - missing) * scale;
  left_ = (columns_ - width_) / 2;
  top_ = (rows_ - height_) / 2;
  next_.resize(static_cast<std::size_t>(width_) * height_);
  LineFlags changedLines{};
  auto to = next_.begin();
  for (int row = 0, line = 0; row < kRows; ++row) {
    if (leftOut_[static_cast<std::size_t>(row)]) continue;
    const auto from = picture_.begin() + static_cast<std::ptrdiff_t>(row) * scale * width_;
    if (dirty[row] || leftOut_ != leftOutBefore || overlayChanged_) {
      std::copy(from, from + static_cast<std::ptrdiff_t>(scale) * width_, to);
      for (int k = 0; k < scale; ++k) changedLines[static_cast<std::size_t>(line + k)] = true;
    }
    to += static_cast<std::ptrdiff_t>(scale) * width_;
    line += scale;
  }
  return changedLines;
}

void ScreenPainter::SendChanges(std::string& out, LineFlags changedLines) {
  const bool full = full_ || shown_.size() != next_.size();
  if (full) std::fill_n(changedLines.begin(), height_, true);
  Emit(out, full, changedLines);
  if (full) {
    shown_ = next_;
    return;
  }
  for (int line = 0; line < height_; ++line) {
    if (!changedLines[static_cast<std::size_t>(line)]) continue;
    const auto from = next_.begin() + static_cast<std::ptrdiff_t>(line) * width_;
    std::copy(from, from + width_, shown_.begin() + static_cast<std::ptrdiff_t>(line) * width_);
  }
}

ScreenPainter::RowSet ScreenPainter::ChooseLeftOutRows(
    const Picture& picture, const std::array<std::uint32_t, 16>& colours, int count) {
  // A row can go when it shows no drawing, only the ground: each of its
  // cells one colour (a blank, a full block or, loosely, a thin frame line
  // on its ground), and that colour the same all along the row or the same
  // as in the next row inwards. Leaving it out loses some height of plain
  // ground. The top row may go too when only the insides of the wells show
  // more: a new piece appears there first, and the preview beside the well
  // shows it whole. The choice stays while it holds, so that the picture
  // does not jump; but the bottom row and then the top row are preferred,
  // and are taken once they have held for a second, so that every screen
  // of the same layout (a round's introduction and its play, the menu
  // before them) leaves out the same rows.
  const auto groundColour = [&](int row, int column, bool loose) -> std::int64_t {
    const CellLook look = Look(picture, colours, row, column);
    if (!look.visible || plain_[look.glyph] == 1) return look.bg;
    if (plain_[look.glyph] == 2) return look.fg;
    if (loose && forms_[look.glyph].kind == GlyphKind::FramePiece && thinLine_[look.glyph])
      return look.bg;
    return -1;
  };
  const auto insideWell = [](int column) {
    return (column >= kBlueWellInside && column < kBlueWellInside + kWellInsideWidth) ||
           (column >= kRedWellInside && column < kRedWellInside + kWellInsideWidth);
  };
  const auto unused = [&](int row, bool loose) {
    const int inward = row == kRows - 1 ? row - 1 : row + 1;
    bool uniform = true, likeNeighbour = true;
    const bool wellsAside = loose && row == 0;
    std::int64_t first = -2;
    for (int column = 0; column < kColumns; ++column) {
      if (wellsAside && insideWell(column)) continue;
      const std::int64_t colour = groundColour(row, column, loose);
      if (colour < 0) return false;
      if (first == -2) first = colour;
      uniform = uniform && colour == first;
      likeNeighbour = likeNeighbour && colour == groundColour(inward, column, true);
    }
    return uniform || likeNeighbour;
  };
  RowSet preferred{};
  int usable = 0;
  for (const int row : {kRows - 1, 0}) {
    if (usable < count && unused(row, true)) {
      preferred[static_cast<std::size_t>(row)] = true;
      ++usable;
    }
  }
  if (usable < count) {
    preferredSince_.reset();
  } else if (!preferredSince_) {
    preferredSince_ = picture.frame;
  }
  int kept = 0;
  bool holds = true;
  for (int row = 0; row < kRows; ++row) {
    if (!leftOut_[static_cast<std::size_t>(row)]) continue;
    ++kept;
    holds = holds && unused(row, true);
  }
  if (holds && kept == count) {
    const bool settled = preferredSince_ && picture.frame >= *preferredSince_ + kSettleFrames;
    return settled ? preferred : leftOut_;
  }
  RowSet chosen{};
  int left = count;
  const auto take = [&](int row) {
    if (left > 0 && !chosen[static_cast<std::size_t>(row)]) {
      chosen[static_cast<std::size_t>(row)] = true;
      --left;
    }
  };
  for (int row = 0; row < kRows; ++row)
    if (preferred[static_cast<std::size_t>(row)]) take(row);
  for (int row = 1; row < kRows - 1 && left > 0; ++row)
    if (leftOut_[static_cast<std::size_t>(row)] && unused(row, true)) take(row);
  for (const bool loose : {false, true})
    for (int row = 1; row < kRows - 1 && left > 0; ++row)
      if (unused(row, loose)) take(row);
  // Nothing more is unused: the rows the game uses least, the bottom and
  // the top.
  for (const int row : {kRows - 1, 0, kRows - 2}) take(row);
  return chosen;
}

bool ScreenPainter::PrepareFont(const Picture& picture, int scale) {
  if (fontPrepared_ && preparedScale_ == scale &&
      SameFont(picture.font, picture.fontVersion, preparedFont_, preparedFontVersion_)) {
    return false;
  }
  fontPrepared_ = true;
  preparedFont_ = picture.font;
  preparedFontVersion_ = picture.fontVersion;
  preparedScale_ = scale;
  forms_ = MakeTextForms(picture.font);
  for (int g = 0; g < kGlyphs; ++g) {
    const std::uint8_t* lines = &picture.font[static_cast<std::size_t>(g) * kScanLines];
    const bool empty =
        std::all_of(lines, lines + kScanLines, [](std::uint8_t b) { return b == 0; });
    const bool full =
        std::all_of(lines, lines + kScanLines, [](std::uint8_t b) { return b == 0xFF; });
    plain_[g] = empty ? 1 : full ? 2 : 0;
    const char32_t ch = forms_[g].ch;
    thinLine_[g] = std::u32string_view(U"▏▎▍▕▔▁").find(ch) != std::u32string_view::npos;
  }
  if (scale >= 2) CutGlyphsIntoParts(picture.font, scale);
  return true;
}

void ScreenPainter::CutGlyphsIntoParts(const std::array<std::uint8_t, kFontBytes>& font,
                                       int scale) {
  // Each character covers 8/scale x 14/scale dots of the glyph, split into
  // 2 x 2 (quadrants) or 2 x 3 (sextants) parts; a part is lit when its
  // dots are mostly lit.
  const int partRows = style_ == TerminalOptions::Style::Sextants ? 3 : 2;
  parts_.assign(static_cast<std::size_t>(kGlyphs) * scale * scale, 0);
  const double partWidth = static_cast<double>(kCellWidth) / (2 * scale);
  const double partHeight = static_cast<double>(kScanLines) / (partRows * scale);
  // The share of the rectangle [x0, x0 + partWidth) x [y0, y0 + partHeight)
  // that lit dots cover, in dots.
  const auto litArea = [&](const std::uint8_t* lines, double x0, double y0) {
    const double x1 = x0 + partWidth, y1 = y0 + partHeight;
    double lit = 0;
    for (int y = static_cast<int>(y0); y < kScanLines && y < y1; ++y) {
      const double h = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
      for (int x = static_cast<int>(x0); x < kCellWidth && x < x1; ++x) {
        if (lines[y] & (0x80 >> x))
          lit += h * (std::min<double>(x + 1, x1) - std::max<double>(x, x0));
      }
    }
    return lit;
  };
  for (int g = 0; g < kGlyphs; ++g) {
    const std::uint8_t* lines = &font[static_cast<std::size_t>(g) * kScanLines];
    for (int sy = 0; sy < scale; ++sy) {
      for (int sx = 0; sx < scale; ++sx) {
        int bits = 0;
        for (int v = 0; v < partRows; ++v) {
          for (int u = 0; u < 2; ++u) {
            const double lit =
                litArea(lines, (sx * 2 + u) * partWidth, (sy * partRows + v) * partHeight);
            if (lit >= 0.4 * partWidth * partHeight) bits |= 1 << (v * 2 + u);
          }
        }
        parts_[(static_cast<std::size_t>(g) * scale + sy) * scale + sx] =
            static_cast<std::uint8_t>(bits);
      }
    }
  }
}

void ScreenPainter::BuildText(const Picture& picture, const std::array<std::uint32_t, 16>& colours,
                              const std::array<bool, kRows>& dirty) {
  for (int row = 0; row < kRows; ++row) {
    if (dirty[row]) TextRow(picture, colours, row, &picture_[static_cast<std::size_t>(row) * kColumns]);
  }
}

void ScreenPainter::TextRow(const Picture& picture, const std::array<std::uint32_t, 16>& colours,
                            int row, Cell* out) const {
  {
    std::array<CellLook, kColumns> looks;
    for (int column = 0; column < kColumns; ++column)
      looks[column] = Look(picture, colours, row, column);
    const auto blank = [&](int column) {
      return !looks[column].visible || forms_[looks[column].glyph].kind == GlyphKind::Blank;
    };
    // The width of the big character that starts at column, or 0.
    const auto bigAt = [&](int column) {
      const CellLook& look = looks[column];
      if (!look.visible) return 0;
      const TextForm& form = forms_[look.glyph];
      if (form.big == Big::Single) return 1;
      if (form.big != Big::First || column + 1 >= kColumns) return 0;
      const CellLook& right = looks[column + 1];
      return right.visible && right.glyph == look.glyph + 1 && right.bg == look.bg ? 2 : 0;
    };
    for (int column = 0; column < kColumns; ++column) {
      const CellLook& look = looks[column];
      Cell& cell = out[column];
      cell.fg = look.fg;
      cell.bg = look.bg;
      cell.ch = blank(column) ? U' ' : forms_[look.glyph].ch;
    }
    // Big lettering: a run of big characters, with the blanks of one or two
    // cells between words, is written as plain letters close together, so
    // that words read as words in any font: numbers to the right of the
    // run's cells, text on a panel or in a key's frame in their middle, other
    // text from the left.
    for (int column = 0; column < kColumns;) {
      int width = bigAt(column);
      if (width == 0) {
        ++column;
        continue;
      }
      const int start = column;
      const std::uint32_t bg = looks[column].bg;
      struct Letter {
        char32_t ch;
        std::uint32_t fg;
      };
      std::array<Letter, kColumns> letters;
      int count = 0;
      bool number = true;
      int end = column;
      for (;;) {
        const char32_t ch = forms_[looks[column].glyph].ch;
        letters[count++] = {ch, looks[column].fg};
        number = number && IsNumberSign(ch);
        column += width;
        end = column;
        int gap = 0;
        while (gap < 2 && column + gap < kColumns && blank(column + gap) &&
               looks[column + gap].bg == bg)
          ++gap;
        const int next = column + gap;
        if (next >= kColumns || (width = bigAt(next)) == 0 || looks[next].bg != bg) break;
        if (gap > 0) {
          letters[count++] = {U' ', 0};
          number = false;
        }
        column = next;
      }
      const int cells = end - start;
      int offset = 0;
      const bool framed = start > 0 && looks[start - 1].glyph == glyph::KeyFrameLeft;
      // A line that stands in the middle of its ground (the initials
      // prompt in its well) stays in the middle.
      int before = 0, after = 0;
      while (start - before > 0 && blank(start - before - 1) && looks[start - before - 1].bg == bg)
        ++before;
      while (end + after < kColumns && blank(end + after) && looks[end + after].bg == bg) ++after;
      // (a label beside a boxed key stays beside it)
      const int leftOf = start - before - 1;
      const bool besideKey = leftOf >= 0 && looks[leftOf].glyph == glyph::KeyFrameRight;
      const bool centred = !besideKey && std::abs(before - after) <= 1;
      if (number) {
        offset = cells - count;
      } else if (framed || centred || bg != colours[0]) {
        offset = (cells - count) / 2;
      }
      for (int c = start; c < end; ++c) out[c] = Cell{U' ', 0, bg};
      for (int i = 0; i < count; ++i)
        out[start + offset + i] = Cell{letters[i].ch, letters[i].fg, bg};
      column = end;
    }
    for (int column = 0; column < kColumns; ++column) Solid(out[column]);
  }
}

void ScreenPainter::BuildGlyphs(const Picture& picture,
                                const std::array<std::uint32_t, 16>& colours, int scale,
                                const std::array<bool, kRows>& dirty) {
  const bool sextants = style_ == TerminalOptions::Style::Sextants;
  const int width = kColumns * scale;
  for (int row = 0; row < kRows; ++row) {
    if (!dirty[row]) continue;
    for (int column = 0; column < kColumns; ++column) {
      const CellLook look = Look(picture, colours, row, column);
      Cell* first = &picture_[static_cast<std::size_t>(row * scale) * width + column * scale];
      const std::uint8_t* parts = &parts_[static_cast<std::size_t>(look.glyph) * scale * scale];
      const int all = sextants ? 63 : 15;
      for (int sy = 0; sy < scale; ++sy) {
        for (int sx = 0; sx < scale; ++sx) {
          const int bits = look.visible ? parts[sy * scale + sx] : 0;
          Cell& cell = first[sy * width + sx];
          cell = Cell{sextants ? Sextant(bits) : Quadrant(bits), look.fg, look.bg};
          if (bits == all) cell.ch = U'█';
          Solid(cell);
        }
      }
    }
    WriteLettering(picture, colours, scale, row);
  }
}

// Lettering in blocks reads as noise: every run of letters, digits and signs
// (with the blanks of one or two cells between words) is written as the
// text style writes it, in the terminal's own letters set close together, in
// the middle of the cells the run covers.
void ScreenPainter::WriteLettering(const Picture& picture,
                                   const std::array<std::uint32_t, 16>& colours, int scale,
                                   int row) {
  const auto lettering = [&](int column) {
    const CellLook look = Look(picture, colours, row, column);
    const GlyphKind kind = forms_[look.glyph].kind;
    return look.visible &&
           (kind == GlyphKind::Letter || kind == GlyphKind::Digit || kind == GlyphKind::Sign);
  };
  const auto blank = [&](int column) {
    const CellLook look = Look(picture, colours, row, column);
    return !look.visible || forms_[look.glyph].kind == GlyphKind::Blank;
  };
  std::array<Cell, kColumns> text;
  bool haveText = false;
  const int width = kColumns * scale;
  for (int column = 0; column < kColumns;) {
    if (!lettering(column)) {
      ++column;
      continue;
    }
    const int start = column;
    int end = column + 1;
    for (;;) {
      int next = end;
      while (next < kColumns && next - end < 2 && blank(next)) ++next;
      if (next >= kColumns || !lettering(next)) break;
      end = next + 1;
    }
    if (!haveText) {
      TextRow(picture, colours, row, text.data());
      haveText = true;
    }
    const int cells = end - start;
    const int line = row * scale + (scale - 1) / 2;
    for (int sy = 0; sy < scale; ++sy) {
      Cell* out = &picture_[static_cast<std::size_t>(row * scale + sy) * width];
      for (int c = start; c < end; ++c)
        for (int sx = 0; sx < scale; ++sx) out[c * scale + sx] = Cell{U' ', 0, text[c].bg};
    }
    Cell* out = &picture_[static_cast<std::size_t>(line) * width];
    const int left = start * scale + cells * (scale - 1) / 2;
    for (int i = 0; i < cells; ++i) out[left + i] = text[static_cast<std::size_t>(start + i)];
    column = end;
  }
}

void ScreenPainter::SetColours(std::string& out, const Cell& cell) {
  const bool needFg = cell.ch != U' ' && cell.fg != currentFg_;
  const bool needBg = cell.bg != currentBg_;
  if (!needFg && !needBg) return;
  out += "\x1b[";
  const auto colour = [&](int base, std::uint32_t rgb) {
    if (depth_ == ColourDepth::Standard16) {
      // 30..37 and 90..97 for the foreground, 40..47 and 100..107 behind.
      auto& slot = nearest_[(rgb ^ rgb >> 7 ^ rgb >> 14) % nearest_.size()];
      if (slot.rgb != rgb) slot = {rgb, NearestStandard16(rgb)};
      const int code = (base == 38 ? 30 : 40) + (slot.index < 8 ? slot.index : 60 + slot.index - 8);
      AppendNumber(out, static_cast<unsigned>(code));
      return;
    }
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
      // The palette's few colours come again and again: each nearest
      // colour is found once.
      auto& slot = nearest_[(rgb ^ rgb >> 7 ^ rgb >> 14) % nearest_.size()];
      if (slot.rgb != rgb) slot = {rgb, NearestPalette256(rgb)};
      AppendNumber(out, static_cast<unsigned>(slot.index));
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

void ScreenPainter::Emit(std::string& out, bool full, const LineFlags& changedLines) {
  if (full) {
    out += "\x1b[0m";
    currentFg_ = currentBg_ = kNoColour;
    Cell black;
    SetColours(out, black);
    out += "\x1b[2J";
  }
  for (int row = 0; row < height_; ++row) {
    if (!changedLines[static_cast<std::size_t>(row)]) continue;
    const Cell* now = &next_[static_cast<std::size_t>(row) * width_];
    const Cell* was = full ? nullptr : &shown_[static_cast<std::size_t>(row) * width_];
    // A changed character is sent with its neighbours: some fonts draw
    // blocks a dot wider than their cell, and a terminal clears only the
    // cells it writes, so the neighbours are written again to wipe that dot.
    std::array<bool, kColumns * kMaximumScale + 2> differs{};  // from column -1
    bool any = false;
    for (int c = 0; c < width_; ++c) {
      differs[c + 1] = full || !(now[c] == was[c]);
      any = any || differs[c + 1];
    }
    if (!any) continue;
    std::array<bool, kColumns * kMaximumScale> sent;
    for (int c = 0; c < width_; ++c) sent[c] = differs[c] || differs[c + 1] || differs[c + 2];
    int c = 0;
    while (c < width_) {
      if (!sent[c]) {
        ++c;
        continue;
      }
      // A run of changed characters; short unchanged gaps are sent again,
      // which is shorter than moving the cursor over them.
      int end = c + 1;
      for (;;) {
        while (end < width_ && sent[end]) ++end;
        int next = end;
        while (next < width_ && !sent[next] && next - end < 4) ++next;
        if (next < width_ && sent[next] && next - end < 4) {
          end = next;
        } else {
          break;
        }
      }
      MoveTo(out, top_ + row, left_ + c);
      for (; c < end; ++c) {
        SetColours(out, now[c]);
        utf8::Append(out, now[c].ch);
      }
    }
  }
}

void ScreenPainter::SetOverlay(std::span<const std::string> lines) {
  if (std::equal(lines.begin(), lines.end(), overlay_.begin(), overlay_.end())) return;
  overlay_.assign(lines.begin(), lines.end());
  overlayChanged_ = true;
}

void ScreenPainter::ApplyOverlay(LineFlags& changedLines) {
  overlayChanged_ = false;
  if (overlay_.empty()) return;
  // A band across the picture, a line of margin above and below, in the
  // middle of the terminal's lines; the lines start where the widest one is
  // centred.
  constexpr std::uint32_t kBand = 0x0000AA, kInk = 0xFFFFFF;
  const int count = std::min(static_cast<int>(overlay_.size()) + 2, height_);
  const int top = (height_ - count) / 2;
  std::size_t widest = 0;
  for (const std::string& line : overlay_) widest = std::max(widest, line.size());
  const int left = std::max(0, (width_ - static_cast<int>(widest)) / 2);
  for (int k = 0; k < count; ++k) {
    Cell* out = &next_[static_cast<std::size_t>(top + k) * width_];
    std::fill(out, out + width_, Cell{U' ', 0, kBand});
    if (k >= 1 && k <= static_cast<int>(overlay_.size())) {
      const std::string& text = overlay_[static_cast<std::size_t>(k - 1)];
      for (std::size_t i = 0; i < text.size() && left + static_cast<int>(i) < width_; ++i) {
        if (text[i] != ' ')
          out[left + static_cast<int>(i)] = Cell{static_cast<char32_t>(text[i]), kInk, kBand};
      }
    }
    changedLines[static_cast<std::size_t>(top + k)] = true;
  }
}

void ScreenPainter::PaintTooSmall(std::string& out) {
  out += "\x1b[0m\x1b[2J";
  currentFg_ = currentBg_ = kNoColour;
  const std::vector<std::string> lines = TooSmallNotice(columns_, rows_);
  const int count = std::min(static_cast<int>(lines.size()), rows_);
  const int top = std::max(0, (rows_ - count) / 2);
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(lines[i].size());
    MoveTo(out, top + i, std::max(0, (columns_ - length) / 2));
    out += lines[i];
  }
  tooSmallShown_ = true;
  full_ = true;  // the picture is drawn afresh once the terminal is large enough
}

}  // namespace zantil::platform
