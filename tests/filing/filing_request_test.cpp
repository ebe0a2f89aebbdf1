// The filing PDF's request for a run: what the run's citations bring into
// the filing.
#include <gtest/gtest.h>

#include "filing/filing_request.h"

namespace parvello::filing {
namespace {

TEST(FilingRequestForRun, TakesEveryCitationThatNamesAnExhibit) {
  RunOutcome outcome;
  outcome.pdf_output = "/cases/Opposition Brief.pdf";
  CitationRecord linked;
  linked.text = "VORNA_000012";
  linked.outcome = CitationOutcome::linked;
  linked.target = "Production/VORNA_000010.pdf#page=3";
  linked.file = "/cases/Production/VORNA_000010.pdf";
  CitationRecord not_produced;
  not_produced.text = "VORNA_009999";
  not_produced.outcome = CitationOutcome::not_in_production;
  outcome.citations = {linked, not_produced};

  const FilingRequest request = filing_request_for_run(outcome, "/cases/Opposition Brief.docx", "VORNA_",
                                                       "/cases/Filing.pdf");

  EXPECT_EQ(request.output, "/cases/Filing.pdf");
  EXPECT_EQ(request.document_title, "Opposition Brief");
  EXPECT_EQ(request.bates_prefix, "VORNA_");
  EXPECT_EQ(request.document_pdf, "/cases/Opposition Brief.pdf");
  // The Bates number outside the production names no exhibit.
  ASSERT_EQ(request.citations.size(), 1u);
  EXPECT_EQ(request.citations[0].target, "Production/VORNA_000010.pdf#page=3");
  EXPECT_EQ(request.citations[0].file, "/cases/Production/VORNA_000010.pdf");
}

// Record files come in the order of the record (the first page cited in
// each), not of their names, and carry the labels the run gave their pages;
// their citations stay for their links. A transcript is not a record file.
TEST(FilingRequestForRun, TakesTheRecordFilesInRecordOrder) {
  RunOutcome outcome;
  outcome.pdf_output = "/cases/Brief.pdf";
  auto cited = [](std::string style, long long page, std::string file) {
    CitationRecord record;
    record.kind = style == "Tr" ? "transcript" : "record";
    record.style = std::move(style);
    record.page = page;
    record.outcome = CitationOutcome::linked;
    record.file = "/cases/Record/" + file;
    record.target = "Record/" + file + "#page=1";
    return record;
  };
  outcome.citations = {cited("ROA", 11, "ROA.10-12.pdf"), cited("Tr", 4, "Smith Dep.pdf"),
                       cited("ROA", 5, "ROA.4-6.pdf"), cited("ROA", 10, "ROA.10-12.pdf")};
  outcome.record_page_labels = {{"/cases/Record/ROA.10-12.pdf", {"ROA.10", "ROA.11", "ROA.12"}},
                                {"/cases/Record/ROA.4-6.pdf", {"ROA.4", "", "ROA.6"}}};

  const FilingRequest request = filing_request_for_run(outcome, "/cases/Brief.docx", "", "/cases/Filing.pdf");

  ASSERT_EQ(request.record_files.size(), 2u);
  EXPECT_EQ(request.record_files[0].file, "/cases/Record/ROA.4-6.pdf");
  EXPECT_EQ(request.record_files[0].page_labels, (std::vector<std::string>{"ROA.4", "", "ROA.6"}));
  EXPECT_EQ(request.record_files[1].file, "/cases/Record/ROA.10-12.pdf");
  EXPECT_EQ(request.citations.size(), 4u);
}

}  // namespace
}  // namespace parvello::filing
