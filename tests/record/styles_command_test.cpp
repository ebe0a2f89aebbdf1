// parvello-cli styles: every style with an example; a styles file's own
// styles marked; a bad styles file a usage error.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace parvello::testing {
namespace {

TEST(StylesCommand, ListsEveryStyleWithAnExample) {
  const CommandResult result = run_cli({"styles"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // Each example only has to appear somewhere in the output, so a style added later is not noticed
  // here until its example joins the list.
  const std::vector<std::string> lines_wanted = {
      "ROA.123", "1-ER-234", "2-SER-45", "1-FER-12", "JA123", "Appx123", "R. 45",
      "1 CR 45", "3 RR 45",  "CP 12",    "1 RP 45",  "Smith Dep. 23:14–24:6"};
  for (const std::string& example : lines_wanted) {
    EXPECT_NE(result.out.find(example), std::string::npos) << example << "\n" << result.out;
  }
  // rfind with position 0 can match only at the very start, so this asks whether the output begins
  // with the header.
  EXPECT_EQ(result.out.rfind("NAME", 0), 0u);
  // The leading newline ties the name to the start of a line, and the spaces after it check the
  // column padding.
  EXPECT_NE(result.out.find("\nROA   ROA.123"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Fifth Circuit"), std::string::npos);
}

TEST(StylesCommand, AStylesFileAddsItsStylesAndABadOneIsAUsageError) {
  TempFolder folder;
  const std::string good = folder.file("good.json");
  // The unnamed stream closes at the end of the statement, so the text is on disk before the
  // command reads it.
  std::ofstream(good) << R"json({"styles": [{"name": "Doc", "description": "Docket entries", "example": "Doc. 12",
    "pattern": "(?<!\\w)Doc\\. (?<page>\\d+)(?!\\w)", "stamps": ["Doc. {page}"]}]})json";
  const CommandResult listed = run_cli({"styles", "--styles", good});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_NE(listed.out.find("Doc. 12"), std::string::npos);
  EXPECT_NE(listed.out.find("Docket entries (styles file)"), std::string::npos) << listed.out;

  const std::string bad = folder.file("bad.json");
  std::ofstream(bad) << R"json({"styles": [{"name": "Doc", "description": "x", "example": "Doc. 12",
    "pattern": "(?<page>\\d*)", "stamps": ["Doc. {page}"]}]})json";
  const CommandResult refused = run_cli({"styles", "--styles", bad});
  EXPECT_EQ(refused.exit_code, 2);
  // The message is compared whole, with one newline at its end, and nothing may reach standard
  // output. The pattern is refused because "\d*" also matches no digits at all.
  EXPECT_EQ(refused.err, "Styles file " + bad + ": style \"Doc\": the pattern can match an empty text\n");
  EXPECT_TRUE(refused.out.empty());
}

}  // namespace
}  // namespace parvello::testing
