#include "core/run_outcome.h"

#include <algorithm>

namespace parvello {

std::string_view outcome_name(CitationOutcome outcome) {
  switch (outcome) {
    case CitationOutcome::linked: return "linked";
    case CitationOutcome::page_past_end: return "page_past_end";
    case CitationOutcome::no_file: return "no_file";
    case CitationOutcome::not_in_production: return "not_in_production";
    case CitationOutcome::skipped: return "skipped";
  }
  return "skipped";
}

int RunOutcome::count(CitationOutcome outcome) const {
  return static_cast<int>(std::count_if(citations.begin(), citations.end(),
                                        [&](const CitationRecord& c) { return c.outcome == outcome; }));
}

void RunOutcome::fail(Status failure) {
  if (failure.ok()) return;
  if (status.ok()) {
    status = std::move(failure);
  } else if (failure.message() != status.message()) {
    warnings.push_back(failure.message());
  }
}

}  // namespace parvello
