/*
 * Converts between float values and decimal text. NumberToText rounds once, through snprintf, to
 * seven digits and an exponent, then only places the point among those digits. TextToNumber goes
 * the other way by copying the characters it accepts into a string of its own, which strtod then
 * converts.
 */
#include "platform/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zantil::platform {

std::string NumberToText(float value) {
  // Negative zero compares equal to 0 and so loses its sign here.
  if (value == 0.0f || std::isnan(value)) return " 0";
  std::string text = value < 0 ? "-" : " ";
  const double magnitude = std::fabs(static_cast<double>(value));
  if (std::isinf(magnitude)) return text + "1.701412E+38";
  // Seven significant digits and the decimal exponent of the first one.
  char buffer[32];
  // The fixed layout makes the offsets below valid: in "1.234568e+07" the first digit is at 0, the
  // other six start at 2 and the exponent's sign is at 9.
  std::snprintf(buffer, sizeof buffer, "%.6e", magnitude);
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, 6);
  const int exponent = std::atoi(buffer + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  // 1500 has the digits "15" and point 4, so two zeros are added; 12.5 has "125" and point 2, so
  // the point goes after "12".
  if (point > 0 && point <= 7) {
    if (count <= point) {
      text.append(digits).append(static_cast<std::size_t>(point - count), '0');
    } else {
      text.append(digits, 0, static_cast<std::size_t>(point))
          .append(1, '.')
          .append(digits, static_cast<std::size_t>(point));
    }
    return text;
  }
  // 0.05 has the digit "5" and point -1, which takes two places and gives ".05", with no zero
  // before the point.
  if (point <= 0 && count - point <= 7) {
    text.append(1, '.').append(static_cast<std::size_t>(-point), '0').append(digits);
    return text;
  }
  text.append(digits, 0, 1);
  if (count > 1) text.append(1, '.').append(digits, 1);
  std::snprintf(buffer, sizeof buffer, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  text.append(buffer);
  return text;
}

float TextToNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  std::string number;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) number += text[at++];
  bool anyDigit = false;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    number += text[at++];
    anyDigit = true;
  }
  if (at < text.size() && text[at] == '.') {
    number += text[at++];
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      number += text[at++];
      anyDigit = true;
    }
  }
  // A lone sign or point is no number.
  if (!anyDigit) return 0.0f;
  if (at < text.size() &&
      (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
    // D is accepted as an exponent letter but strtod does not know it, so an e is put in its
    // place. Without digits after it the exponent is dropped: "1E+" is 1.
    std::string exponent = "e";
    std::size_t look = at + 1;
    if (look < text.size() && (text[look] == '+' || text[look] == '-')) exponent += text[look++];
    bool expDigit = false;
    while (look < text.size() && text[look] >= '0' && text[look] <= '9') {
      exponent += text[look++];
      expDigit = true;
    }
    if (expDigit) number += exponent;
  }
  const double parsed = std::strtod(number.c_str(), nullptr);
  // Keeps the result finite: "1E99" becomes 3.402823e38, with the sign kept.
  if (std::fabs(parsed) > 3.402823e38) return parsed < 0 ? -3.402823e38f : 3.402823e38f;
  return static_cast<float>(parsed);
}

}  // namespace zantil::platform
