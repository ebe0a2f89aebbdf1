#include "ui/attention.h"

#include <algorithm>

#include "ui/plurals.h"

namespace parvello {

namespace {

void add_count(std::vector<std::string>& lines, long long count, const char* one, const char* many) {
  if (count > 0) lines.push_back(counted(count, one, many).toStdString());
}

long long exhibits_left_out(const std::optional<Result<office::FilingResult>>& filing) {
  if (!filing || !filing->ok()) return 0;
  const std::vector<office::FiledExhibit>& exhibits = (*filing)->exhibits;
  return std::count_if(exhibits.begin(), exhibits.end(), [](const office::FiledExhibit& e) { return !e.included; });
}

}  // namespace

std::vector<std::string> attention_lines(const RunOutcome& outcome,
                                         const std::optional<Result<office::FilingResult>>& filing) {
  std::vector<std::string> lines;
  add_count(lines, outcome.count(CitationOutcome::no_file), "cited exhibit without a file",
            "cited exhibits without a file");
  add_count(lines, outcome.count(CitationOutcome::not_in_production), "number not in the production",
            "numbers not in the production");
  add_count(lines, outcome.count(CitationOutcome::not_in_record), "page not in the record", "pages not in the record");
  add_count(lines, outcome.count(CitationOutcome::page_past_end), "page past the end of its file (linked to the file)",
            "pages past the end of their files (linked to the files)");
  add_count(lines, outcome.noted(kPageNotUnderstood), "page not understood (linked to the file)",
            "pages not understood (linked to the files)");
  add_count(lines, outcome.count(CitationOutcome::skipped), "skipped citation", "skipped citations");
  if (const long long left_out = exhibits_left_out(filing); left_out > 0) {
    lines.push_back("Filing PDF incomplete: " +
                    counted(left_out, "exhibit", "exhibits").toStdString() +
                    (left_out == 1 ? " could not be included (a page says why)"
                                   : " could not be included (a page says why for each)"));
  }
  for (const std::string& warning : outcome.warnings) lines.push_back(warning);
  return lines;
}

bool needs_attention(const CitationRecord& record) {
  return record.outcome != CitationOutcome::linked || record.note.has_value();
}

}  // namespace parvello
