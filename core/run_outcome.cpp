/*
 * Turns the citations of a run into counts and a one-line summary, and sorts its failures. Each
 * count is a fresh pass over the citation list rather than a kept total, so it agrees with the
 * records as they stand at the call. Failures go through fail, which makes the first one the
 * status and touches no citation.
 */
#include "core/run_outcome.h"

#include <algorithm>
#include <string>

namespace parvello {

std::string_view outcome_name(CitationOutcome outcome) {
  switch (outcome) {
    case CitationOutcome::linked: return "linked";
    case CitationOutcome::page_past_end: return "page_past_end";
    case CitationOutcome::no_file: return "no_file";
    case CitationOutcome::not_in_production: return "not_in_production";
    case CitationOutcome::not_in_record: return "not_in_record";
    case CitationOutcome::skipped: return "skipped";
  }
  // Only a value outside the enumerators gets here; with no default in the switch, a compiler can
  // warn of an enumerator left unnamed.
  return "skipped";
}

int RunOutcome::count(CitationOutcome outcome) const {
  return static_cast<int>(std::count_if(citations.begin(), citations.end(),
                                        [&](const CitationRecord& c) { return c.outcome == outcome; }));
}

std::vector<std::string> RunOutcome::link_targets() const {
  std::vector<std::string> targets;
  for (const CitationRecord& record : citations) {
    // A linked record without a target is passed over, so the list can be shorter than links().
    if (record.is_linked() && record.target) targets.push_back(*record.target);
  }
  return targets;
}

namespace {

std::string counted(int count, const char* singular, const char* plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

}  // namespace

std::string RunOutcome::summary() const {
  // These two counts are printed even at zero ("0 links added"); the ones below appear only above
  // zero.
  std::string line = counted(links(), "link added", "links added") + "; " +
                     counted(count(CitationOutcome::no_file), "citation without a file", "citations without a file");
  if (int not_produced = count(CitationOutcome::not_in_production); not_produced > 0) {
    line += "; " + counted(not_produced, "number not in the production", "numbers not in the production");
  }
  if (int not_in_record = count(CitationOutcome::not_in_record); not_in_record > 0) {
    line += "; " + counted(not_in_record, "page not in the record", "pages not in the record");
  }
  if (int past_end = count(CitationOutcome::page_past_end); past_end > 0) {
    line += "; " + counted(past_end, "page past the end", "pages past the end");
  }
  // Counted by note, not by outcome, so one citation can appear both here and among the links.
  if (int not_understood = noted(kPageNotUnderstood); not_understood > 0) {
    line += "; " + counted(not_understood, "page not understood", "pages not understood");
  }
  if (int skipped = count(CitationOutcome::skipped); skipped > 0) {
    line += "; " + counted(skipped, "citation skipped", "citations skipped");
  }
  return line;
}

int RunOutcome::noted(std::string_view note) const {
  return static_cast<int>(std::count_if(citations.begin(), citations.end(),
                                        [&](const CitationRecord& c) { return c.note == note; }));
}

void RunOutcome::fail(Status failure) {
  if (failure.ok()) return;
  if (status.ok()) {
    status = std::move(failure);
  } else if (failure.message() != status.message()) {
    // Only the message is kept, not the code; a repeat of the status's own message adds no
    // warning.
    warnings.push_back(failure.message());
  }
}

}  // namespace parvello
