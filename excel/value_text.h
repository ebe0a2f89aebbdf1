// The text a cell value stands for in the Excel linker.
//
// Excel hands every number over as a floating-point value, and the linker
// works with the value's default text form, the one a script would print:
// 2024 is "2024.0", 0.5 is "0.5", 1e16 is "1e+16", a boolean "True" or
// "False". The number clean-up of the scan then turns "12.0" back into "12".
#pragma once

#include <string>

#include "office/xlsx/xlsx_sheet.h"

namespace parvello::excel {

// The shortest text that reads back as the same double, in decimal notation
// for exponents from -4 to 15 and in scientific notation beyond.
std::string float_text(double value);

// The value's default text form; an empty value gives "None".
std::string default_text_form(const office::XlsxValue& value);

// A whole number in plain decimal, however large ("10000000000000000").
std::string whole_number_text(double value);

}  // namespace parvello::excel
