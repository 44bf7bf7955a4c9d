// Build-time compiler for the game's font and title image.
//
// Reads the readable sources in assets/ and writes the memory-image files the
// game loads at start-up: a 7-byte header (0xFD, then load segment, load
// offset and byte count as 16-bit little-endian values) followed by the bytes.
//
//   ZANTIL.FNT  3600 bytes: glyph g, scan line s at byte 16 + 14 g + s.
//   ZANTIL.SCR  4096 bytes: one text page of (character, colour) cells.
//
// Usage: zantil_assetc --font FONT.txt --fnt OUT.FNT [--title TITLE.txt --scr OUT.SCR]
//
// Font source: blocks of "glyph CODE... : name" followed by 14 rows of
// 8 x (number of codes) dots, '#' lit and '.' dark.
//
// Title source: one command per line, painting into an 80 x 25 page that
// starts as blanks in colour 0 on 0:
//   colour FG BG                   colour for the commands that follow
//   fill ROW COL ROWS COLS CODE    a rectangle of one glyph
//   paint ROW COL ROWS COLS        recolour a rectangle, glyphs stay
//   big ROW COL "TEXT"             big lettering, one or two cells a character
//   small ROW COL "TEXT"           the font's small characters, one cell each
//   glyphs ROW COL CODE...         glyph codes (decimal or 0x hexadecimal)
//   logo ROW COL                   the 17 x 4 big logo
//   piece NAME FG BG               colours of a piece letter for "blocks"
//   blocks ROW COL                 followed by picture lines and "end": each
//                                  character is one two-cell block; equal
//                                  letters side by side join into one piece;
//                                  '.' leaves the cells as they are.
// Rows and columns count from 1. "//" starts a comment.
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/glyphs.h"

namespace {

constexpr int kGlyphs = 256;
constexpr int kScanLines = 14;
constexpr int kFontImageBytes = 16 + kGlyphs * kScanLines;  // 3600
constexpr int kPageBytes = 4096;
constexpr int kRows = 25;
constexpr int kColumns = 80;

struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
  throw SourceError(file + ":" + std::to_string(line) + ": " + what);
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw SourceError("cannot open " + path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool IsSkippable(const std::string& line) {
  std::string t = Trim(line);
  return t.empty() || t.rfind("//", 0) == 0;
}

struct Font {
  std::array<std::array<std::uint8_t, kScanLines>, kGlyphs> glyphs{};
  std::array<bool, kGlyphs> defined{};
  std::map<std::string, int> byName;  // names of one-code blocks
};

int ParseCode(const std::string& token, const std::string& file, int line) {
  try {
    size_t used = 0;
    int v = std::stoi(token, &used, 0);
    if (used != token.size()) throw std::invalid_argument(token);
    if (v < 0 || v >= kGlyphs) Fail(file, line, "glyph code out of range: " + token);
    return v;
  } catch (const std::logic_error&) {
    Fail(file, line, "not a glyph code: " + token);
  }
}

Font ReadFont(const std::string& path) {
  Font font;
  std::vector<std::string> lines = ReadLines(path);
  size_t i = 0;
  while (i < lines.size()) {
    int lineNo = static_cast<int>(i) + 1;
    if (IsSkippable(lines[i])) {
      ++i;
      continue;
    }
    std::string head = Trim(lines[i]);
    if (head.rfind("glyph ", 0) != 0) Fail(path, lineNo, "expected \"glyph CODE... : name\"");
    size_t colon = head.find(':');
    if (colon == std::string::npos) Fail(path, lineNo, "missing ':' before the glyph name");
    std::istringstream codesIn(head.substr(6, colon - 6));
    std::vector<int> codes;
    for (std::string tok; codesIn >> tok;) codes.push_back(ParseCode(tok, path, lineNo));
    if (codes.empty()) Fail(path, lineNo, "a glyph block needs at least one code");
    std::string name = Trim(head.substr(colon + 1));
    for (int c : codes) {
      if (font.defined[c]) Fail(path, lineNo, "glyph " + std::to_string(c) + " defined twice");
      font.defined[c] = true;
    }
    if (codes.size() == 1 && !name.empty()) font.byName[name] = codes[0];
    const size_t width = 8 * codes.size();
    ++i;
    for (int s = 0; s < kScanLines; ++s, ++i) {
      int rowNo = static_cast<int>(i) + 1;
      if (i >= lines.size()) Fail(path, rowNo, "glyph block ends early (14 rows needed)");
      std::string row = Trim(lines[i]);
      if (row.size() != width)
        Fail(path, rowNo,
             "row must be " + std::to_string(width) + " dots wide, found " +
                 std::to_string(row.size()));
      for (size_t x = 0; x < width; ++x) {
        char ch = row[x];
        if (ch != '#' && ch != '.') Fail(path, rowNo, std::string("unexpected dot '") + ch + "'");
        if (ch == '#') font.glyphs[codes[x / 8]][s] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return font;
}

// ---- title page -----------------------------------------------------------

// The big-lettering translation the game uses for its captions.
std::string BigGlyphCodes(const std::string& text) {
  using namespace zantil::glyph;
  std::string out;
  auto add = [&out](int a) { out.push_back(static_cast<char>(a)); };
  for (unsigned char raw : text) {
    int ch = std::toupper(raw);
    if (ch == 'I') {
      add(BigLetter('I'));
    } else if (ch >= 'A' && ch <= 'Z') {
      add(BigLetter(static_cast<char>(ch))), add(BigLetter(static_cast<char>(ch)) + 1);
    } else if (ch >= '0' && ch <= '9') {
      add(BigDigit(ch - '0')), add(BigDigit(ch - '0') + 1);
    } else if (ch == ' ') {
      add(Space), add(Space);
    } else if (ch == '|') {
      add(Space);
    } else {
      static const std::string kSingles = ".:,;!`'-()";
      static const int kSingleCodes[] = {
          BigFullStop,  BigColon,      BigComma,  BigSemicolon,       BigExclamation,
          BigOpenQuote, BigCloseQuote, BigHyphen, BigOpenParenthesis, BigCloseParenthesis};
      size_t at = kSingles.find(static_cast<char>(ch));
      if (at != std::string::npos) {
        add(kSingleCodes[at]);
      } else if (ch == '?') {
        add(BigQuestionMark), add(BigQuestionMark + 1);
      } else if (ch == '/') {
        add(BigSlash), add(BigSlash + 1);
      } else {
        add(BlockAlone), add(BlockAlone + 1);
      }
    }
  }
  return out;
}

// Link code of a block from the sides on which it joins its piece.
int LinkCodeFor(bool top, bool bottom, bool left, bool right) {
  // Closed-side set (1 bottom, 2 right, 4 top, 8 left) to link code.
  static const int kFromClosed[16] = {16, 14, 15, 9, 12, 7, 10, 5, 13, 8, 6, 4, 11, 3, 2, 1};
  int closed = (bottom ? 0 : 1) | (right ? 0 : 2) | (top ? 0 : 4) | (left ? 0 : 8);
  return kFromClosed[closed];
}

class TitlePage {
 public:
  explicit TitlePage(const Font& font) : font_(font) {
    for (int i = 0; i < kRows * kColumns; ++i) {
      page_[2 * i] = 32;
      page_[2 * i + 1] = 0;
    }
  }

  void Compile(const std::string& path) {
    lines_ = ReadLines(path);
    path_ = path;
    for (line_ = 0; line_ < lines_.size(); ++line_) {
      if (IsSkippable(lines_[line_])) continue;
      Command(Trim(lines_[line_]));
    }
  }

  const std::array<std::uint8_t, kPageBytes>& Page() const { return page_; }

 private:
  [[noreturn]] void Error(const std::string& what) const {
    Fail(path_, static_cast<int>(line_) + 1, what);
  }

  int Number(std::istringstream& in, const char* what) {
    std::string tok;
    if (!(in >> tok)) Error(std::string("missing ") + what);
    try {
      size_t used = 0;
      int v = std::stoi(tok, &used, 0);
      if (used != tok.size()) throw std::invalid_argument(tok);
      return v;
    } catch (const std::logic_error&) {
      Error(std::string("bad ") + what + ": " + tok);
    }
  }

  int Colour(std::istringstream& in, const char* what) {
    int v = Number(in, what);
    if (v < 0 || v > 15) Error(std::string(what) + " must be 0..15");
    return v;
  }

  std::string Quoted(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    rest = Trim(rest);
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
      Error("text must stand in double quotes");
    return rest.substr(1, rest.size() - 2);
  }

  void Put(int row, int column, int code, int attr) {
    if (row < 1 || row > kRows || column < 1 || column > kColumns)
      Error("cell (" + std::to_string(row) + ", " + std::to_string(column) + ") is off the page");
    int at = (row - 1) * 160 + (column - 1) * 2;
    page_[at] = static_cast<std::uint8_t>(code);
    page_[at + 1] = static_cast<std::uint8_t>(attr);
  }

  void Recolour(int row, int column, int attr) {
    Put(row, column, page_[(row - 1) * 160 + (column - 1) * 2], attr);
  }

  int Attr() const { return fg_ + 16 * bg_; }

  void Command(const std::string& text) {
    std::istringstream in(text);
    std::string verb;
    in >> verb;
    if (verb == "colour") {
      fg_ = Colour(in, "foreground");
      bg_ = Colour(in, "background");
    } else if (verb == "fill" || verb == "paint") {
      int row = Number(in, "row"), col = Number(in, "column");
      int rows = Number(in, "row count"), cols = Number(in, "column count");
      int code = verb == "fill" ? Number(in, "glyph code") : 0;
      if (code < 0 || code > 255) Error("glyph code out of range");
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
          if (verb == "fill")
            Put(row + r, col + c, code, Attr());
          else
            Recolour(row + r, col + c, Attr());
        }
    } else if (verb == "big" || verb == "small") {
      int row = Number(in, "row"), col = Number(in, "column");
      std::string s = Quoted(in);
      std::string codes;
      if (verb == "big") {
        codes = BigGlyphCodes(s);
      } else {
        for (unsigned char ch : s) {
          if (ch == ' ') {
            codes.push_back(' ');
            continue;
          }
          auto it = font_.byName.find(std::string("small ") + static_cast<char>(std::toupper(ch)));
          if (it == font_.byName.end())
            Error(std::string("the font has no small '") + static_cast<char>(ch) + "'");
          codes.push_back(static_cast<char>(it->second));
        }
      }
      for (size_t k = 0; k < codes.size(); ++k)
        Put(row, col + static_cast<int>(k), static_cast<unsigned char>(codes[k]), Attr());
    } else if (verb == "glyphs") {
      int row = Number(in, "row"), col = Number(in, "column");
      for (std::string tok; in >> tok; ++col) {
        std::istringstream one(tok);
        int code = Number(one, "glyph code");
        if (code < 0 || code > 255) Error("glyph code out of range");
        Put(row, col, code, Attr());
      }
    } else if (verb == "logo") {
      int row = Number(in, "row"), col = Number(in, "column");
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 17; ++c) Put(row + r, col + c, zantil::glyph::Logo[r][c], Attr());
    } else if (verb == "piece") {
      std::string name;
      if (!(in >> name) || name.size() != 1 || name == ".") Error("piece needs a one-letter name");
      int fg = Colour(in, "foreground"), bg = Colour(in, "background");
      pieces_[name[0]] = fg + 16 * bg;
    } else if (verb == "blocks") {
      int row = Number(in, "row"), col = Number(in, "column");
      Blocks(row, col);
    } else {
      Error("unknown command \"" + verb + "\"");
    }
  }

  void Blocks(int row, int col) {
    std::vector<std::string> pic;
    const size_t start = line_;
    for (++line_; line_ < lines_.size(); ++line_) {
      std::string t = Trim(lines_[line_]);
      if (t == "end") break;
      pic.push_back(t);
    }
    if (line_ >= lines_.size()) {
      line_ = start;
      Error("\"blocks\" without \"end\"");
    }
    auto at = [&](int r, int c) -> char {
      if (r < 0 || r >= static_cast<int>(pic.size())) return '.';
      if (c < 0 || c >= static_cast<int>(pic[r].size())) return '.';
      return pic[r][c];
    };
    const size_t endLine = line_;
    for (int r = 0; r < static_cast<int>(pic.size()); ++r) {
      line_ = start + 1 + static_cast<size_t>(r);  // faults name the picture line
      for (int c = 0; c < static_cast<int>(pic[r].size()); ++c) {
        char p = pic[r][c];
        if (p == '.') continue;
        auto colour = pieces_.find(p);
        if (colour == pieces_.end()) Error(std::string("no piece colours for '") + p + "'");
        int link =
            LinkCodeFor(at(r - 1, c) == p, at(r + 1, c) == p, at(r, c - 1) == p, at(r, c + 1) == p);
        Put(row + r, col + 2 * c, zantil::glyph::JoinedBlock(link), colour->second);
        Put(row + r, col + 2 * c + 1, zantil::glyph::JoinedBlock(link) + 1, colour->second);
      }
    }
    line_ = endLine;
  }

  const Font& font_;
  std::array<std::uint8_t, kPageBytes> page_{};
  std::vector<std::string> lines_;
  std::string path_;
  size_t line_ = 0;
  int fg_ = 0, bg_ = 0;
  std::map<char, int> pieces_;
};

void WriteImage(const std::string& path, int segment, int offset,
                const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out;
  auto word = [&out](int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  out.push_back(0xFD);
  word(segment);
  word(offset);
  word(static_cast<int>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw SourceError("cannot write " + path);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!f) throw SourceError("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--font" || a == "--fnt" || a == "--title" || a == "--scr") && i + 1 < argc) {
      opt[a] = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s --font FONT.txt --fnt OUT.FNT [--title TITLE.txt --scr OUT.SCR]\n",
                   argv[0]);
      return 2;
    }
  }
  if (!opt.count("--font") || !opt.count("--fnt") || opt.count("--title") != opt.count("--scr")) {
    std::fprintf(stderr, "%s: --font and --fnt are needed; --title and --scr go together\n",
                 argv[0]);
    return 2;
  }
  try {
    Font font = ReadFont(opt["--font"]);
    std::vector<std::uint8_t> image(kFontImageBytes, 0);
    for (int g = 0; g < kGlyphs; ++g)
      for (int s = 0; s < kScanLines; ++s) image[16 + kScanLines * g + s] = font.glyphs[g][s];
    WriteImage(opt["--fnt"], 0, 0, image);
    if (opt.count("--title")) {
      TitlePage title(font);
      title.Compile(opt["--title"]);
      const auto& page = title.Page();
      // Loaded at the start of text page 2.
      WriteImage(opt["--scr"], 0xB800, 2 * kPageBytes,
                 std::vector<std::uint8_t>(page.begin(), page.end()));
    }
  } catch (const SourceError& e) {
    std::fprintf(stderr, "zantil_assetc: %s\n", e.what());
    return 1;
  }
  return 0;
}
