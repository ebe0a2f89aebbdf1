// What became of looking up one record or transcript citation: the PDF and
// page it links to, or why it is not linked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "record/file_facts.h"

namespace parvello::record {

enum class RecordOutcome {
  linked,         // the file and page below
  not_in_record,  // no page of the record (or no transcript) holds the cited page: see the reason
};

// "linked", "not_in_record".
std::string_view outcome_name(RecordOutcome outcome);

struct RecordLookup {
  RecordOutcome outcome = RecordOutcome::not_in_record;
  std::string file;     // the PDF's absolute path, when linked
  int page = 0;         // its page, 1 for the first, when linked
  PageSource source = PageSource::page_label;  // how that page was found
  std::string reason;   // why the citation is not linked
  std::optional<std::string> warning;  // linked, with something the user should know

  static RecordLookup found(std::string file, int page, PageSource source) {
    RecordLookup lookup;
    lookup.outcome = RecordOutcome::linked;
    lookup.file = std::move(file);
    lookup.page = page;
    lookup.source = source;
    return lookup;
  }
  static RecordLookup not_found(std::string reason) {
    RecordLookup lookup;
    lookup.reason = std::move(reason);
    return lookup;
  }
};

}  // namespace parvello::record
