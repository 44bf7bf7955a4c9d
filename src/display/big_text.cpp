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
      switch (c) {
        case ' ':
          Append(out, 32, 32);
          break;
        case '|':
          Append(out, 32);
          break;  // a half-width space
        case '.':
          Append(out, 148);
          break;
        case ':':
          Append(out, 149);
          break;
        case ',':
          Append(out, 150);
          break;
        case ';':
          Append(out, 151);
          break;
        case '!':
          Append(out, 152);
          break;
        case '?':
          Append(out, 153, 154);
          break;
        case '`':
          Append(out, 155);
          break;
        case '\'':
          Append(out, 156);
          break;
        case '-':
          Append(out, 157);
          break;
        case '/':
          Append(out, 158, 159);
          break;
        case '(':
          Append(out, 212);
          break;
        case ')':
          Append(out, 213);
          break;
        case 24:
          Append(out, 115, 116);
          break;  // arrow up
        case 25:
          Append(out, 117, 118);
          break;  // arrow down
        case 26:
          Append(out, 111, 112);
          break;  // arrow right
        case 27:
          Append(out, 113, 114);
          break;  // arrow left
        default:
          Append(out, 224, 225);
          break;  // a block
      }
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
