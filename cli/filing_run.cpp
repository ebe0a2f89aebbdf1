#include "cli/filing_run.h"

#include <iostream>

using nlohmann::json;

namespace parvello::cli {

FilingOptions FilingCommandOptions::options() const {
  return {exhibit_order == "cited" ? office::ExhibitOrder::by_citation : office::ExhibitOrder::by_number,
          slip_sheets};
}

void add_filing_options(CLI::App* sub, FilingCommandOptions& options, CLI::Option* no_pdf) {
  sub->add_option("--filing-pdf", options.path,
                  "One PDF of the document and every exhibit it cites, with internal links")
      ->excludes(no_pdf);
  sub->add_option("--exhibit-order", options.exhibit_order,
                  "Exhibit order in the filing PDF: number (default) or cited (first citation)")
      ->check(CLI::IsMember({"cited", "number"}));
  sub->add_flag("--slip-sheets", options.slip_sheets, "A sheet \"EXHIBIT 5\" before each exhibit of the filing PDF");
}

json filing_report(const std::string& path, const Result<office::FilingResult>& built) {
  if (!built.ok()) {
    std::cerr << "Error: the filing PDF could not be built: " << built.status().message() << "\n";
    return {{"path", path}, {"error", built.status().message()}};
  }
  const office::FilingResult& result = *built;
  for (const office::FilingProblem& problem : result.problems) {
    std::cerr << "Warning: filing PDF: " << problem.file << ": " << problem.message << "\n";
  }
  json exhibits = json::array();
  for (const office::FiledExhibit& exhibit : result.exhibits) {
    exhibits.push_back({{"title", exhibit.title},
                        {"file", exhibit.file},
                        {"included", exhibit.included},
                        {"first_page", exhibit.first_page},
                        {"last_page", exhibit.last_page},
                        {"slip_sheet_page", exhibit.slip_sheet_page ? json(*exhibit.slip_sheet_page) : json(nullptr)}});
  }
  json problems = json::array();
  for (const office::FilingProblem& problem : result.problems) {
    problems.push_back({{"file", problem.file}, {"message", problem.message}});
  }
  return {{"path", result.path},         {"pages", result.page_count},   {"size", result.size},
          {"document_pages", result.document_pages}, {"links", result.links_made}, {"exhibits", exhibits},
          {"problems", problems}};
}

std::string filing_summary(const json& filing) {
  if (filing.is_null()) return "";
  if (filing.contains("error")) return "; filing PDF not written";
  int left_out = 0;
  for (const json& exhibit : filing["exhibits"]) left_out += exhibit["included"].get<bool>() ? 0 : 1;
  const std::size_t exhibits = filing["exhibits"].size();
  std::string summary = "; filing PDF: " + filing["path"].get<std::string>() + " (" +
                        std::to_string(filing["pages"].get<int>()) + " pages, " + std::to_string(exhibits) +
                        (exhibits == 1 ? " exhibit" : " exhibits");
  if (left_out > 0) summary += ", " + std::to_string(left_out) + " left out";
  return summary + ")";
}

}  // namespace parvello::cli
