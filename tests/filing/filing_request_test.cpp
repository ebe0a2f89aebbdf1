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

}  // namespace
}  // namespace parvello::filing
