// HYPERLINK field instructions as Word writes them, and as hand-edited or
// hostile documents hold them.
#include "office/docx/hyperlink_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace parvello::office {
namespace {

TEST(HyperlinkField, TheTargetWithItsLocation) {
  struct Case {
    std::string instruction;
    std::optional<std::string> target;
  };
  const std::vector<Case> cases = {
      {R"( HYPERLINK "Exhibits/Ex. 5.pdf" )", "Exhibits/Ex. 5.pdf"},
      {R"(HYPERLINK "Exhibits/Ex. 5.pdf" \l "page=3")", "Exhibits/Ex. 5.pdf#page=3"},
      {R"(hyperlink "Ex. 5.pdf" \o "Open the letter" \l "page=99" \t "_blank")", "Ex. 5.pdf#page=99"},
      {R"(HYPERLINK Ex5.pdf \m)", "Ex5.pdf"},
      {R"(HYPERLINK "C:\\Matter\\Ex. 5.pdf")", "C:\\Matter\\Ex. 5.pdf"},
      {R"(HYPERLINK "Ex. \"5\".pdf")", "Ex. \"5\".pdf"},
      {R"(HYPERLINK "https://court.example/rules")", "https://court.example/rules"},
      {R"(HYPERLINK \l "_Toc123")", std::nullopt},  // a bookmark of the document itself
      {R"(HYPERLINK)", std::nullopt},
      {R"(PAGEREF _Toc123 \h)", std::nullopt},
      {R"("HYPERLINK" "Ex. 5.pdf")", std::nullopt},
      {R"(HYPERLINK "Ex. 5.pdf)", "Ex. 5.pdf"},  // a quote left open ends with the instruction
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(hyperlink_field_target(c.instruction), c.target) << c.instruction;
}

}  // namespace
}  // namespace parvello::office
