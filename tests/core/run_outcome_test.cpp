/*
 * Checks the wording, order and plurals of the one-line summary that RunOutcome builds from the
 * outcomes of its citation records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/run_outcome.h"

namespace parvello {
namespace {

TEST(RunOutcome, SummaryCountsEachOutcomeWithItsPlural) {
  using O = CitationOutcome;
  struct Case {
    std::vector<O> outcomes;
    std::string summary;
  };
  // Links and citations without a file are named even at zero; the other counts appear only when
  // there is something to count. A page past the end is still a link, so linked plus page_past_end
  // gives "2 links added".
  const std::vector<Case> cases = {
      {{}, "0 links added; 0 citations without a file"},
      {{O::linked, O::no_file}, "1 link added; 1 citation without a file"},
      {{O::linked, O::page_past_end, O::not_in_production, O::no_file},
       "2 links added; 1 citation without a file; 1 number not in the production; 1 page past the end"},
      {{O::not_in_production, O::not_in_production, O::not_in_record},
       "0 links added; 0 citations without a file; 2 numbers not in the production; 1 page not in the record"},
      {{O::page_past_end, O::page_past_end, O::skipped},
       "2 links added; 0 citations without a file; 2 pages past the end; 1 citation skipped"},
  };
  for (const Case& c : cases) {
    RunOutcome outcome;
    for (O o : c.outcomes) {
      CitationRecord record;
      record.outcome = o;
      outcome.citations.push_back(record);
    }
    EXPECT_EQ(outcome.summary(), c.summary);
  }
}

}  // namespace
}  // namespace parvello
