#include "display/big_text.h"

#include <cmath>
#include <cstdio>

#include "display/display_context.h"
#include "display/paint.h"
#include "platform/number_text.h"

namespace zantil {
namespace {

void Append(std::string& out, int glyph) { out.push_back(static_cast<char>(glyph)); }
void Append(std::string& out, int first, int second) {
  Append(out, first);
  Append(out, second);
}

// Glyph 150 is the big comma.
constexpr int kBigComma = 150;

// The big glyphs of everything but letters and digits; second < 0 where the
// character is one cell wide. The closing entry is the block for the rest.
struct Punctuation {
  int c, first, second;
};
constexpr Punctuation kPunctuation[] = {
    {' ', 32, 32},   {'|', 32, -1},  // a half-width space
    {'.', 148, -1},  {':', 149, -1}, {',', kBigComma, -1}, {';', 151, -1}, {'!', 152, -1},
    {'?', 153, 154}, {'`', 155, -1}, {'\'', 156, -1},      {'-', 157, -1}, {'/', 158, 159},
    {'(', 212, -1},  {')', 213, -1}, {24, 115, 116},  // arrow up
    {25, 117, 118},                                   // arrow down
    {26, 111, 112},                                   // arrow right
    {27, 113, 114},                                   // arrow left
    {0, 224, 225},                                    // a block
};

}  // namespace

std::string BigGlyphs(std::string_view text) {
  std::string out;
  out.reserve(2 * text.size());
  for (char raw : text) {
    int c = static_cast<unsigned char>(raw);
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c >= 'A' && c <= 'H') {
      const int k = c - 'A';
      Append(out, 160 + 2 * k, 161 + 2 * k);
    } else if (c == 'I') {
      Append(out, 176);
    } else if (c >= 'J' && c <= 'P') {
      const int k = c - 'A';
      Append(out, 159 + 2 * k, 160 + 2 * k);
    } else if (c >= 'Q' && c <= 'Z') {
      const int k = c - 'A';
      Append(out, 160 + 2 * k, 161 + 2 * k);
    } else if (c >= '0' && c <= '9') {
      const int d = c - '0';
      Append(out, 128 + 2 * d, 129 + 2 * d);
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
  const int n = static_cast<int>(text.size());
  std::string top, bottom;
  Append(top, 47);
  top.append(2 * n, static_cast<char>(48));
  Append(top, 49);
  Append(bottom, 50);
  bottom.append(2 * n, static_cast<char>(51));
  Append(bottom, 52);
  const auto [row, column] = at;
  PaintText(ctx, top, foreground, kBlack, At{row - 1, column - 1}, pages);
  PaintText(ctx, std::string(1, static_cast<char>(56)), foreground, kBlack, At{row, column - 1},
            pages);
  // Two blank cells first, so a one-glyph character leaves nothing behind.
  PaintBigText(ctx, " ", foreground, kBlack, at, pages);
  PaintBigText(ctx, text, foreground, kBlack, at, pages);
  PaintText(ctx, std::string(1, static_cast<char>(57)), foreground, kBlack, At{row, column + 2 * n},
            pages);
  PaintText(ctx, bottom, foreground, kBlack, At{row + 1, column - 1}, pages);
}

std::string NumberText(float value) {
  std::string text = platform::NumberToText(value);
  // From 10,000,000 up the number text turns to exponent form; the game shows
  // such a score with all its digits instead.
  if (std::isfinite(value) && std::fabs(value) >= 1e7f &&
      text.find_first_of("EeDd") != std::string::npos) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", static_cast<double>(value));
    text.clear();
    if (value >= 0) text.push_back(' ');
    text.append(digits);
  }
  return text.empty() ? text : text.substr(1);
}

std::string BigNumber(float value) {
  const std::string digits = NumberText(value);
  const int n = static_cast<int>(digits.size());
  std::string out;
  for (int i = 1; i <= n; ++i) {
    const char c = digits[i - 1];
    if (c >= '0' && c <= '9')
      Append(out, 128 + 2 * (c - '0'), 129 + 2 * (c - '0'));
    else
      out += BigGlyphs(std::string_view(&c, 1));
    if ((n - i) % 3 == 0 && i != n) Append(out, kBigComma);
  }
  return out;
}

}  // namespace zantil
