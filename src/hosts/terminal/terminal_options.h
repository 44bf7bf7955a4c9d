// How the terminal display shows the picture.
#pragma once

namespace zantil::platform {

struct TerminalOptions {
  enum class Style {
    Text,      // one character per cell: the font's letters as letters, blocks as blocks
    Glyphs,    // each cell's glyph drawn from the font in quadrant characters
    Sextants,  // the same in block sextants, for fonts that have them
  };
  Style style = Style::Text;
  // The colour codes sent: chosen from the environment, or as --colours says.
  enum class Colours { FromEnvironment, Standard16, Palette256, TrueColour };
  Colours colours = Colours::FromEnvironment;
};

}  // namespace zantil::platform
