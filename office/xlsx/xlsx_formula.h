// The little we need to know about cell formulas.
//
// We write HYPERLINK formulas and must store their result with them, since
// readers that do not recalculate show the stored result. We refuse formulas
// that Excel refuses (too long, or a text constant over 255 characters). And
// when the first cell of a shared formula is replaced, the formula moves to
// the next cell of its group, its relative references shifted to that cell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parvello::office {

inline constexpr std::size_t kMaxFormulaLength = 8192;
inline constexpr std::size_t kMaxFormulaTextConstant = 255;

// The result of HYPERLINK("target") or HYPERLINK("target","text") with text
// constants only (any letter case, spaces between the pieces); nothing for
// any other formula. `formula` is written without its leading "=".
std::optional<std::string> hyperlink_formula_result(std::string_view formula);

// True for a formula whose outermost function is HYPERLINK (written without
// its leading "="), whatever its arguments.
bool is_hyperlink_formula(std::string_view formula);

// The target of such a HYPERLINK formula: its first text constant, as typed.
std::optional<std::string> hyperlink_formula_target(std::string_view formula);

// Throws OfficeError when Excel would refuse the formula.
void check_formula_limits(std::string_view formula);

// The formula with every relative reference (A1, A$1, A:A, 1:1, other sheets'
// included) moved by the given rows and columns; "$" parts stay. A reference
// pushed off the grid becomes #REF!.
std::string shift_formula(std::string_view formula, long rows, long columns);

}  // namespace parvello::office
