// Other authorities: text that cites something besides the exhibits, so
// that an "Id." after it means that something.
//
// These count: a case ("Smith v. Jones", "550 U.S. 544", "123 F.3d 456",
// "2019 WL 1234567"); a statute or rule ("§", "U.S.C.", "C.F.R.", "Fed. R.
// Civ. P."); a filed document or a record cite ("Decl.", "Dep.", "Aff.",
// "Tr.", "Compl.", "Dkt.", "ECF No.", "Doc.", "R. 45", "Br.", "Mot.",
// "Opp'n", "Order"); and "supra". The test leans towards finding one: a
// false find only leaves an "Id." unlinked, while a missed one could link it
// to the wrong exhibit.
//
//   cites_other_authority(text, exhibit_names)
//     whether the text cites one, once the names that stand for exhibits
//     (defined short names such as "Smith Decl.") are left out
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parvello {

bool cites_other_authority(std::string_view text, const std::vector<std::string>& exhibit_names);

}  // namespace parvello
