// The Bates style: which citations of a prefix it reads, which file of the
// production and which page each number lands on, and the numbers the
// production does not hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/bates_production.h"
#include "tests/core/style_run.h"
#include "tests/support/temp_folder.h"

namespace parvello {
namespace {

using testing::bates_options;
using testing::Resolved;
using testing::StyleRun;
using testing::TempFolder;

struct BatesCase {
  std::string citation;
  std::string file;  // empty: no match
  long long page;
};

// The production's files as the style reads them from the folder.
std::vector<BatesMapEntry> production_of(const TempFolder& folder, const std::string& prefix) {
  Result<FolderListing> listing = office::system_env().list_folder(folder.str());
  EXPECT_TRUE(listing.ok());
  return listing.ok() ? find_bates_pdfs(**listing, folder.str(), prefix) : std::vector<BatesMapEntry>{};
}

void expect_bates(StyleRun& run, const std::vector<BatesCase>& cases) {
  for (const BatesCase& c : cases) {
    SCOPED_TRACE(c.citation);
    std::optional<Resolved> resolved = run.resolve(c.citation);
    if (c.file.empty()) {
      EXPECT_TRUE(!resolved || !resolved->resolution.file);
      continue;
    }
    ASSERT_TRUE(resolved && resolved->resolution.file);
    EXPECT_EQ(resolved->citation.kind, "bates");
    EXPECT_EQ(resolved->resolution.matches.size(), 1u);
    const std::string& path = *resolved->resolution.file;
    EXPECT_EQ(path.substr(path.find_last_of('/') + 1), c.file);
    EXPECT_EQ(resolved->resolution.page, c.page);
  }
}

// Why a number is not in the production.
std::string reason_for(StyleRun& run, const std::string& citation) {
  std::optional<Resolved> resolved = run.resolve(citation);
  if (!resolved) return "(no citation)";
  EXPECT_EQ(resolved->resolution.outcome, CitationOutcome::not_in_production) << citation;
  return resolved->resolution.reason.value_or("");
}

TEST(Bates, PagesAcrossConsecutivePdfs) {
  TempFolder folder{"VORNA_000001.pdf", "VORNA_000011.pdf", "VORNA_000020.pdf", "VORNA_000030 .pdf",
                    "VORNA_000040.pdf.bak", "VORNA_000050-.pdf", "Ex. 1.pdf"};
  EXPECT_EQ(production_of(folder, "VORNA_").size(), 3u);
  for (LinkerKind kind : {LinkerKind::word, LinkerKind::excel}) {
    StyleRun run(kind, bates_options(folder.str(), "VORNA_"));
    expect_bates(run, {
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
  const std::vector<BatesMapEntry> production = production_of(folder, "VORNA_");
  ASSERT_EQ(production.size(), 4u);
  EXPECT_EQ(production[0].start_page, 1);
  EXPECT_EQ(production[0].end_page, 10);
  EXPECT_EQ(production[1].end_page, 15);
  EXPECT_EQ(production[2].end_page, std::nullopt);
  EXPECT_EQ(production[3].start_page, 30);
  EXPECT_EQ(production[3].end_page, std::nullopt);  // runs backwards: first number only
  // Without page counts the names bound the files.
  StyleRun run(LinkerKind::word, bates_options(folder.str(), "VORNA_"));
  expect_bates(run, {
                           {"VORNA_000005", "VORNA_000001-VORNA_000010.pdf", 5},
                           {"VORNA_000012", "VORNA_000011-000015.pdf", 2},
                           {"VORNA_000017", "", 0},
                           {"VORNA_000024", "VORNA_000020.pdf", 5},
                       });
  EXPECT_NE(reason_for(run, "VORNA_000017").find("gap"), std::string::npos);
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
  StyleRun run(LinkerKind::excel, bates_options(folder.str(), "VORNA_"), fake.counter());
  expect_bates(run, {
                           {"VORNA_000003", "VORNA_000001.pdf", 3},
                           {"VORNA_000005", "VORNA_000001.pdf", 5},
                           {"VORNA_000006", "", 0},   // a gap: the first file ends at 5
                           {"VORNA_000013", "VORNA_000011.pdf", 3},
                           {"VORNA_000014", "", 0},   // a gap: the second ends at 13
                           {"VORNA_000027", "VORNA_000020-VORNA_000029.pdf", 8},
                           {"VORNA_000028", "", 0},   // past the end: 8 pages end at 27, whatever the name says
                           {"VORNA_000040", "", 0},
                       });
  std::optional<Resolved> inside = run.resolve("VORNA_000013");
  ASSERT_TRUE(inside && inside->resolution.file);
  EXPECT_EQ(inside->resolution.page_count, 3);
  EXPECT_NE(reason_for(run, "VORNA_000040").find("past the end"), std::string::npos);
  EXPECT_NE(reason_for(run, "VORNA_000006").find("gap"), std::string::npos);

  // Each file is read once per run, and the name that disagrees with its
  // page count is noted once.
  std::vector<std::string> asked = fake.asked;
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"VORNA_000001.pdf", "VORNA_000011.pdf", "VORNA_000020-VORNA_000029.pdf"}));
  ASSERT_EQ(run.page_counts().warnings().size(), 1u);
  EXPECT_NE(run.page_counts().warnings()[0].find("VORNA_000020-VORNA_000029.pdf"), std::string::npos);

  // The next run reads them again.
  StyleRun next(LinkerKind::excel, bates_options(folder.str(), "VORNA_"), fake.counter());
  next.resolve("VORNA_000003");
  EXPECT_EQ(fake.asked.size(), 4u);
}

TEST(Bates, AnUnreadablePdfIsLinkedWithoutACheck) {
  TempFolder folder{"VORNA_000001.pdf", "VORNA_000011.pdf"};
  FakeCounter fake{{{"VORNA_000001.pdf", 5}}, {}};
  StyleRun run(LinkerKind::word, bates_options(folder.str(), "VORNA_"), fake.counter());
  expect_bates(run, {{"VORNA_000060", "VORNA_000011.pdf", 50}, {"VORNA_000061", "VORNA_000011.pdf", 51}});
  std::optional<Resolved> unchecked = run.resolve("VORNA_000060");
  ASSERT_TRUE(unchecked);
  EXPECT_EQ(unchecked->resolution.page_count, std::nullopt);
  ASSERT_EQ(run.page_counts().warnings().size(), 1u);
  EXPECT_NE(run.page_counts().warnings()[0].find("VORNA_000011.pdf: damaged"), std::string::npos);
}

// A prefix that is not UTF-8 is refused before a run starts, and no
// pattern or production is ever made of it.
TEST(Bates, APrefixThatIsNotUtf8IsRefusedAndMatchesNothing) {
  TempFolder folder{"VORNA_1.pdf"};
  EXPECT_EQ(check_bates_prefix("VORNA\xff_").code(), Status::Code::invalid_argument);
  EXPECT_TRUE(check_bates_prefix("VORNA_").ok());
  for (const char* prefix : {"VORNA\xff_", "\xC2" "B"}) {
    SCOPED_TRACE(prefix);
    Result<LinkSettings> refused = LinkSettings::check(bates_options(folder.str(), prefix));
    EXPECT_EQ(refused.status().code(), Status::Code::invalid_argument);
    EXPECT_NO_THROW(EXPECT_FALSE(bates_citation_pattern(prefix)));
    EXPECT_TRUE(production_of(folder, prefix).empty());
  }
}

TEST(Bates, FileNameRuleIgnoresCaseAndLastOfEqualNumbersWins) {
  TempFolder folder{"VORNA_000010.pdf", "VORNA_10.pdf", "vorna_000020.PDF"};
  const std::vector<BatesMapEntry> production = production_of(folder, "VORNA_");
  ASSERT_EQ(production.size(), 3u);
  EXPECT_EQ(production[2].filename, "vorna_000020.PDF");
  EXPECT_EQ(production[2].start_page, 20);
  StyleRun run(LinkerKind::word, bates_options(folder.str(), "VORNA_"));
  expect_bates(run, {{"VORNA_000010", "VORNA_10.pdf", 1}, {"VORNA_000021", "vorna_000020.PDF", 2}});
}

TEST(Bates, PrefixIsTakenLiterally) {
  TempFolder folder{"A.B+7.pdf", "AxB+8.pdf", "AxBB9.pdf"};
  ASSERT_EQ(production_of(folder, "A.B+").size(), 1u);
  StyleRun run(LinkerKind::excel, bates_options(folder.str(), "A.B+"));
  expect_bates(run, {{"A.B+9", "A.B+7.pdf", 3}, {"AxB+9", "", 0}, {"AxBB9", "", 0}});
}

// Bates mode without a prefix or a folder is refused before a run starts.
TEST(Bates, WithoutPrefixOrFolderThereIsNoRun) {
  TempFolder folder{"VORNA_1.pdf"};
  Result<LinkSettings> no_prefix = LinkSettings::check(bates_options(folder.str(), " "));
  EXPECT_EQ(no_prefix.status().message(), "Please enter a Bates prefix for Bates mode");
  EXPECT_FALSE(bates_citation_pattern(""));
  EXPECT_TRUE(production_of(folder, "").empty());
  Result<LinkSettings> no_folder = LinkSettings::check(bates_options("", "VORNA_"));
  EXPECT_EQ(no_folder.status().code(), Status::Code::invalid_argument);
}

// The production is read once, when a run's styles are built: a file that
// appears later counts from the next run on.
TEST(Bates, TheProductionIsReadOncePerRun) {
  TempFolder folder{"VORNA_1.pdf"};
  StyleRun run(LinkerKind::word, bates_options(folder.str(), "VORNA_"));
  folder.touch("VORNA_50.pdf");
  expect_bates(run, {{"VORNA_60", "VORNA_1.pdf", 60}});
  StyleRun next(LinkerKind::word, bates_options(folder.str(), "VORNA_"));
  expect_bates(next, {{"VORNA_60", "VORNA_50.pdf", 11}});
}

}  // namespace
}  // namespace parvello
