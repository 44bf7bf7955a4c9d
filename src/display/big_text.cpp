/*
 * Turns text and numbers into strings of the font's big glyphs, in which a character takes one or
 * two cells side by side, and paints them. BigGlyphs does the translation, and the paint functions
 * pass its result to the ordinary text painters, so the big text follows their rules for wells and
 * pages. A score goes through NumberText for its plain digits and then through BigNumber, which
 * adds the thousands commas. Because widths vary, the cells a text fills are the length of the
 * glyph string, not of the text.
 */
#include "display/big_text.h"

#include <cmath>
#include <cstdio>

#include "display/display_context.h"
#include "display/paint.h"
#include "platform/glyphs.h"
#include "platform/number_text.h"

namespace zantil {
namespace {

void Append(std::string& out, int glyph) { out.push_back(static_cast<char>(glyph)); }
// The left half goes first, as the cells are painted from left to right.
void Append(std::string& out, int first, int second) {
  Append(out, first);
  Append(out, second);
}

// The big glyphs of everything but letters and digits; second < 0 where the
// character is one cell wide. The closing entry is the block for the rest.
struct Punctuation {
  int c, first, second;
};
using namespace glyph;
// BigGlyphs takes the first entry that matches and stops at c == 0, so the closing entry must stay
// last: without it the search would run off the table.
constexpr Punctuation kPunctuation[] = {
    {' ', Space, Space},
    {'|', Space, -1},  // a half-width space
    {'.', BigFullStop, -1},
    {':', BigColon, -1},
    {',', BigComma, -1},
    {';', BigSemicolon, -1},
    {'!', BigExclamation, -1},
    {'?', BigQuestionMark, BigQuestionMark + 1},
    {'`', BigOpenQuote, -1},
    {'\'', BigCloseQuote, -1},
    {'-', BigHyphen, -1},
    {'/', BigSlash, BigSlash + 1},
    {'(', BigOpenParenthesis, -1},
    {')', BigCloseParenthesis, -1},
    {kUpArrow, BigArrowUp, BigArrowUp + 1},
    {kDownArrow, BigArrowDown, BigArrowDown + 1},
    {kRightArrow, BigArrowRight, BigArrowRight + 1},
    {kLeftArrow, BigArrowLeft, BigArrowLeft + 1},
    {0, BlockAlone, BlockAlone + 1},
};

}  // namespace

std::string BigGlyphs(std::string_view text) {
  std::string out;
  out.reserve(2 * text.size());
  for (char raw : text) {
    // Through unsigned char a byte from 0x80 up stays positive, where a signed char would make it
    // negative.
    int c = static_cast<unsigned char>(raw);
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c == 'I') {
      Append(out, glyph::BigLetter('I'));
    } else if (c >= 'A' && c <= 'Z') {
      const int first = glyph::BigLetter(static_cast<char>(c));
      Append(out, first, first + 1);
    } else if (c >= '0' && c <= '9') {
      const int first = glyph::BigDigit(c - '0');
      Append(out, first, first + 1);
    } else {
      const Punctuation* p = kPunctuation;
      while (p->c != 0 && p->c != c) ++p;
      Append(out, p->first);
      if (p->second >= 0) Append(out, p->second);
    }
  }
  return out;
}

void PaintBigText(DisplayContext& ctx, std::string_view text, int foreground, int background, At at,
                  int pages) {
  PaintText(ctx, BigGlyphs(text), foreground, background, at, pages);
}

void PaintBigTextInWells(DisplayContext& ctx, std::string_view text, int foreground, int background,
                         At at, int pages) {
  PaintTextInWells(ctx, BigGlyphs(text), foreground, background, at, pages);
}

void PaintBigTextInPlayerWell(DisplayContext& ctx, std::string_view text, int foreground,
                              int background, At at, int pages) {
  PaintTextInPlayerWell(ctx, BigGlyphs(text), foreground, background, at, pages);
}

void PaintBoxedBigText(DisplayContext& ctx, std::string_view text, int foreground, At at,
                       int pages) {
  // The frame allows two cells for each character, whatever its glyph takes. With one character at
  // row 10, column 20, the edges stand in columns 19 and 22 and in rows 9 and 11, so `at` needs a
  // free cell on every side.
  const int n = static_cast<int>(text.size());
  std::string top, bottom;
  Append(top, glyph::KeyFrameTopLeft);
  top.append(2 * n, static_cast<char>(glyph::KeyFrameTop));
  Append(top, glyph::KeyFrameTopRight);
  Append(bottom, glyph::KeyFrameBottomLeft);
  bottom.append(2 * n, static_cast<char>(glyph::KeyFrameBottom));
  Append(bottom, glyph::KeyFrameBottomRight);
  const auto [row, column] = at;
  PaintText(ctx, top, foreground, kBlack, At{row - 1, column - 1}, pages);
  PaintText(ctx, std::string(1, static_cast<char>(glyph::KeyFrameLeft)), foreground, kBlack,
            At{row, column - 1}, pages);
  // Two blank cells first, so a one-glyph character leaves nothing behind.
  PaintBigText(ctx, " ", foreground, kBlack, at, pages);
  PaintBigText(ctx, text, foreground, kBlack, at, pages);
  PaintText(ctx, std::string(1, static_cast<char>(glyph::KeyFrameRight)), foreground, kBlack,
            At{row, column + 2 * n}, pages);
  PaintText(ctx, bottom, foreground, kBlack, At{row + 1, column - 1}, pages);
}

std::string NumberText(float value) {
  std::string text = platform::NumberToText(value);
  // From 10,000,000 up the number text turns to exponent form; the game shows
  // such a score with all its digits instead.
  if (std::isfinite(value) && std::fabs(value) >= 1e7f &&
      text.find_first_of("EeDd") != std::string::npos) {
    // Room enough for the largest float, which has 39 digits before the point.
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", static_cast<double>(value));
    text.clear();
    // Fills the sign place, so that the cut at the end takes this space and not the first digit:
    // 20000000 becomes " 20000000" and then "20000000".
    if (value >= 0) text.push_back(' ');
    text.append(digits);
  }
  return text.empty() ? text : text.substr(1);
}

// Expects a whole number, since the commas are placed by counting characters from the right.
std::string BigNumber(float value) {
  const std::string digits = NumberText(value);
  const int n = static_cast<int>(digits.size());
  std::string out;
  for (int i = 1; i <= n; ++i) {
    const char c = digits[i - 1];
    if (c >= '0' && c <= '9')
      Append(out, glyph::BigDigit(c - '0'), glyph::BigDigit(c - '0') + 1);
    else
      out += BigGlyphs(std::string_view(&c, 1));
    // A comma follows when the characters still to come are a multiple of three, but not after the
    // last. For 1234567 that is after the 1 and the 4, giving 1,234,567 in 16 cells: seven digits
    // of two and two commas of one.
    if ((n - i) % 3 == 0 && i != n) Append(out, glyph::BigComma);
  }
  return out;
}

}  // namespace zantil
