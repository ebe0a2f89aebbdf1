#include "core/authorities.h"

#include "core/regex.h"
#include "core/text.h"

namespace parvello {

namespace {

// One pattern, letter case as written: "Order" is a document, "order" a word.
const Regex& authority_pattern() {
  static const Regex pattern(
      R"(\bv\.\s)"                                              // Smith v. Jones
      R"(|\b\d{1,4}\s+(?:[A-Z][A-Za-z.']*\s?){1,4}(?:2d|3d|4th|5th)?\s*\d{1,5}\b)"  // 550 U.S. 544, 123 F.3d 456
      R"(|\b\d{4}\s+WL\s+\d+)"                                  // 2019 WL 1234567
      "|\u00a7"                                                 // §
      R"(|\bU\.\s?S\.\s?C\.|\bC\.\s?F\.\s?R\.|\bFed\.\s?R\.)"
      R"(|\b(?:Decl|Dep|Aff|Tr|Compl|Dkt|Doc|Br|Mot)\.)"
      R"(|\bECF\s+No\.|\bR\.\s*(?:at\s+)?\d|\bOpp['’]n\b|\bOrder\b|\bsupra\b)",
      Regex::Case::sensitive);
  return pattern;
}

}  // namespace

bool cites_other_authority(std::string_view text, const std::vector<std::string>& exhibit_names) {
  std::string rest(text);
  for (const std::string& name : exhibit_names) rest = replace_all(rest, name, " ");
  return authority_pattern().search(rest).has_value();
}

}  // namespace parvello
