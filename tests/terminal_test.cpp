// The terminal display: key sequences, the characters and colours sent for a
// picture, and the terminal given back when a run ends.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "display/big_text.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/screen_painter.h"
#include "platform/glyphs.h"
#include "platform/keymap.h"
#include "platform/utf8.h"
#include "test_support.h"

namespace {

using namespace zantil::platform;
using Style = TerminalOptions::Style;

// An extended key is a zero character followed by its scan code. The braces build the string from
// characters; a plain C string would end at the zero.
std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

struct KeyCase {
  std::string bytes;
  std::vector<KeyString> keys;
};

TEST(TerminalKeys, SequencesBecomePcKeys) {
  // An escape sequence is judged on the whole input: ESC O followed by A is the up arrow, while
  // ESC O with nothing after it is Alt+O. One literal is split because a hex escape takes every
  // hex digit that follows, so "\x82" directly before "a" would be read as one number.
  const KeyCase cases[] = {
      {"a", {"a"}},
      {"Q7 ", {"Q", "7", " "}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D",
       {Ext(scan::Up), Ext(scan::Down), Ext(scan::Right), Ext(scan::Left)}},
      {"\x1bOA\x1bOD", {Ext(scan::Up), Ext(scan::Left)}},  // application cursor
      {"\x1b[1;5C", {Ext(scan::Right)}},                   // with a modifier
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~",
       {Ext(scan::Home), Ext(scan::End), Ext(scan::Home), Ext(scan::End)}},
      {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
       {Ext(scan::PageUp), Ext(scan::PageDown), Ext(scan::Insert), Ext(scan::Delete)}},
      {"\x1bOP\x1bOS\x1b[15~\x1b[21~",
       {Ext(scan::F1), Ext(scan::F1 + 3), Ext(scan::F1 + 4), Ext(scan::F10)}},
      {"\x1b[11~\x1b[[B", {Ext(scan::F1), Ext(scan::F1 + 1)}},  // vt220, Linux console
      {"\x1b", {"\x1b"}},                                       // Esc alone
      {"\x1b\x1b[A", {"\x1b", Ext(scan::Up)}},
      {"\x1bq\x1bX", {AltKey('Q'), AltKey('X')}},  // Alt+Q, Alt+X
      {"\x1bO", {AltKey('O')}},                    // Alt+O, nothing after
      {"\x11\x01", {"\x11", "\x01"}},              // Ctrl+Q, Ctrl+A
      {"\r\n\t\x7f\x08", {"\r", "\r", "\t", "\b", "\b"}},
      {"\xc3\xa9", {"\xe9"}},  // UTF-8 e acute
      {"\xe2\x82\xac", {}},    // euro: no PC key
      {"\xc1\x81", {}},        // an overlong "A" is no character
      {"\xe2\x82"
       "a\x80"
       "b",
       {"a", "b"}},                 // a cut-off character, a stray byte
      {"\x1b[24~\x1b[Z\x1b[", {}},  // F12, Shift+Tab, cut off
  };
  for (const auto& c : cases) {
    const DecodedKeys decoded = DecodeTerminalKeys(c.bytes);
    // The bytes are printed escaped, since raw control sequences would act on the terminal showing
    // the test results.
    EXPECT_EQ(decoded.keys, c.keys) << "bytes: " << testing::PrintToString(c.bytes);
    EXPECT_FALSE(decoded.quit);
  }
}

TEST(TerminalKeys, CtrlCAsksToQuit) {
  const DecodedKeys decoded = DecodeTerminalKeys("x\x03");
  // The quit request travels as a flag beside the keys: Ctrl+C adds no key of its own, and the one
  // typed before it is kept.
  EXPECT_TRUE(decoded.quit);
  EXPECT_EQ(decoded.keys, std::vector<KeyString>{"x"});
}

// What a terminal shows after the bytes the display sends: the cursor
// moves, colours, screen clears and UTF-8 characters that the painter uses.
class VirtualTerminal {
 public:
  // Colours are 0xRRGGBB, or a palette number with bit 24 set. 0 stands for the terminal's default
  // as well as for black.
  struct Cell {
    char32_t ch = U' ';
    std::uint32_t fg = 0, bg = 0;
  };
  VirtualTerminal(int columns, int rows) : columns_(columns), rows_(rows) { Clear(); }

  // Splits the bytes into control sequences and characters. The state stays between calls, so the
  // output of several paints can be fed one after another, as a real terminal would receive it;
  // each call must end on a whole sequence or character.
  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
        // The sequence ends at its first byte from 0x40 to 0x7e. If the input is cut off before
        // that, 0 is passed as the final byte and Control does nothing with it.
        Control(bytes.substr(i + 2, end - i - 2), end < bytes.size() ? bytes[end] : 0);
        i = end + 1;
        continue;
      }
      int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
      // bytes. E2 96 88 gives 2, then 0x96, then 0x2588, the full block.
      char32_t ch = length == 1 ? byte : byte & (0x7F >> length);
      for (int k = 1; k < length && i + k < bytes.size(); ++k)
        ch = (ch << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      i += static_cast<std::size_t>(length);
      // There is no wrapping or scrolling. A character past the edge is dropped, but the cursor
      // still moves and the character still counts as written, so the counts measure what was
      // sent.
      if (row_ < rows_ && column_ < columns_) At(row_, column_) = Cell{ch, fg_, bg_};
      ++column_;
      ++written_;
    }
  }
  Cell& At(int row, int column) {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  // The characters of a row, without trailing blanks.
  std::u32string Row(int row) {
    std::u32string text;
    for (int c = 0; c < columns_; ++c) text += At(row, c).ch;
    // For a row of blanks the search returns npos, and adding 1 wraps that to 0, which gives an
    // empty string.
    return text.substr(0, text.find_last_not_of(U' ') + 1);
  }
  int Written() const { return written_; }
  void ResetWritten() { written_ = 0; }

 private:
  // Fills with the colours in force and leaves the cursor where it is.
  void Clear() { cells_.assign(static_cast<std::size_t>(columns_ * rows_), Cell{U' ', fg_, bg_}); }
  void Control(std::string_view params, char final) {
    std::vector<int> n;
    std::string number;
    // The added ';' closes the last number, so the list has at least one entry and n[0] can be
    // read even with no parameters. An empty parameter counts as 0.
    for (const char ch : std::string(params) + ';') {
      if (ch == ';') {
        n.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else if (ch >= '0' && ch <= '9') {
        number += ch;
      }
    }
    if (final == 'H') {
      // The sequence counts from 1 and the fields from 0; a missing or zero position means 1.
      row_ = std::max(1, n[0]) - 1;
      column_ = std::max(1, n.size() > 1 ? n[1] : 1) - 1;
    } else if (final == 'J' && n[0] == 2) {
      Clear();
    } else if (final == 'm' && params.empty()) {
      fg_ = bg_ = 0;
    } else if (final == 'm') {
      for (std::size_t k = 0; k < n.size(); ++k) {
        if (n[k] == 0) fg_ = bg_ = 0;
        // An extended colour is 38 or 48, then 2 and three components, or another selector and a
        // palette number. Those numbers are skipped once used, or a component of 0 would be taken
        // for a reset. The plain codes 30..37 and 90..97 and their backgrounds are ignored here,
        // so output in 16 colours can only be compared by its characters.
        if ((n[k] == 38 || n[k] == 48) && k + 2 < n.size()) {
          const int which = n[k];
          std::uint32_t colour = 0;
          if (n[k + 1] == 2 && k + 4 < n.size()) {
            colour = static_cast<std::uint32_t>(n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4]);
            k += 4;
          } else {
            // Bit 24 lies outside any 24-bit colour, so palette entry 19 is not confused with the
            // colour 0x000013.
            colour = static_cast<std::uint32_t>(n[k + 2]) | 0x1000000u;  // a palette number
            k += 2;
          }
          (which == 38 ? fg_ : bg_) = colour;
        }
      }
    }
  }

  int columns_, rows_;
  // The next character goes here; both count from 0.
  int row_ = 0, column_ = 0;
  std::uint32_t fg_ = 0, bg_ = 0;
  int written_ = 0;
  std::vector<Cell> cells_;
};

constexpr std::array<std::uint8_t, 16> kGamePalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x26, 0x07, 0x38, 0x09, 0x12, 0x1B, 0x24, 0x2D, 0x36, 0x3F};

// The game's own font, as the build made it.
std::array<std::uint8_t, kFontBytes> GameFont() {
  const std::string file = zantil::testing::ReadFile(std::filesystem::path(ZANTIL_TEST_BINARY_DIR) /
                                                     "bin" / "ZANTIL.FNT");
  std::array<std::uint8_t, kFontBytes> font{};
  // A value has to be returned, so this can only be EXPECT. If the file is too short the font
  // stays zero and the tests using it go on, with this failure recorded.
  EXPECT_GE(file.size(), 7u + 16u + kFontBytes);
  if (file.size() >= 7u + 16u + kFontBytes)
    std::copy_n(file.begin() + 7 + 16, kFontBytes, font.begin());
  return font;
}

Picture GamePicture() {
  Picture p;
  p.font = GameFont();
  p.palette = kGamePalette;
  p.blink = false;
  return p;
}

// Row and column count from 0 here and are not checked. The colour byte has the foreground
// register in its low four bits and the background in its high four.
void Put(Picture& p, int row, int column, int glyph, int colour) {
  p.cells[(row * kColumns + column) * 2] = static_cast<std::uint8_t>(glyph);
  p.cells[(row * kColumns + column) * 2 + 1] = static_cast<std::uint8_t>(colour);
}

// One glyph code per cell. Big lettering takes several cells a letter, so callers place the result
// of BigGlyphs and not plain text.
void PutText(Picture& p, int row, int column, std::string_view glyphs, int colour) {
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    Put(p, row, column + static_cast<int>(i), static_cast<unsigned char>(glyphs[i]), colour);
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t ch : text) utf8::Append(out, ch);
  return out;
}

TEST(TerminalTextStyle, EveryGlyphIsALetterDigitSignBlockFrameOrBlank) {
  using K = GlyphKind;
  struct Range {
    int first, last;
    K kind;
  };
  // What each code the game paints stands for.
  const Range ranges[] = {
      {0, 0, K::Blank},        {1, 6, K::Block},     // the logo's wall
      {7, 7, K::Blank},        {8, 13, K::Letter},   // the logo's name
      {14, 14, K::Blank},      {15, 27, K::Letter},  // the logo's small line
      {28, 31, K::FramePiece},                       // the lines of the wells' frames
      {32, 32, K::Blank},      {33, 38, K::Block},      {39, 39, K::Blank},
      {40, 45, K::Block},                                // the bar under the logo's name
      {46, 46, K::Blank},      {47, 52, K::FramePiece},  // a key's frame
      {53, 55, K::Digit},      {56, 57, K::FramePiece}, {58, 63, K::Digit},
      {64, 64, K::Blank},  // the lines-left badge: the digit in the upper middle
      {65, 65, K::Digit},      {66, 67, K::Blank},      {68, 68, K::Digit},
      {69, 70, K::Blank},      {71, 71, K::Digit},      {72, 73, K::Blank},
      {74, 74, K::Digit},      {75, 76, K::Blank},      {77, 77, K::Digit},
      {78, 78, K::Blank},      {79, 95, K::Letter},     {96, 110, K::Blank},
      {111, 118, K::Sign},  // big arrows
      {119, 127, K::Letter},   {128, 147, K::Digit},    {148, 159, K::Sign},
      {160, 190, K::Letter},   {191, 191, K::Blank},    {192, 211, K::Letter},
      {212, 213, K::Sign},     {214, 214, K::Digit},    {215, 215, K::Sign},
      {216, 216, K::Block},  // the logo cursor
      {217, 218, K::Sign},     {219, 219, K::Block},    {220, 223, K::Sign},
      {224, 255, K::Block},  // joined blocks
  };
  const auto forms = MakeTextForms(GameFont());
  const std::u32string_view blocks = U"█▀▄▌▐▉ ";
  for (const Range& range : ranges) {
    // The ranges follow each other without gaps from 0 to 255, so each of the 256 codes is tested
    // once. A new range has to keep that up, or some glyphs would go unchecked.
    for (int g = range.first; g <= range.last; ++g) {
      const TextForm& form = forms[g];
      const char32_t ch = form.ch;
      // The kind and the character are checked apart: a glyph may be classed correctly and still
      // be shown by a character of another sort.
      EXPECT_EQ(form.kind, range.kind) << "glyph " << g;
      bool whole = false;  // the character shows the whole of what the glyph is
      switch (form.kind) {
        case K::Blank:
          whole = ch == U' ';
          break;
        case K::Letter:
          whole = ch >= U'A' && ch <= U'Z';
          break;
        case K::Digit:
          whole = ch >= U'0' && ch <= U'9';
          break;
        case K::Sign:
          whole = (ch > U' ' && ch < 0x7F) || (ch >= U'←' && ch <= U'↓');
          break;
        case K::Block:
          // The list ends in a space, because a full block may be shown as a blank on its own
          // colour.
          whole = blocks.find(ch) != blocks.npos;
          break;
        case K::FramePiece:  // a box-drawing line, or a thin line along one edge
          whole = (ch >= 0x2500 && ch <= 0x257F) ||
                  std::u32string_view(U"▁▔▏▎▍▕").find(ch) != std::u32string_view::npos;
          break;
      }
      EXPECT_TRUE(whole) << "glyph " << g << " shows as " << Utf8(std::u32string(1, ch));
    }
  }
}

// One row of a picture as the text style shows it.
std::u32string TextRow(const Picture& p, int row) {
  // A new painter has sent nothing yet, so it sends the whole picture, and at 80 x 25 a picture
  // row lands on the terminal row of the same number.
  ScreenPainter painter(Style::Text, ColourDepth::TrueColour);
  painter.Resize(80, 25);
  VirtualTerminal screen(80, 25);
  screen.Feed(painter.Paint(p));
  return screen.Row(row);
}

TEST(TerminalTextStyle, ALineInTheMiddleOfItsWellStaysThereALabelByItsKeyToo) {
  Picture p = GamePicture();
  for (const int row : {5, 6}) {
    Put(p, row, 6, 219, 7);  // the well's walls, columns 8..27 inside
    Put(p, row, 27, 219, 7);
  }
  // The well is 20 cells wide inside, from column 7 to 26. The word shrinks from 10 cells to 5
  // characters and is centred again: (20 - 5) / 2 leaves 7 blanks before it.
  PutText(p, 5, 12, zantil::BigGlyphs("GREAT"), 15);  // 10 cells, 5 blank on each side
  Put(p, 6, 8, zantil::glyph::KeyFrameRight, 15);
  PutText(p, 6, 10, zantil::BigGlyphs("AMATEUR"), 9);  // beside a key, up to the wall
  EXPECT_EQ(Utf8(TextRow(p, 5).substr(7, 12)), "       GREAT");
  // The second line starts at column 10, the first cell of its big lettering: a label next to a
  // key is not centred in the well.
  EXPECT_EQ(Utf8(TextRow(p, 6).substr(10, 7)), "AMATEUR");
}

TEST(TerminalTextStyle, BigLetteringReadsAsWords) {
  struct Case {
    const char* name;
    std::string glyphs;
    int background;
    bool boxed;
    std::u32string shown;  // from column 10
  };
  // Where the shortened text goes depends on what surrounds it: words keep their left edge,
  // numbers their right edge, and lettering on a panel or in a frame moves to the middle. The
  // number gives up 11 cells for 6 characters, hence its 5 leading blanks.
  const Case cases[] = {
      {"WordsFromTheLeft", zantil::BigGlyphs("PRESS ANY KEY"), 0, false, U"PRESS ANY KEY"},
      {"NumbersToTheRight", zantil::BigNumber(12345), 0, false, U"     12,345"},
      {"OnAPanelInTheMiddle", zantil::BigGlyphs("ROUND"), 7, false, U"  ROUND"},
      {"InAKeysFrameInTheMiddle", zantil::BigGlyphs("ANY KEY"), 0, true, U"   ANY KEY"},
      {"NarrowLettersAndSigns", zantil::BigGlyphs("I DID IT!"), 0, false, U"I DID IT!"},
  };
  for (const Case& c : cases) {
    Picture p = GamePicture();
    const std::string& glyphs = c.glyphs;
    PutText(p, 5, 11, glyphs, 15 + 16 * c.background);
    if (c.boxed) {
      Put(p, 5, 10, 56, 15);
      Put(p, 5, 11 + static_cast<int>(glyphs.size()), 57, 15);
    } else {
      // The cell to the left of the text gets the same background, so a panel begins one column
      // before its word.
      Put(p, 5, 10, 32, 15 + 16 * c.background);
    }
    std::u32string row = TextRow(p, 5);
    const std::u32string expected = (c.boxed ? U"│" : U" ") + c.shown;
    // Compared from column 10, the frame or blank before the text, so a shift by a single column
    // fails the case.
    EXPECT_EQ(Utf8(row.substr(10, expected.size())), Utf8(expected)) << c.name;
  }
}

TEST(TerminalPainter, OnlyChangedCellsAreSent) {
  ScreenPainter painter(Style::Text, ColourDepth::TrueColour);
  painter.Resize(80, 25);
  VirtualTerminal screen(80, 25);
  Picture p = GamePicture();
  PutText(p, 0, 0, zantil::BigGlyphs("AB"), 0x0E);  // yellow
  Put(p, 2, 5, 219, 0x0C);                          // a full block, bright red
  // The first paint has nothing to compare with, so it clears the screen and draws afresh. Later
  // paints depend on what the painter remembers having sent.
  const std::string first = painter.Paint(p);
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  screen.Feed(first);
  EXPECT_EQ(Utf8(screen.Row(0)), "AB");
  EXPECT_EQ(screen.At(0, 0).fg, 0xFFFF00u);
  // A full block is a blank on its colour, which fills the cell in any font.
  EXPECT_EQ(screen.At(2, 5).ch, U' ');
  EXPECT_EQ(screen.At(2, 5).bg, 0xFF0000u);

  EXPECT_EQ(painter.Paint(p), "");  // nothing changed, nothing sent

  // One cell changes: it and its two neighbours are sent.
  screen.ResetWritten();
  Put(p, 10, 40, 176, 0x0F);  // a big I, white on black
  screen.Feed(painter.Paint(p));
  // Sending the neighbours as well makes three characters for a single changed cell; the same
  // count returns below for a palette change.
  EXPECT_EQ(screen.Written(), 3);
  EXPECT_EQ(Utf8(screen.Row(10)), std::string(40, ' ') + "I");

  // A new palette value re-sends just the cells in that colour.
  screen.ResetWritten();
  // No cell changes, only register 12, which just the block at row 2 uses.
  p.palette[12] = 0x3F;
  screen.Feed(painter.Paint(p));
  EXPECT_EQ(screen.Written(), 3);
  EXPECT_EQ(screen.At(2, 5).bg, 0xFFFFFFu);
}

// The registers a row shows are taken again whenever its cells change, so a
// palette change reaches a colour the row took on since.
TEST(TerminalPainter, PaletteChangeReachesColoursTakenOnLater) {
  ScreenPainter painter(Style::Text, ColourDepth::TrueColour);
  painter.Resize(80, 25);
  VirtualTerminal screen(80, 25);
  Picture p = GamePicture();
  screen.Feed(painter.Paint(p));
  Put(p, 7, 30, 219, 0x0D);  // a full block in register 13
  // This second paint is where row 7 starts to use register 13. A list of registers made only at
  // the first paint would miss the later palette change.
  screen.Feed(painter.Paint(p));
  screen.ResetWritten();
  p.palette[13] = 0x3F;
  screen.Feed(painter.Paint(p));
  EXPECT_EQ(screen.Written(), 3);
  EXPECT_EQ(screen.At(7, 30).bg, 0xFFFFFFu);
  p.palette[14] = 0x00;  // a register no cell shows: nothing to send
  EXPECT_EQ(painter.Paint(p), "");
}

TEST(TerminalPainter, PaletteOf256ColoursWithoutTrueColour) {
  // (Which depth a terminal gets: TerminalColours below.)
  EXPECT_EQ(NearestPalette256(0x000000), 16);
  EXPECT_EQ(NearestPalette256(0xFFFFFF), 231);
  EXPECT_EQ(NearestPalette256(0x0000AA), 19);   // blue: cube 0,0,175
  EXPECT_EQ(NearestPalette256(0x555555), 240);  // dark grey: the grey ramp's 88

  ScreenPainter painter(Style::Text, ColourDepth::Palette256);
  painter.Resize(80, 25);
  Picture p = GamePicture();
  Put(p, 0, 0, 176, 0x1E);
  // Colour 0x1E is register 14 on register 1: yellow, 16 + 180 + 30 = 226, on blue, 19. Both
  // colours are sent in one sequence directly before the character.
  EXPECT_NE(painter.Paint(p).find("\x1b[38;5;226;48;5;19mI"), std::string::npos);
}

TEST(TerminalPainter, GlyphStylesWriteLetteringInTheTerminalsLetters) {
  ScreenPainter painter(Style::Glyphs, ColourDepth::TrueColour);
  painter.Resize(160, 50);
  // The positions below hold only at this scale, so the test stops if it differs. Each picture
  // cell covers two columns and two rows, and 160 x 50 leaves no margin.
  ASSERT_EQ(painter.Scale(), 2);
  VirtualTerminal screen(160, 50);
  Picture p = GamePicture();
  PutText(p, 4, 10, zantil::BigGlyphs("NOVICE"), 0x0D);  // big lettering, 12 cells
  const std::string small{static_cast<char>(zantil::glyph::SmallDigit(7)), ' ',
                          static_cast<char>(zantil::glyph::SmallLetter('P')),
                          static_cast<char>(zantil::glyph::SmallLetter('C')),
                          static_cast<char>(zantil::glyph::SmallLetter('S')),
                          static_cast<char>(zantil::glyph::SmallFullStop)};
  PutText(p, 5, 10, small, 0x05);  // the small lettering
  Put(p, 6, 10, 219, 0x0C);                                 // a block stays a block
  screen.Feed(painter.Paint(p));
  // Leading blanks are removed: the lines are checked for their wording, not for where in the row
  // they start.
  const auto line = [&](int row) {
    const std::string text = Utf8(screen.Row(row));
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
  };
  // Picture row 4 covers terminal rows 8 and 9, and the lettering is expected on the upper one.
  // The block at row 6, column 10 starts at row 12, column 20.
  EXPECT_EQ(line(8), "NOVICE");
  EXPECT_EQ(line(10), "7 PCS.");
  EXPECT_EQ(screen.At(12, 20).bg, 0xFF0000u);
}

TEST(TerminalPainter, GlyphStylesDrawTheFontInQuadrantsOrSextants) {
  for (const Style style : {Style::Glyphs, Style::Sextants}) {
    ScreenPainter painter(style, ColourDepth::TrueColour);
    // The doubled picture takes 160 x 50, so margins of (200 - 160) / 2 = 20 columns and (60 - 50)
    // / 2 = 5 rows put its first cell at (5, 20).
    painter.Resize(200, 60);
    EXPECT_EQ(painter.Scale(), 2);
    VirtualTerminal screen(200, 60);
    Picture p = GamePicture();
    Put(p, 0, 0, 219, 0x0C);  // a full block: four red characters from (5, 20)
    Put(p, 0, 1, 48, 0x0F);   // the top edge of a key's frame: a line low in the cell
    screen.Feed(painter.Paint(p));
    for (const auto& [row, column] : {std::pair{5, 20}, {5, 21}, {6, 20}, {6, 21}})
      EXPECT_EQ(screen.At(row, column).bg, 0xFF0000u);
    // The second cell covers columns 22 and 23. Its line lies low, so the upper character stays
    // blank and only the lower one has something to draw.
    EXPECT_EQ(screen.At(5, 22).ch, U' ');
    EXPECT_EQ(screen.At(5, 22).bg, 0u);
    const char32_t low = screen.At(6, 22).ch;
    if (style == Style::Glyphs) {
      EXPECT_TRUE(low >= U'▀' && low <= U'▟') << "a quadrant, not " << static_cast<int>(low);
    } else {
      EXPECT_TRUE(low >= 0x1FB00 && low <= 0x1FB3B) << "a sextant, not " << static_cast<int>(low);
    }
  }
  ScreenPainter painter(Style::Glyphs, ColourDepth::TrueColour);
  painter.Resize(120, 40);  // too small for two: one character a cell
  EXPECT_EQ(painter.Scale(), 1);
}

TEST(TerminalPainter, OneUnusedRowIsLeftOutOfTwentyFourRows) {
  struct Case {
    const char* name;
    std::vector<int> usedRows;
    int leftOut;
  };
  // The order of choice these cases fix: the bottom row if blank, then the top row, then a blank
  // row in between, and the bottom row again when there is no blank one.
  const Case cases[] = {
      {"TheBottomRowWhenBlank", {0, 12, 23}, 24},
      {"TheTopRowWhenTheBottomIsUsed", {1, 12, 24}, 0},
      {"ABlankRowBetween", {0, 2, 23, 24}, 1},
      {"TheBottomRowWhenAllAreUsed", {}, 24},
  };
  for (const Case& c : cases) {
    Picture p = GamePicture();
    std::vector<int> used = c.usedRows;
    // An empty list stands for every row being used.
    if (used.empty())
      for (int row = 0; row < kRows; ++row) used.push_back(row);
    for (const int row : used)
      PutText(p, row, 3, std::string(1, static_cast<char>(79 + row % 17)), 15);
    ScreenPainter painter(Style::Text, ColourDepth::TrueColour);
    painter.Resize(80, 24);
    VirtualTerminal screen(80, 24);
    screen.Feed(painter.Paint(p));
    EXPECT_EQ(painter.LeftOutRow(), c.leftOut) << c.name;
    // Every other row is shown, in order.
    int shown = 0;
    // `shown` moves on only for rows that were kept, so the rows after the missing one are
    // expected one line higher.
    for (int row = 0; row < kRows; ++row) {
      if (row == c.leftOut) continue;
      const bool isUsed = std::find(used.begin(), used.end(), row) != used.end();
      EXPECT_EQ(Utf8(screen.Row(shown)),
                isUsed ? "   " + std::string(1, static_cast<char>('A' + row % 17)) : "")
          << c.name << ", row " << row;
      ++shown;
    }
  }
}

TEST(TerminalPainter, TooSmallNoticeFitsAndWraps) {
  for (const auto& [columns, rows] : {std::pair{40, 20}, {79, 30}, {30, 10}, {12, 24}}) {
    const std::vector<std::string> lines = TooSmallNotice(columns, rows);
    std::string all;
    for (const std::string& line : lines) {
      // No line is longer than 40 characters, even on a wider terminal.
      EXPECT_LE(static_cast<int>(line.size()), std::min(columns, 40)) << line;
      // Joining the lines with single spaces must give back the whole sentence, so breaks fall
      // between words and none is lost.
      all += (all.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(all, "ZANTIL needs 80 x 23 characters; this terminal has " + std::to_string(columns) +
                       " x " + std::to_string(rows) +
                       ". The game waits until the terminal is larger or its font smaller.");
  }
  ScreenPainter painter(Style::Text, ColourDepth::TrueColour);
  painter.Resize(40, 20);
  const Picture p = GamePicture();
  VirtualTerminal screen(40, 20);
  screen.Feed(painter.Paint(p));
  // The first line has 32 characters, so centring it in 40 columns puts 4 blanks before it.
  EXPECT_EQ(Utf8(screen.Row(8)), "    ZANTIL needs 80 x 23 characters;");
  EXPECT_EQ(painter.Paint(p), "");
  painter.Resize(80, 24);
  // Once the terminal is large enough, the notice has to be cleared away and the picture drawn in
  // full, though the picture itself has not changed.
  EXPECT_NE(painter.Paint(p).find("\x1b[2J"), std::string::npos);
}

TEST(TerminalColours, TheDepthFollowsTheEnvironmentOrTheOption) {
  using Colours = zantil::platform::TerminalOptions::Colours;
  struct Case {
    ColourEnvironment environment;
    ColourDepth depth;
  };
  // An explicit 24-bit COLORTERM wins even inside tmux. Without it, a TERM ending in 256color
  // counts only outside tmux and screen; inside them, or with no TERM, the 16 standard colours are
  // used.
  const Case cases[] = {
      {{"truecolor", "xterm", nullptr, nullptr}, ColourDepth::TrueColour},
      {{"24bit", "tmux-256color", "/tmp/tmux-1/default,1,0", nullptr}, ColourDepth::TrueColour},
      {{nullptr, "xterm-256color", nullptr, nullptr}, ColourDepth::Palette256},
      {{nullptr, "xterm", nullptr, nullptr}, ColourDepth::Standard16},
      {{nullptr, nullptr, nullptr, nullptr}, ColourDepth::Standard16},
      {{nullptr, "tmux-256color", "/tmp/tmux-1/default,1,0", nullptr}, ColourDepth::Standard16},
      {{nullptr, "screen-256color", nullptr, nullptr}, ColourDepth::Standard16},
      {{nullptr, "xterm-256color", nullptr, "1234.pts-0.host"}, ColourDepth::Standard16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourDepthFor(c.environment), c.depth)
        << (c.environment.term ? c.environment.term : "no TERM");
  }
  const ColourEnvironment truecolour{"truecolor", "xterm", nullptr, nullptr};
  // A depth chosen by option overrides an environment that promises more; only FromEnvironment
  // looks at it.
  EXPECT_EQ(ColourDepthFor(Colours::Standard16, truecolour), ColourDepth::Standard16);
  EXPECT_EQ(ColourDepthFor(Colours::Palette256, truecolour), ColourDepth::Palette256);
  EXPECT_EQ(ColourDepthFor(Colours::FromEnvironment, truecolour), ColourDepth::TrueColour);
}

TEST(TerminalColours, SixteenColoursKeepTheGreysAndUseOnlyTheStandardCodes) {
  // The greys of the walls and the credit line stay grey, bright ones bright.
  EXPECT_EQ(NearestStandard16(0xAAAAAA), 7);
  EXPECT_EQ(NearestStandard16(0x555555), 8);
  EXPECT_EQ(NearestStandard16(0xFFFF55), 11);
  EXPECT_EQ(NearestStandard16(0xAA5500), 3);
  ScreenPainter painter(Style::Text, ColourDepth::Standard16);
  painter.Resize(80, 25);
  Picture p = GamePicture();
  // All 256 colour bytes are tried as full blocks, filling rows 0 to 2 and 16 cells of row 3.
  for (int colour = 0; colour < 256; ++colour) Put(p, colour / 80, colour % 80, 219, colour);
  const std::string out = painter.Paint(p);
  std::size_t codes = 0;
  for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    const std::size_t end = out.find_first_of("HJmhl", at + 2);
    // Cursor moves and clears are passed over, since their numbers are positions and not colours.
    if (out[end] != 'm') continue;
    std::istringstream numbers(out.substr(at + 2, end - at - 2));
    for (std::string number; std::getline(numbers, number, ';');) {
      const int n = std::stoi(number);
      EXPECT_TRUE(n == 0 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47) || (n >= 90 && n <= 97) ||
                  (n >= 100 && n <= 107))
          << n;
      ++codes;
    }
  }
  // Guards against passing with nothing checked, if the painter sent few colour codes or none.
  EXPECT_GT(codes, 16u);
}

TEST(TerminalPainter, AnOverlayCoversTheMiddleRowsAndTheyComeBackAfter) {
  ScreenPainter painter(Style::Text, ColourDepth::TrueColour);
  painter.Resize(80, 25);
  VirtualTerminal screen(80, 25);
  Picture p = GamePicture();
  for (int row = 0; row < kRows; ++row)
    PutText(p, row, 2, std::string(1, static_cast<char>(79 + row % 17)), 15);
  screen.Feed(painter.Paint(p));
  std::vector<std::u32string> before;
  // Kept for comparison, because removing the band must bring back exactly what it covered.
  for (int row = 0; row < kRows; ++row) before.push_back(screen.Row(row));

  const std::vector<std::string> pause{"PAUSED - press a key"};
  painter.SetOverlay(pause);
  screen.ResetWritten();
  screen.Feed(painter.Paint(p));
  // One line of text gets a blank row above and below it, rows 11 to 13. The 20 characters are
  // centred in 80 columns, with 30 blanks before them.
  EXPECT_EQ(screen.Written(), 3 * 80) << "the band's three rows, nothing else";
  EXPECT_EQ(Utf8(screen.Row(12)), std::string(30, ' ') + "PAUSED - press a key");
  for (const int row : {11, 13}) {
    EXPECT_EQ(Utf8(screen.Row(row)), "") << row;
    EXPECT_NE(screen.At(row, 0).bg, 0u) << "the band has a ground of its own";
  }
  EXPECT_EQ(screen.Row(10), before[10]);
  EXPECT_EQ(screen.Row(14), before[14]);

  // A change under the band stays under it.
  PutText(p, 12, 2, "\x51", 15);
  screen.Feed(painter.Paint(p));
  EXPECT_EQ(Utf8(screen.Row(12)), std::string(30, ' ') + "PAUSED - press a key");

  painter.SetOverlay({});
  screen.Feed(painter.Paint(p));
  // 0x51 is 81, two past the A at 79, so the letter that returns is C and not the M that row 12
  // had before.
  before[12] = U"  C";  // glyph 0x51 of the lettering
  for (int row = 0; row < kRows; ++row) EXPECT_EQ(screen.Row(row), before[row]) << row;
  EXPECT_EQ(screen.At(12, 0).bg, 0u);
}

// Runs the program on the terminal display in a pseudo-terminal.
class TerminalRun : public ::testing::Test {
 protected:
  // Starts the program; `signal` (if not 0) is sent once the picture shows.
  // Returns the exit status; output_ and the terminal's modes afterwards.
  int Run(const std::string& frames, int signal) {
    // 100 x 30 is larger than the picture's 80 x 25, so no row has to be left out and no notice
    // appears.
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    int master = -1;
    // The child gets the new pseudo-terminal as its input, output and controlling terminal; the
    // parent holds the other end.
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
      const std::string exe = std::string(ZANTIL_TEST_BINARY_DIR) + "/bin/zantil";
      const std::string dirOption = "--dir=" + dir_.string();
      if (frames.empty()) {
        execl(exe.c_str(), exe.c_str(), "--display=terminal", "--mute", dirOption.c_str(),
              static_cast<char*>(nullptr));
      } else {
        const std::string framesOption = "--frames=" + frames;
        execl(exe.c_str(), exe.c_str(), "--display=terminal", "--mute", dirOption.c_str(),
              framesOption.c_str(), static_cast<char*>(nullptr));
      }
      // Reached only if the program could not be started. _exit leaves without running the test
      // program's own clean-up a second time in the child.
      _exit(127);
    }
    EXPECT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool signalled = false;
    for (;;) {
      pollfd fd{master, POLLIN, 0};
      // Waits at most a tenth of a second, so the signal and the deadline below are looked at even
      // when the program sends nothing.
      if (poll(&fd, 1, 100) > 0) {
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        // When the last holder of the terminal closes it, Linux reports an error here and not an
        // end of file, so both end the loop.
        if (n <= 0) break;  // the program closed the terminal: it ended
        output_.append(buffer, static_cast<std::size_t>(n));
      }
      // The screen clear shows that the program has taken over the terminal and painted. A signal
      // sent earlier could arrive before it is ready to handle one.
      if (!signalled && signal != 0 && output_.find("\x1b[2J") != std::string::npos) {
        kill(child, signal);
        signalled = true;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        break;
      }
    }
    int status = 0;
    // The modes are read only after the child has ended, so they are the ones it left behind. The
    // master must still be open for that.
    waitpid(child, &status, 0);
    tcgetattr(master, &after_);
    close(master);
    // -1 means ended by a signal, the deadline's SIGKILL included, so it cannot be mistaken for an
    // exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  zantil::testing::TempFolder dir_{"zantil-term"};
  // Run appends to this, so a test that calls it more than once clears it in between.
  std::string output_;
  termios after_{};
};

TEST_F(TerminalRun, EndOfRunGivesTheTerminalBack) {
  EXPECT_EQ(Run("30", 0), 0);
  const std::string enter(TerminalEnterSequence());
  const std::string restore(TerminalRestoreSequence());
  // Nothing may come before the entering sequence, and nothing after the restoring one.
  EXPECT_EQ(output_.rfind(enter, 0), 0u) << testing::PrintToString(output_.substr(0, 40));
  ASSERT_GE(output_.size(), restore.size());
  EXPECT_EQ(output_.substr(output_.size() - restore.size()), restore);
  // Line input and echo must be on again, or a shell would not show what is typed after the
  // program ends.
  EXPECT_TRUE(after_.c_lflag & ICANON);
  EXPECT_TRUE(after_.c_lflag & ECHO);
}

TEST_F(TerminalRun, SignalsEndInAnOrderlyQuit) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    output_.clear();
    // Status 0 means the program caught the signal and left by itself; death by the signal would
    // give -1.
    EXPECT_EQ(Run("", signal), 0) << "signal " << signal;  // not killed by it
    const std::string restore(TerminalRestoreSequence());
    EXPECT_NE(output_.find(restore), std::string::npos) << "signal " << signal;
    EXPECT_TRUE(after_.c_lflag & ECHO) << "signal " << signal;
  }
}

// The program on the terminal display in a pseudo-terminal of a chosen size,
// several at once.
struct PtyRun {
  pid_t child = -1;
  int master = -1;
  // True from a successful start until the terminal is found closed. It stays false if the fork
  // failed, and Pump then reads nothing.
  bool open = false;
  std::string output;

  // Starts the program in `folder` (where its key script's dumps go).
  // Its environment is 24-bit colour unless `environment` sets COLORTERM
  // ("" unsets it) and more.
  void Start(const std::vector<std::string>& args, int columns, int rows,
             const std::filesystem::path& folder = {},
             const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
      const std::string exe = std::string(ZANTIL_TEST_BINARY_DIR) + "/bin/zantil";
      // The pointers refer to the strings in `args` and `exe`, which live until execv replaces the
      // process.
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      // The default is set first so that the caller's list can override or remove it.
      setenv("COLORTERM", "truecolor", 1);
      for (const auto& [name, value] : environment) {
        if (value.empty()) {
          unsetenv(name.c_str());
        } else {
          setenv(name.c_str(), value.c_str(), 1);
        }
      }
      // The folder is changed after the fork, so the test's own working directory stays as it was.
      // Status 126 tells this failure from a program that did not start.
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    open = child > 0;
  }
  // Reads what has arrived; false once the program has closed the terminal.
  bool Pump() {
    pollfd fd{master, POLLIN, 0};
    // Takes what is there and returns without waiting, so several programs can be served in turn.
    while (open && poll(&fd, 1, 0) > 0) {
      char buffer[65536];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) {
        open = false;
        break;
      }
      output.append(buffer, static_cast<std::size_t>(n));
    }
    return open;
  }
  // Reads until the output holds `text` after `from`, or `seconds` pass.
  bool WaitFor(const std::string& text, std::size_t from, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
      Pump();
      // The text is looked for before `open` is tested, so output that arrived together with the
      // program's end still counts.
      if (output.find(text, from) != std::string::npos) return true;
      if (!open) return false;
      usleep(10000);
    }
    return false;
  }
  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &size);  // the program gets SIGWINCH
  }
  void Type(const std::string& bytes) {
    EXPECT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int Finish() {
    int status = 0;
    // Waits without a time limit. Callers normally read until the terminal is closed first,
    // because a program blocked on output nobody reads would never end.
    waitpid(child, &status, 0);
    close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Whether two screens show the same: the same characters, and the colours
// that show (not the foreground of a blank, nor the background of a full
// block) where the picture does not use colour 8, which the glow changes.
bool SameCell(const VirtualTerminal::Cell& a, const VirtualTerminal::Cell& b, int attribute) {
  if (a.ch != b.ch) return false;
  // The low four bits of the colour byte are the foreground register and the rest the background,
  // so 0x87 skips the background comparison but still compares the foreground.
  if (a.ch != U' ' && (attribute & 15) != 8 && a.fg != b.fg) return false;
  if (a.ch != U'█' && (attribute >> 4) != 8 && a.bg != b.bg) return false;
  return true;
}

TEST_F(TerminalRun, EveryScreenOfARecordedSessionShowsEveryCellAt80x24And80x25) {
  struct Screen {
    const char* name;
    const char* keys;
    int frame;
  };
  const Screen screens[] = {{"title", "solo_novice", 150},
                            {"scores", "solo_novice", 330},
                            {"menu", "team_expert", 420},
                            {"solo play", "solo_novice", 700},
                            {"team play", "team_expert", 900}};
  struct Case {
    Screen screen;
    int rows;
    std::filesystem::path dir;
    PtyRun run;
  };
  std::vector<Case> cases;
  // The list is complete before a program is started, so no running PtyRun is moved by the vector
  // growing.
  for (const Screen& screen : screens)
    for (const int rows : {24, 25}) cases.push_back({screen, rows, {}, {}});
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Case& c = cases[i];
    // A folder for each run, since ten programs run at once and would otherwise share the name
    // end.bin.
    c.dir = dir_ / std::to_string(i);
    std::filesystem::create_directories(c.dir);
    // Seed and date are fixed so that the recorded keys meet the same game each time; --hz=700
    // runs it about ten times faster than the normal 70.
    c.run.Start(
        {"--display=terminal", "--mute", "--seed=7", "--date=12-18-2026", "--hz=700",
         "--dir=" + c.dir.string(),
         std::string("--keys=") + ZANTIL_SOURCE_DIR + "/tests/replays/" + c.screen.keys + ".keys",
         "--frames=" + std::to_string(c.screen.frame), "--dump=" + (c.dir / "end.bin").string()},
        80, c.rows, c.dir);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  for (bool running = true; running && std::chrono::steady_clock::now() < deadline;) {
    running = false;
    // Pump stands first so that it is called for each program even when one is already known to be
    // running. A skipped one could fill its terminal's buffer and stall.
    for (Case& c : cases) running = c.run.Pump() || running;
    usleep(5000);
  }
  for (Case& c : cases) {
    const std::string what = std::string(c.screen.name) + " at 80 x " + std::to_string(c.rows);
    EXPECT_EQ(c.run.Finish(), 0) << what;
    const std::string dump = zantil::testing::ReadFile(c.dir / "end.bin");
    ASSERT_EQ(dump.size(), static_cast<std::size_t>(kDisplayedBytes)) << what;
    Picture p = GamePicture();
    std::copy(dump.begin(), dump.end(), p.cells.begin());
    // The picture as a terminal of 25 rows shows it, painted afresh...
    ScreenPainter painter(Style::Text, ColourDepth::TrueColour);
    painter.Resize(80, 25);
    VirtualTerminal expected(80, 25);
    expected.Feed(painter.Paint(p));
    // ... and what the program's terminal showed at its last frame.
    const std::size_t end = c.run.output.rfind(std::string(TerminalRestoreSequence()));
    ASSERT_NE(end, std::string::npos) << what;
    VirtualTerminal shown(80, c.rows);
    // The whole output is replayed, so this screen is the sum of many partial updates. A change
    // the painter forgot to send would remain visible here.
    shown.Feed(std::string_view(c.run.output).substr(0, end));
    const auto sameRow = [&](int shownRow, int row) {
      for (int column = 0; column < kColumns; ++column)
        if (!SameCell(shown.At(shownRow, column), expected.At(row, column),
                      static_cast<unsigned char>(dump[(row * kColumns + column) * 2 + 1])))
          return false;
      return true;
    };
    // Every row is shown, but for one row of plain ground at 24 rows.
    int leftOut = -1;
    // A candidate of -1 means no row is missing and is tried only at 25 rows. At 24, each row in
    // turn is assumed missing and the others must match the terminal's lines in order; the first
    // that fits is taken.
    for (int candidate = c.rows == 25 ? -1 : 0; candidate < kRows; ++candidate) {
      bool all = true;
      for (int row = 0, shownRow = 0; row < kRows && all; ++row) {
        // shownRow does not advance for the missing row: with candidate 0, picture row 1 is
        // compared with terminal row 0.
        if (row == candidate) continue;
        all = sameRow(shownRow++, row);
      }
      if (all) {
        leftOut = candidate;
        break;
      }
      // Names the first differing cell, counted from 1, with the character and colours found and
      // those expected.
      if (candidate < 0) {
        std::string where;
        for (int row = 0; row < kRows && where.empty(); ++row)
          for (int column = 0; column < kColumns && where.empty(); ++column)
            if (!SameCell(shown.At(row, column), expected.At(row, column),
                          static_cast<unsigned char>(dump[(row * kColumns + column) * 2 + 1])))
              where = "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
                      ": " + Utf8(std::u32string(1, shown.At(row, column).ch)) + " " +
                      std::to_string(shown.At(row, column).fg) + "/" +
                      std::to_string(shown.At(row, column).bg) + " for " +
                      Utf8(std::u32string(1, expected.At(row, column).ch)) + " " +
                      std::to_string(expected.At(row, column).fg) + "/" +
                      std::to_string(expected.At(row, column).bg);
        ADD_FAILURE() << what << ": the screen differs from the picture at " << where;
      }
    }
    if (c.rows == 25) continue;
    if (leftOut < 0) {
      std::string screensText;
      for (int row = 0; row < kRows; ++row)
        screensText +=
            Utf8(expected.Row(row)) + "\n" + (row < c.rows ? Utf8(shown.Row(row)) : "") + "\n";
      ADD_FAILURE() << what << ": no row of the picture is missing alone; picture, then shown:\n"
                    << screensText;
      continue;
    }
    // The next row towards the middle: 23 for the bottom row 24, otherwise the row below.
    const int inward = leftOut == kRows - 1 ? leftOut - 1 : leftOut + 1;
    // The colour a cell shows most of: a blank, a full block, or a thin line
    // along an edge on its ground.
    const auto ground = [&](int row, int column) -> std::int64_t {
      const auto& cell = expected.At(row, column);
      if (cell.ch == U'█') return cell.fg;
      if (std::u32string_view(U" ▁▔▏▎▍▕").find(cell.ch) != std::u32string_view::npos)
        return cell.bg;
      // Any other character is content, and a row with content must not be left out, so the
      // negative value fails the check below.
      return -1;
    };
    // A row may be missing if it is one colour throughout, or if each of its cells has the colour
    // of the cell beside it in the inner row, as where a wall simply runs on.
    bool uniform = true, likeNeighbour = true;
    for (int column = 0; column < kColumns; ++column) {
      EXPECT_GE(ground(leftOut, column), 0) << what << ": row " << leftOut + 1 << " left out";
      uniform = uniform && ground(leftOut, column) == ground(leftOut, 0);
      likeNeighbour = likeNeighbour && ground(leftOut, column) == ground(inward, column);
    }
    EXPECT_TRUE(uniform || likeNeighbour) << what << ": row " << leftOut + 1 << " left out";
  }
}

// A key script that plays a recorded session and dumps the screen every
// `step` frames from `first` to `last`, into `folder`.
std::string DumpingScript(const std::string& session, int first, int last, int step,
                          const std::filesystem::path& folder) {
  // Ordered by frame, with one entry for each, so recorded keys and dumps for the same frame end
  // up on one line and the script stays in order.
  std::map<long, std::string> lines;
  std::istringstream keys(zantil::testing::ReadFile(std::string(ZANTIL_SOURCE_DIR) +
                                                    "/tests/replays/" + session + ".keys"));
  for (std::string line; std::getline(keys, line);) {
    std::istringstream items(line);
    long frame = 0;
    if (line.empty() || line[0] == '#' || !(items >> frame)) continue;
    // The text is kept from its first space on, so later items can simply be appended. "440 1"
    // becomes " 1" and ends as "440 1 dump=" with the path after it.
    lines[frame] += line.substr(line.find(' '));
  }
  for (int frame = first; frame <= last; frame += step)
    lines[frame] += " dump=" + (folder / (std::to_string(frame) + ".bin")).string();
  std::string script;
  for (const auto& [frame, items] : lines) script += std::to_string(frame) + items + "\n";
  return script;
}

TEST_F(TerminalRun, TheRowsLeftOutStayTheSameFromARoundsIntroductionThroughItsPlay) {
  // The menu is up by frame 420; "1" at 440 starts a round, whose
  // introduction and play follow.
  const std::filesystem::path script = dir_ / "session.keys";
  std::ofstream(script) << DumpingScript("solo_novice", 440, 2400, 4, dir_);
  const std::string exe = std::string(ZANTIL_TEST_BINARY_DIR) + "/bin/zantil";
  // Run in the test's folder, where the session's own dump goes too.
  const std::string command = "cd " + dir_.string() + " && " + exe + " --display=none --mute --seed=7 --date=12-18-2026 --dir=" +
                              dir_.string() + " --keys=" + script.string() +
                              " --frames=2401 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const int rows : {23, 24}) {
    // The same painter sees the frames in order, as in a real run, so a choice that depends on
    // earlier pictures is tested too. A new one per frame would hide that.
    ScreenPainter painter(Style::Text, ColourDepth::TrueColour);
    painter.Resize(80, rows);
    std::map<std::vector<int>, int> choices;  // rows left out: from which frame
    for (int frame = 440; frame <= 2400; frame += 4) {
      const std::string dump = zantil::testing::ReadFile(dir_ / (std::to_string(frame) + ".bin"));
      ASSERT_EQ(dump.size(), static_cast<std::size_t>(kDisplayedBytes)) << frame;
      Picture p = GamePicture();
      std::copy(dump.begin(), dump.end(), p.cells.begin());
      p.frame = static_cast<std::uint64_t>(frame);
      painter.Paint(p);
      // emplace leaves an existing entry alone, so each distinct choice keeps the first frame at
      // which it was made. A single entry means it never changed over the 491 dumps.
      choices.emplace(painter.LeftOutRows(), frame);
    }
    // At 23 rows the top and the bottom row are missing, at 24 only the bottom one.
    const std::vector<int> bottomAndTop =
        rows == 23 ? std::vector<int>{0, kRows - 1} : std::vector<int>{kRows - 1};
    ASSERT_EQ(choices.size(), 1u) << rows << " rows: the choice changed at frame "
                                  << std::prev(choices.end())->second;
    EXPECT_EQ(choices.begin()->first, bottomAndTop) << rows << " rows";
  }
}

TEST_F(TerminalRun, PlaysAt80x23InTheSixteenStandardColours) {
  PtyRun run;
  // COLORTERM, TMUX and STY are removed and TERM is set, so the colour depth does not depend on
  // the terminal the tests are run from.
  run.Start({"--display=terminal", "--mute", "--seed=7", "--date=12-18-2026", "--hz=700",
             "--dir=" + dir_.string(),
             std::string("--keys=") + ZANTIL_SOURCE_DIR + "/tests/replays/solo_novice.keys",
             "--frames=700", "--dump=" + (dir_ / "end.bin").string()},
            80, 23, dir_, {{"COLORTERM", ""}, {"TERM", "xterm"}, {"TMUX", ""}, {"STY", ""}});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (run.Pump() && std::chrono::steady_clock::now() < deadline) usleep(5000);
  EXPECT_EQ(run.Finish(), 0);
  EXPECT_EQ(run.output.find("ZANTIL needs"), std::string::npos) << "80 x 23 is enough";
  // Every colour code is one of the 16 standard ones.
  const std::string& out = run.output;
  std::size_t colourCodes = 0;
  for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    const std::size_t end = out.find_first_not_of("0123456789;?", at + 2);
    // Only sequences that set colours are examined; the rest end in another letter.
    if (end == std::string::npos || out[end] != 'm') continue;
    std::istringstream numbers(out.substr(at + 2, end - at - 2));
    for (std::string number; std::getline(numbers, number, ';');) {
      const int n = number.empty() ? 0 : std::stoi(number);
      EXPECT_TRUE(n == 0 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47) ||
                  (n >= 90 && n <= 97) || (n >= 100 && n <= 107))
          << "code " << n;
      // Resets are not counted, so the check after the loop proves that real colours were sent.
      colourCodes += n != 0;
    }
  }
  EXPECT_GT(colourCodes, 16u);
  // The last screen is the picture less its top and bottom rows.
  const std::string dump = zantil::testing::ReadFile(dir_ / "end.bin");
  ASSERT_EQ(dump.size(), static_cast<std::size_t>(kDisplayedBytes));
  Picture p = GamePicture();
  std::copy(dump.begin(), dump.end(), p.cells.begin());
  ScreenPainter painter(Style::Text, ColourDepth::TrueColour);
  painter.Resize(80, 25);
  VirtualTerminal expected(80, 25);
  expected.Feed(painter.Paint(p));
  const std::size_t end = out.rfind(std::string(TerminalRestoreSequence()));
  ASSERT_NE(end, std::string::npos);
  VirtualTerminal shown(80, 23);
  shown.Feed(std::string_view(out).substr(0, end));
  // Picture rows 1 to 23 appear on terminal rows 0 to 22. Characters alone are compared, because
  // VirtualTerminal does not follow the 16 standard colour codes.
  for (int row = 1; row < kRows - 1; ++row)
    EXPECT_EQ(Utf8(shown.Row(row - 1)), Utf8(expected.Row(row))) << "row " << row + 1;
}

TEST_F(TerminalRun, TooSmallATerminalHoldsTheFrameClock) {
  PtyRun run;
  const auto record = dir_ / "rec.txt";
  run.Start({"--display=terminal", "--mute", "--seed=7", "--dir=" + dir_.string(),
             "--record=" + record.string()},
            80, 25);
  // Keys are typed only once the first picture has been sent, when the program is running its
  // display.
  ASSERT_TRUE(run.WaitFor("\x1b[2J", 0, 20));
  usleep(300000);
  run.Type("a");
  usleep(200000);
  // Marks the end of the output so far, so the search below cannot be satisfied by something sent
  // before the resize.
  std::size_t mark = run.output.size();
  run.Resize(40, 20);
  ASSERT_TRUE(run.WaitFor("this terminal has 40 x 20.", mark, 10));
  // The notice fits the 40 columns.
  VirtualTerminal narrow(40, 20);
  // Only what came after the resize goes into the small screen; earlier output was laid out for 80
  // columns.
  narrow.Feed(std::string_view(run.output).substr(mark));
  std::string notice;
  for (int row = 0; row < 20; ++row) {
    const std::string line = Utf8(narrow.Row(row));
    const std::size_t first = line.find_first_not_of(' ');
    // The lines are joined with their indents removed, so the comparison does not depend on where
    // the notice wraps.
    if (first != std::string::npos) notice += (notice.empty() ? "" : " ") + line.substr(first);
  }
  EXPECT_EQ(notice,
            "ZANTIL needs 80 x 23 characters; this terminal has 40 x 20. The game waits until "
            "the terminal is larger or its font smaller.");
  // Held for a second and a half: keys typed now are dropped.
  usleep(1500000);
  run.Type("b");
  usleep(200000);
  // A new mark is needed because screen clears were already sent before; this one has to be the
  // repaint after enlarging.
  mark = run.output.size();
  run.Resize(80, 24);
  ASSERT_TRUE(run.WaitFor("\x1b[2J", mark, 10));
  run.Type("c");
  usleep(300000);
  // The orderly quit gives the program the chance to complete its recording, which is read below.
  kill(run.child, SIGTERM);
  while (run.Pump()) usleep(10000);
  EXPECT_EQ(run.Finish(), 0);
  // The recording holds each key with its frame.
  std::map<std::string, long> frames;
  std::istringstream lines(zantil::testing::ReadFile(record));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream items(line);
    long frame = 0;
    if (!(items >> frame)) continue;
    // The first number on a line is the frame, and the items after it are the keys typed in that
    // frame.
    for (std::string item; items >> item;) frames[item] = frame;
  }
  ASSERT_TRUE(frames.count("a") && frames.count("c")) << zantil::testing::ReadFile(record);
  EXPECT_FALSE(frames.count("b"));
  // Two seconds passed between the keys, but the clock stood still for one
  // and a half of them: fewer than a second's frames passed.
  EXPECT_LT(frames["c"] - frames["a"], 70) << zantil::testing::ReadFile(record);
  EXPECT_GT(frames["c"] - frames["a"], 5) << zantil::testing::ReadFile(record);
}

}  // namespace
