#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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
  TempFolder folder{"VORNA_000001.pdf", "VORNA_000011.pdf", "VORNA_000020.pdf", "VORNA_000030 .pdf",
                    "VORNA_000040.pdf.bak", "VORNA_000050-.pdf", "Ex. 1.pdf"};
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
                             {"(VORNA_12)", "VORNA_000011.pdf", 2},
                             {"XVORNA_12", "", 0},
                             {"VORNA_12A", "", 0},
                             {"VORNA 000012", "", 0},
                             {"See VORNA_15 and VORNA_30", "VORNA_000011.pdf", 5},
                             {"VORNA_99999999999999999999999", "", 0},
                         });
  }
}

TEST(Bates, ProductionsNamedByRange) {
  TempFolder folder{"VORNA_000001-VORNA_000010.pdf", "VORNA_000011-000015.pdf", "VORNA_000020.pdf",
                    "VORNA_000030-000025.pdf"};
  TestEngine engine = bates_engine(LinkerKind::word, folder, "VORNA_");
  ASSERT_EQ(engine.bates_pdf_map().size(), 4u);
  EXPECT_EQ(engine.bates_pdf_map().at(1).end_page, 10);
  EXPECT_EQ(engine.bates_pdf_map().at(11).end_page, 15);
  EXPECT_EQ(engine.bates_pdf_map().at(20).end_page, std::nullopt);
  EXPECT_EQ(engine.bates_pdf_map().at(30).end_page, std::nullopt);  // runs backwards: first number only
  // Without page counts the names bound the files.
  expect_bates(engine, {
                           {"VORNA_000005", "VORNA_000001-VORNA_000010.pdf", 5},
                           {"VORNA_000012", "VORNA_000011-000015.pdf", 2},
                           {"VORNA_000017", "", 0},
                           {"VORNA_000024", "VORNA_000020.pdf", 5},
                       });
  EXPECT_NE(engine.locate_bates_number(17).reason.find("gap"), std::string::npos);
}

// A counter of made-up page counts that remembers what it was asked.
struct FakeCounter {
  std::map<std::string, long long> pages;  // by file name; a missing name cannot be read
  std::vector<std::string> asked;

  PageCounter counter() {
    return [this](const std::string& path) -> Result<long long> {
      std::string name = path.substr(path.find_last_of('/') + 1);
      asked.push_back(name);
      auto it = pages.find(name);
      if (it == pages.end()) return Status::corrupt("Could not read the page count of " + name + ": damaged");
      return it->second;
    };
  }
};

TEST(Bates, NumbersOutsideTheProductionAreNotLinked) {
  TempFolder folder{"VORNA_000001.pdf", "VORNA_000011.pdf", "VORNA_000020-VORNA_000029.pdf"};
  FakeCounter fake{{{"VORNA_000001.pdf", 5}, {"VORNA_000011.pdf", 3}, {"VORNA_000020-VORNA_000029.pdf", 8}}, {}};
  TestEngine engine(LinkerKind::excel, folder.str());
  engine.set_link_mode(LinkMode::bates, "VORNA_");
  engine.set_page_counter(fake.counter());
  engine.build_bates_pdf_map();
  expect_bates(engine, {
                           {"VORNA_000003", "VORNA_000001.pdf", 3},
                           {"VORNA_000005", "VORNA_000001.pdf", 5},
                           {"VORNA_000006", "", 0},   // a gap: the first file ends at 5
                           {"VORNA_000013", "VORNA_000011.pdf", 3},
                           {"VORNA_000014", "", 0},   // a gap: the second ends at 13
                           {"VORNA_000027", "VORNA_000020-VORNA_000029.pdf", 8},
                           {"VORNA_000028", "", 0},   // past the end: 8 pages end at 27, whatever the name says
                           {"VORNA_000040", "", 0},
                       });
  BatesLookup inside = engine.locate_bates_number(13);
  ASSERT_TRUE(inside.match);
  EXPECT_EQ(inside.match->page_count, 3);
  EXPECT_NE(engine.locate_bates_number(40).reason.find("past the end"), std::string::npos);
  EXPECT_NE(engine.locate_bates_number(6).reason.find("gap"), std::string::npos);

  // Each file is read once per run, and the name that disagrees with its
  // page count is noted once.
  std::vector<std::string> asked = fake.asked;
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"VORNA_000001.pdf", "VORNA_000011.pdf", "VORNA_000020-VORNA_000029.pdf"}));
  ASSERT_EQ(engine.page_warnings().size(), 1u);
  EXPECT_NE(engine.page_warnings()[0].find("VORNA_000020-VORNA_000029.pdf"), std::string::npos);

  // The next run reads them again.
  EXPECT_TRUE(engine.set_page_automation(false).ok());
  engine.find_matching_files("VORNA_000003");
  EXPECT_EQ(fake.asked.size(), 4u);
}

TEST(Bates, AnUnreadablePdfIsLinkedWithoutACheck) {
  TempFolder folder{"VORNA_000001.pdf", "VORNA_000011.pdf"};
  FakeCounter fake{{{"VORNA_000001.pdf", 5}}, {}};
  TestEngine engine(LinkerKind::word, folder.str());
  engine.set_link_mode(LinkMode::bates, "VORNA_");
  engine.set_page_counter(fake.counter());
  engine.build_bates_pdf_map();
  expect_bates(engine, {{"VORNA_000060", "VORNA_000011.pdf", 50}, {"VORNA_000061", "VORNA_000011.pdf", 51}});
  EXPECT_EQ(engine.locate_bates_number(60).match->page_count, std::nullopt);
  ASSERT_EQ(engine.page_warnings().size(), 1u);
  EXPECT_NE(engine.page_warnings()[0].find("VORNA_000011.pdf: damaged"), std::string::npos);
}

TEST(Bates, APrefixThatIsNotUtf8IsRefusedAndMatchesNothing) {
  TempFolder folder{"VORNA_1.pdf"};
  EXPECT_EQ(check_bates_prefix("VORNA\xff_").code(), Status::Code::invalid_argument);
  EXPECT_TRUE(check_bates_prefix("VORNA_").ok());
  TestEngine engine = bates_engine(LinkerKind::word, folder, "VORNA\xff_");
  EXPECT_TRUE(engine.bates_pdf_map().empty());
  EXPECT_TRUE(engine.get_bates_patterns().empty());
  EXPECT_NO_THROW(EXPECT_TRUE(engine.find_matching_files("VORNA\xff_1").empty()));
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
