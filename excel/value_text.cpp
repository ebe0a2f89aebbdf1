/*
 * Writes cell values as text by taking a number's shortest digits from the standard library and
 * placing the decimal point by hand. default_text_form chooses by the type held in the variant and
 * sends numbers through float_text, while whole_number_text stands apart and prints without
 * fraction or exponent.
 */
#include "excel/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace parvello::excel {

std::string float_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The shortest round-trip digits and their exponent, from "d.ddde+XX".
  char buffer[64];
  // The sign is left out here and put back from signbit, so negative zero gives "-0.0".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  std::string scientific(buffer, result.ptr);
  std::size_t e = scientific.find('e');
  std::string digits = scientific.substr(0, e);
  if (digits.size() > 1) digits.erase(1, 1);  // drop the point
  const int exponent = std::atoi(scientific.c_str() + e + 1);

  std::string text = std::signbit(value) ? "-" : "";
  if (exponent >= -4 && exponent < 16) {
    const int point = exponent + 1;  // digits before the decimal point
    const int count = static_cast<int>(digits.size());
    // 0.05 has digits "5" and point -1, giving "0.05"; 1200 has "12" and point 4, giving "1200.0";
    // 12.5 has "125" and point 2.
    if (point <= 0) {
      text += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= count) {
      text += digits + std::string(static_cast<std::size_t>(point - count), '0') + ".0";
    } else {
      text += digits.substr(0, static_cast<std::size_t>(point)) + "." +
              digits.substr(static_cast<std::size_t>(point));
    }
    return text;
  }
  text += digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  char exponent_text[16];
  std::snprintf(exponent_text, sizeof exponent_text, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text + exponent_text;
}

std::string default_text_form(const office::XlsxValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return "None";
  if (const double* number = std::get_if<double>(&value)) return float_text(*number);
  if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "True" : "False";
  return std::get<std::string>(value);
}

std::string whole_number_text(double value) {
  // The largest double has 309 digits, so sign and terminator fit too.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", value);
  std::string text = buffer;
  // A small negative such as -0.4 rounds to "-0".
  return text == "-0" ? "0" : text;
}

}  // namespace parvello::excel
