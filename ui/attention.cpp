/*
 * Boils a finished run down to the lines a user should read, and judges single citations by the
 * same outcome data. Each tally goes through add_count, which words it with counted and drops it
 * at zero, so the order of the calls is the order on screen. The filing's problems and the run's
 * own warnings follow the tallies as free text.
 */
#include "ui/attention.h"

#include "ui/plurals.h"

namespace parvello {

namespace {

void add_count(std::vector<std::string>& lines, long long count, const char* one, const char* many) {
  if (count > 0) lines.push_back(counted(count, one, many).toStdString());
}


}  // namespace

std::vector<std::string> attention_lines(const RunOutcome& outcome,
                                         const std::optional<Result<filing::FilingResult>>& filing) {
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
  // Three tests in this order: a filing exists, its Result holds a value, and that value is
  // incomplete. A filing that failed outright adds no line here.
  if (filing && filing->ok() && !(*filing)->complete()) {
    const std::vector<filing::FilingProblem>& problems = (*filing)->problems;
    // Two problems give three lines: this heading with the count, then one line for each file.
    lines.push_back("Filing PDF incomplete: " +
                    counted(static_cast<long long>(problems.size()), "problem", "problems").toStdString());
    for (const filing::FilingProblem& problem : problems) lines.push_back(problem.file + ": " + problem.message);
  }
  for (const std::string& warning : outcome.warnings) lines.push_back(warning);
  return lines;
}

bool needs_attention(const CitationRecord& record) {
  return record.outcome != CitationOutcome::linked || record.note.has_value();
}

}  // namespace parvello
