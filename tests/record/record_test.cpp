// The record as a run opens it: record styles answered by the record
// index, transcript styles by the transcripts of the record and exhibit
// folders, one warnings list.
#include "office/files/system_env.h"
#include "record/record.h"

#include <gtest/gtest.h>

#include "tests/record/record_fixture.h"

namespace parvello::record {
namespace {

using testing::RecordPdf;
using testing::stamped_pages;
using testing::TempFolder;
using testing::write_record_pdf;

TEST(Record, RecordAndTranscriptStylesAreLookedUpEachInItsPlace) {
  TempFolder record, exhibits, cache;
  // The stamps run from 2 to 4 under a name that says 1 to 3. ROA.3 is therefore page 2, and the
  // disagreement gives the one warning checked below.
  write_record_pdf(record.file("ROA.1-3.pdf"), stamped_pages(3, [](int i) { return "ROA." + std::to_string(2 + i); }));
  RecordPdf deposition;
  for (int page = 1; page <= 3; ++page) deposition.pages.push_back({"Page " + std::to_string(page)});
  // The transcript is in the exhibit folder, not the record folder, so finding it shows that both
  // are searched.
  write_record_pdf(exhibits.file("Smith Deposition.pdf"), deposition);

  RecordSettings settings{record.str(), exhibits.str(), builtin_styles({"ROA", "Tr"}), cache.str()};
  Result<Record> opened = Record::open(office::system_env(), settings);
  ASSERT_TRUE(opened.ok()) << opened.status().message();
  Record& cited = *opened;

  const RecordLookup page = cited.locate(citation(settings.styles, "ROA", "ROA.3"));
  EXPECT_EQ(page.outcome, RecordOutcome::linked);
  EXPECT_EQ(page.file, record.file("ROA.1-3.pdf"));
  EXPECT_EQ(page.page, 2);

  const RecordLookup line = cited.locate(citation(settings.styles, "Tr", "Smith Dep. 2:14"));
  EXPECT_EQ(line.outcome, RecordOutcome::linked);
  EXPECT_EQ(line.file, exhibits.file("Smith Deposition.pdf"));
  EXPECT_EQ(line.page, 2);

  ASSERT_EQ(cited.warnings().size(), 1u);
  // Only the start of the warning is compared; its full wording is checked in the record index
  // tests.
  EXPECT_EQ(cited.warnings()[0].rfind("ROA.1-3.pdf: page 1 is stamped ROA page 2", 0), 0u);

  // JA is a known style but was not passed to `Record::open`. The lookup answers with a reason
  // instead of failing.
  const std::vector<RecordStyle> other = builtin_styles({"JA"});
  const RecordLookup unknown = cited.locate(citation(other, "JA", "JA12"));
  EXPECT_EQ(unknown.outcome, RecordOutcome::not_in_record);
  EXPECT_EQ(unknown.reason, "the style JA is not among the styles in force");
}

TEST(Record, AMissingRecordFolderStopsTheRun) {
  TempFolder folder;
  // Only a transcript style is asked for here, and the missing record folder is still an error.
  Result<Record> opened = Record::open(office::system_env(), {folder.file("Record"), std::nullopt, builtin_styles({"Tr"}), std::nullopt});
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.status().message(), "Record folder does not exist: " + folder.file("Record"));
}

}  // namespace
}  // namespace parvello::record
