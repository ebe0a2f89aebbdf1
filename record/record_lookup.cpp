/*
 * Gives the outcome's text; any value but linked reads as not_in_record.
 */
#include "record/record_lookup.h"

namespace parvello::record {

std::string_view outcome_name(RecordOutcome outcome) {
  return outcome == RecordOutcome::linked ? "linked" : "not_in_record";
}

}  // namespace parvello::record
