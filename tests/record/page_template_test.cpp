// Page templates read page labels, stamps and file names as each is written.
#include <gtest/gtest.h>

#include <algorithm>

#include "record/page_template.h"
#include "tests/record/record_fixture.h"

namespace parvello::record {
namespace {

struct Row {
  std::string template_text;
  TemplateUse use;
  std::string text;
  std::vector<PageNumbers> found;  // a label or a file name gives one at most
};

PageNumbers page(long long number) { return {std::nullopt, "", number, std::nullopt}; }
PageNumbers range(long long first, long long last) { return {std::nullopt, "", first, last}; }

TEST(PageTemplates, ReadLabelsStampsAndFileNames) {
  const auto label = TemplateUse::page_label;
  const auto stamp = TemplateUse::stamp;
  const auto file = TemplateUse::file_name;
  const std::vector<Row> rows = {
      {"ROA.{page}", label, "ROA.123", {page(123)}},
      {"ROA.{page}", label, "roa.123", {page(123)}},
      {"ROA.{page}", label, "ROA.123a", {}},
      {"ROA.{page}", label, "ROA.19-40145.12", {}},
      {"ROA.{case}.{page}", label, "ROA.19-40145.12", {{std::nullopt, "19-40145", 12, std::nullopt}}},
      {"Appx{page}", label, "Appx0042", {page(42)}},
      {"{volume}-ER-{page}", label, "2-ER-301", {{2, "", 301, std::nullopt}}},
      // A stamp is found anywhere in the text, never inside a word, with
      // its letter case; a space stands for any white space.
      {"ROA.{page}", stamp, "Case 19-40145 Document 12 ROA.123", {page(123)}},
      {"ROA.{page}", stamp, "see ROA.45 and ROA.46", {page(45), page(46)}},
      {"ROA.{page}", stamp, "XROA.123 ROA.123B", {}},
      {"ROA.{page}", stamp, "roa.123", {}},
      {"JA {page}", stamp, "JA\n123", {page(123)}},
      {"{volume}-ER-{page}", stamp, "Case: 21-55 2-ER-301", {{2, "", 301, std::nullopt}}},
      // A file name is matched whole, letter case ignored, "_" for a space.
      {"ROA.{first}-{last}.pdf", file, "ROA.1-500.pdf", {range(1, 500)}},
      {"ROA.{first}-{last}.pdf", file, "roa.1-500.PDF", {range(1, 500)}},
      {"ROA.{first}-{last}.pdf", file, "ROA.1-500 (1).pdf", {}},
      {"{volume}-ER-{first}-{last}.pdf", file, "2-ER-301-600.pdf", {{2, "", 301, 600}}},
      {"JA{first}-JA{last}.pdf", file, "JA1-JA250.pdf", {range(1, 250)}},
      {"Appx{first}.pdf", file, "Appx0001.pdf", {page(1)}},
      {"RR Vol {volume}.pdf", file, "RR_Vol_3.pdf", {{3, "", std::nullopt, std::nullopt}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.template_text + " / " + row.text);
    Result<PageTemplate> parsed = PageTemplate::parse(row.template_text, row.use);
    ASSERT_TRUE(parsed.ok()) << parsed.status().message();
    std::vector<PageNumbers> found;
    if (row.use == TemplateUse::stamp) {
      found = parsed->find_all(row.text);
    } else if (std::optional<PageNumbers> whole = parsed->match_whole(row.text)) {
      found.push_back(*whole);
    }
    EXPECT_EQ(found, row.found);
  }
}

// What a filing labels a record page with: the first label template that
// writes exactly the page's numbers, else the first stamp template.
TEST(PageTemplates, WriteAPageAsTheStyleWritesIt) {
  const std::vector<RecordStyle> styles = builtin_styles({"ROA", "ER", "Appx"});
  struct Written {
    std::string style;
    PageNumbers numbers;
    std::optional<std::string> text;
  };
  const std::vector<Written> rows = {
      {"ROA", page(123), "ROA.123"},
      {"ROA", {std::nullopt, "19-40145", 123, std::nullopt}, "ROA.19-40145.123"},
      {"ER", {2, "", 301, std::nullopt}, "2-ER-301"},
      {"ER", page(26), "ER-26"},
      {"Appx", page(42), "Appx42"},
      // A case no template of the style names: nothing written.
      {"Appx", {std::nullopt, "19-40145", 42, std::nullopt}, std::nullopt},
      {"Appx", {3, "", 42, std::nullopt}, std::nullopt},
  };
  for (const Written& row : rows) {
    const RecordStyle& style = *std::find_if(styles.begin(), styles.end(),
                                             [&](const RecordStyle& s) { return s.name == row.style; });
    EXPECT_EQ(written_page(style, row.numbers), row.text) << row.style << " " << *row.numbers.page;
  }
  // A range's {last} writes no single page.
  Result<PageTemplate> name = PageTemplate::parse("ROA.{first}-{last}.pdf", TemplateUse::file_name);
  ASSERT_TRUE(name.ok());
  EXPECT_EQ(name->written(range(1, 500)), std::nullopt);
}

}  // namespace
}  // namespace parvello::record
