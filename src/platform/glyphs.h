// The codes of the game's font (assets/zantil_font.txt) by what they draw.
// Every picture the game paints names its glyphs here; the font source draws
// each code with the same name in its comment.
#pragma once

namespace zantil::glyph {

inline constexpr int Blank = 0;
inline constexpr int Space = 32;
inline constexpr int FullBlock = 219;  // every dot lit

// The well's frame: a line two dots thick along one side of the cell.
inline constexpr int FrameLeftLine = 28;
inline constexpr int FrameRightLine = 29;
inline constexpr int FrameBottomLine = 30;
inline constexpr int FrameTopLine = 31;

// The thin rounded frame around a boxed key.
inline constexpr int KeyFrameTopLeft = 47;
inline constexpr int KeyFrameTop = 48;
inline constexpr int KeyFrameTopRight = 49;
inline constexpr int KeyFrameBottomLeft = 50;
inline constexpr int KeyFrameBottom = 51;
inline constexpr int KeyFrameBottomRight = 52;
inline constexpr int KeyFrameLeft = 56;
inline constexpr int KeyFrameRight = 57;

// The big logo: the wall's top row with its three towers (six glyphs, the
// first three used again), the wall below it, the name and the bar under the
// name (eight glyphs each), the thirteen small letters of the line under the
// logo, the spacer between its big letters and the cursor that draws it.
inline constexpr int LogoWallTop = 1;
inline constexpr int LogoName = 7;
inline constexpr int LogoSmallLetters = 15;
inline constexpr int LogoWall = 33;
inline constexpr int LogoNameBar = 39;
inline constexpr int LogoSpacer = 191;
inline constexpr int LogoCursor = 216;

// The lines-left badge: three glyphs wide and two high for each of 5..1
// lines left, the figure for 5 first.
constexpr int LinesLeftUpper(int linesLeft) { return 64 + 3 * (5 - linesLeft); }
constexpr int LinesLeftLower(int linesLeft) { return 96 + 3 * (5 - linesLeft); }

// The one-cell lettering.
constexpr int SmallLetter(char upper) {
  return upper <= 'Q' ? 79 + (upper - 'A') : 119 + (upper - 'R');
}
constexpr int SmallDigit(int d) { return d <= 2 ? 53 + d : d <= 8 ? 55 + d : 214; }
inline constexpr int SmallFullStop = 215;
inline constexpr int SmallHyphen = 217;
inline constexpr int SmallComma = 218;
inline constexpr int SmallColon = 220;
inline constexpr int SmallExclamation = 221;
inline constexpr int SmallApostrophe = 222;
inline constexpr int SmallSlash = 223;

// The big lettering, two cells a character unless said otherwise: the
// first glyph of the pair, the second follows it.
constexpr int BigDigit(int d) { return 128 + 2 * d; }
constexpr int BigLetter(char upper) {  // "I" is one cell
  return upper <= 'H'   ? 160 + 2 * (upper - 'A')
         : upper == 'I' ? 176
         : upper <= 'P' ? 159 + 2 * (upper - 'A')
                        : 160 + 2 * (upper - 'A');
}
inline constexpr int BigArrowRight = 111;
inline constexpr int BigArrowLeft = 113;
inline constexpr int BigArrowUp = 115;
inline constexpr int BigArrowDown = 117;
inline constexpr int BigFullStop = 148;  // one cell, as are the signs to 157
inline constexpr int BigColon = 149;
inline constexpr int BigComma = 150;
inline constexpr int BigSemicolon = 151;
inline constexpr int BigExclamation = 152;
inline constexpr int BigQuestionMark = 153;  // two cells
inline constexpr int BigOpenQuote = 155;
inline constexpr int BigCloseQuote = 156;
inline constexpr int BigHyphen = 157;
inline constexpr int BigSlash = 158;            // two cells
inline constexpr int BigOpenParenthesis = 212;  // one cell
inline constexpr int BigCloseParenthesis = 213;

// The joined blocks: sixteen two-glyph pictures of one well cell, outlined
// on every side but those where the block joins its neighbour. The piece
// catalogue's link codes 1..16 name them in this order.
inline constexpr int BlockAlone = 224;
inline constexpr int BlockJoinedBottom = 226;
inline constexpr int BlockJoinedRight = 228;
inline constexpr int BlockJoinedTop = 230;
inline constexpr int BlockJoinedLeft = 232;
inline constexpr int BlockJoinedTopBottom = 234;
inline constexpr int BlockJoinedLeftRight = 236;
inline constexpr int BlockJoinedTopRight = 238;
inline constexpr int BlockJoinedTopLeft = 240;
inline constexpr int BlockJoinedBottomLeft = 242;
inline constexpr int BlockJoinedBottomRight = 244;
inline constexpr int BlockJoinedLeftRightBottom = 246;
inline constexpr int BlockJoinedTopBottomRight = 248;
inline constexpr int BlockJoinedTopLeftRight = 250;
inline constexpr int BlockJoinedTopBottomLeft = 252;
inline constexpr int BlockJoinedAll = 254;
constexpr int JoinedBlock(int link) { return BlockAlone + 2 * (link - 1); }

// The big logo as the title page shows it, four rows of 17 glyphs: the wall
// with its towers (its first three columns again after six) beside the name
// on its bar, a word in big letters with spacers between them, and the line
// of small letters under it.
inline constexpr int Logo[4][17] = {
    {LogoWallTop, LogoWallTop + 1, LogoWallTop + 2, LogoWallTop + 3, LogoWallTop + 4,
     LogoWallTop + 5, LogoWallTop, LogoWallTop + 1, LogoWallTop + 2, LogoName, LogoName + 1,
     LogoName + 2, LogoName + 3, LogoName + 4, LogoName + 5, LogoName + 6, LogoName + 7},
    {LogoWall, LogoWall + 1, LogoWall + 2, LogoWall + 3, LogoWall + 4, LogoWall + 5, LogoWall,
     LogoWall + 1, LogoWall + 2, LogoNameBar, LogoNameBar + 1, LogoNameBar + 2, LogoNameBar + 3,
     LogoNameBar + 4, LogoNameBar + 5, LogoNameBar + 6, LogoNameBar + 7},
    {BigLetter('D'), BigLetter('D') + 1, LogoSpacer, BigLetter('E'), BigLetter('E') + 1, LogoSpacer,
     BigLetter('L'), BigLetter('L') + 1, LogoSpacer, BigLetter('U'), BigLetter('U') + 1, LogoSpacer,
     BigLetter('X'), BigLetter('X') + 1, LogoSpacer, BigLetter('E'), BigLetter('E') + 1},
    {LogoSmallLetters, LogoSmallLetters + 1, LogoSmallLetters + 2, LogoSmallLetters + 3,
     LogoSmallLetters + 2, Space, LogoSmallLetters + 4, LogoSmallLetters + 5, LogoSmallLetters + 6,
     LogoSmallLetters + 6, Space, LogoSmallLetters + 7, LogoSmallLetters + 8, LogoSmallLetters + 9,
     LogoSmallLetters + 10, LogoSmallLetters + 11, LogoSmallLetters + 12}};

}  // namespace zantil::glyph
