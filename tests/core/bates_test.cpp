#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "test_engine.h"

namespace parvello {
namespace {

using testing::TempFolder;
using testing::TestEngine;

struct BatesCase {
  std::string citation;
  std::string file;  // empty: no match
  long long page;
};

TestEngine bates_engine(LinkerKind kind, const TempFolder& folder, const std::string& prefix) {
  TestEngine engine(kind, folder.str());
  engine.set_link_mode(LinkMode::bates, prefix);
  engine.build_bates_pdf_map();
  return engine;
}

void expect_bates(const TestEngine& engine, const std::vector<BatesCase>& cases) {
  for (const BatesCase& c : cases) {
    SCOPED_TRACE(c.citation);
    MatchResult result = engine.find_matching_files(c.citation);
    if (c.file.empty()) {
      EXPECT_TRUE(result.empty());
      continue;
    }
    ASSERT_EQ(result.size(), 1u);
    const auto& match = std::get<BatesMatch>(result[0]);
    EXPECT_EQ(match.type, "bates");
    EXPECT_EQ(match.path.substr(match.path.find_last_of('/') + 1), c.file);
    EXPECT_EQ(match.page, c.page);
  }
}

TEST(Bates, PagesAcrossConsecutivePdfs) {
  TempFolder folder{"VORNA_000001.pdf", "VORNA_000011.pdf", "VORNA_000020.pdf", "VORNA_000005-9.pdf",
                    "VORNA_000030 .pdf", "VORNA_000040.pdf.bak", "Ex. 1.pdf"};
  for (LinkerKind kind : {LinkerKind::word, LinkerKind::excel}) {
    TestEngine engine = bates_engine(kind, folder, "VORNA_");
    EXPECT_EQ(engine.bates_pdf_map().size(), 3u);
    expect_bates(engine, {
                             {"VORNA_000012", "VORNA_000011.pdf", 2},
                             {"VORNA_000020", "VORNA_000020.pdf", 1},
                             {"VORNA_000099", "VORNA_000020.pdf", 80},
                             {"VORNA_000000", "", 0},
                             {"VORNA_12", "VORNA_000011.pdf", 2},
                             {"vorna_000012", "VORNA_000011.pdf", 2},
                             {"XVORNA_12", "VORNA_000011.pdf", 2},
                             {"VORNA 000012", "", 0},
                             {"See VORNA_15 and VORNA_30", "VORNA_000011.pdf", 5},
                             {"VORNA_99999999999999999999999", "", 0},
                         });
  }
}

TEST(Bates, FileNameRuleIgnoresCaseAndLastOfEqualNumbersWins) {
  TempFolder folder{"VORNA_000010.pdf", "VORNA_10.pdf", "vorna_000020.PDF"};
  TestEngine engine = bates_engine(LinkerKind::word, folder, "VORNA_");
  ASSERT_EQ(engine.bates_pdf_map().size(), 2u);
  EXPECT_EQ(engine.bates_pdf_map().at(10).filename, "VORNA_10.pdf");
  EXPECT_EQ(engine.bates_pdf_map().at(20).filename, "vorna_000020.PDF");
  EXPECT_EQ(engine.bates_pdf_map().at(20).start_page, 20);
}

TEST(Bates, PrefixIsTakenLiterally) {
  TempFolder folder{"A.B+7.pdf", "AxB+8.pdf", "AxBB9.pdf"};
  TestEngine engine = bates_engine(LinkerKind::excel, folder, "A.B+");
  ASSERT_EQ(engine.bates_pdf_map().size(), 1u);
  expect_bates(engine, {{"A.B+9", "A.B+7.pdf", 3}, {"AxB+9", "", 0}, {"AxBB9", "", 0}});
}

TEST(Bates, WithoutPrefixOrFolderThereIsNoMap) {
  TempFolder folder{"VORNA_1.pdf"};
  TestEngine no_prefix = bates_engine(LinkerKind::word, folder, "");
  EXPECT_TRUE(no_prefix.bates_pdf_map().empty());
  EXPECT_TRUE(no_prefix.get_bates_patterns().empty());
  EXPECT_TRUE(no_prefix.find_matching_files("VORNA_1").empty());

  TestEngine no_folder(LinkerKind::word);
  no_folder.set_link_mode(LinkMode::bates, "VORNA_");
  no_folder.build_bates_pdf_map();
  EXPECT_TRUE(no_folder.bates_pdf_map().empty());
  EXPECT_EQ(no_folder.find_bates_pdf_and_page(5), std::nullopt);
}

// Matching is documented never to throw, though no pattern can be compiled
// from such a prefix.
TEST(Bates, PrefixThatIsNotUtf8MatchesNothing) {
  TempFolder folder{"VORNA_1.pdf"};
  for (LinkerKind kind : {LinkerKind::word, LinkerKind::excel}) {
    TestEngine engine = bates_engine(kind, folder, "\xC2" "B");
    MatchResult result;
    EXPECT_NO_THROW(result = engine.find_matching_files("\xC2" "B12"));
    EXPECT_TRUE(result.empty());
  }
}

TEST(Bates, MapIsRebuiltOnlyWhenAsked) {
  TempFolder folder{"VORNA_1.pdf"};
  TestEngine engine = bates_engine(LinkerKind::word, folder, "VORNA_");
  folder.touch("VORNA_50.pdf");
  EXPECT_EQ(engine.find_bates_pdf_and_page(60)->second, 60);
  engine.build_bates_pdf_map();
  EXPECT_EQ(engine.find_bates_pdf_and_page(60)->second, 11);
}

}  // namespace
}  // namespace parvello
