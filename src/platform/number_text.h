// Number text as the run-time library writes and reads it.
#pragma once

#include <string>
#include <string_view>

namespace zantil::platform {

// A blank for 0 or more (a minus sign otherwise), then at most 7 significant
// digits; no point for whole numbers; exponent form ("1.234568E+07") where
// more digits would be needed.
std::string NumberToText(float value);
// The value of the decimal number at the start of the text (leading blanks
// skipped), 0 when there is none.
float TextToNumber(std::string_view text);

}  // namespace zantil::platform
