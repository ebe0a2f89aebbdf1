/*
 * Takes the filing PDF options from the command line into a run and brings the outcome back as one
 * JSON value. filing_report makes that value, and the added warnings, the summary line and the
 * exit code are all read from it, not from the result. It has three shapes: null when no filing
 * PDF was asked for, an object with "error" when building failed, and otherwise the full object of
 * to_json. The readers look keys up by name, so a key renamed in to_json or its helpers must be
 * renamed there too.
 */
#include "cli/filing_run.h"

#include <iostream>

#include "cli/court_option.h"
#include "cli/commands.h"
#include "filing/filing_pdf.h"
#include "office/convert/ocr.h"

using nlohmann::json;

namespace parvello::cli {

namespace {

// The exit code of a run whose filing PDF was written but is incomplete.
constexpr int kIncompleteFiling = 3;

// Problems and warnings share this shape, which lets with_filing_warnings read both lists in one
// loop.
json problems_json(const std::vector<filing::FilingProblem>& problems) {
  json list = json::array();
  for (const filing::FilingProblem& problem : problems) {
    list.push_back({{"file", problem.file}, {"message", problem.message}});
  }
  return list;
}

// Exhibits and record files share this shape. An entry that was left out stays in the list with
// "included" false, which is what filing_summary counts.
json filed_json(const std::vector<filing::FiledExhibit>& filed) {
  json list = json::array();
  for (const filing::FiledExhibit& exhibit : filed) {
    list.push_back({{"title", exhibit.title},
                    {"file", exhibit.file.empty() ? json(nullptr) : json(exhibit.file)},
                    {"included", exhibit.included},
                    {"first_page", exhibit.first_page},
                    {"last_page", exhibit.last_page},
                    {"slip_sheet_page", exhibit.slip_sheet_page ? json(*exhibit.slip_sheet_page) : json(nullptr)}});
  }
  return list;
}

json volumes_json(const std::vector<filing::FilingVolume>& volumes) {
  json list = json::array();
  for (const filing::FilingVolume& volume : volumes) {
    list.push_back({{"path", volume.path},
                    {"size", volume.size},
                    {"pages", volume.page_count},
                    {"first_page", volume.first_page},
                    {"last_page", volume.last_page}});
  }
  return list;
}

json to_json(const filing::FilingResult& result) {
  return {{"path", result.path},
          {"pages", result.page_count},
          {"size", result.size},
          {"document_pages", result.document_pages},
          {"links", result.links_made},
          {"complete", result.complete()},
          {"exhibits", filed_json(result.exhibits)},
          {"record_files", filed_json(result.record_files)},
          {"volumes", volumes_json(result.volumes)},
          {"problems", problems_json(result.problems)},
          {"warnings", problems_json(result.warnings)}};
}

// False for null, and also for a failed build, whose object has no "complete" and so takes the
// default. Callers must test for "error" first.
bool is_incomplete(const json& filing) { return filing.is_object() && filing.value("complete", true) == false; }

}  // namespace

// The path is not carried over; the caller takes it from the struct itself. Any order but "cited"
// means by number, and the option's check admits only those two words.
FilingOptions FilingCommandOptions::options() const {
  FilingOptions options;
  options.order = exhibit_order == "cited" ? filing::ExhibitOrder::by_citation : filing::ExhibitOrder::by_number;
  options.slip_sheets = slip_sheets;
  if (!court.empty()) options.court = court_profile_option(court);
  options.ocr = ocr;
  options.pdfa = pdfa;
  return options;
}

// CLI11 keeps references to the fields of options, so the struct must outlive the parse.
void add_filing_options(CLI::App* sub, FilingCommandOptions& options, CLI::Option* no_pdf) {
  // Kept so that the court, OCR and PDF/A options can name it in needs(), which rejects them when
  // it is absent.
  CLI::Option* filing_pdf =
      sub->add_option("--filing-pdf", options.path,
                      "One PDF of the document and every exhibit it cites, with internal links")
          ->excludes(no_pdf);
  sub->add_option("--exhibit-order", options.exhibit_order,
                  "Exhibit order in the filing PDF: number (default) or cited (first citation)")
      ->check(CLI::IsMember({"cited", "number"}));
  sub->add_flag("--slip-sheets", options.slip_sheets, "A sheet \"EXHIBIT 5\" before each exhibit of the filing PDF");
  sub->add_option("--court", options.court,
                  "Keep the filing PDF to this court's rules, in volumes under its caps (see: parvello-cli courts)")
      ->needs(filing_pdf);
  sub->add_flag("--ocr", options.ocr,
                "Make the filing PDF's exhibit pages without text searchable (OCRmyPDF and Tesseract)")
      ->needs(filing_pdf);
  sub->add_flag("--pdfa", options.pdfa, "Write the filing PDF as PDF/A-2b")->needs(filing_pdf);
}

void check_filing_tools(const FilingCommandOptions& options) {
  if (!options.ocr) return;
  if (Status tools = office::check_ocr_tools(); !tools.ok()) throw UsageError(tools.message());
}

// A failed build is reported and returned, not thrown, so the run can still finish its report;
// filing_exit_code later turns the "error" key into exit code 1.
json filing_report(const std::string& path, const Result<filing::FilingResult>& built) {
  if (!built.ok()) {
    std::cerr << "Error: the filing PDF could not be built: " << built.status().message() << "\n";
    return {{"path", path}, {"error", built.status().message()}};
  }
  return to_json(*built);
}

std::vector<std::string> with_filing_warnings(const std::vector<std::string>& warnings, const json& filing) {
  std::vector<std::string> all = warnings;
  // A failed build has neither list, and looking up a missing key in a const json object is
  // undefined, so it must return here.
  if (!filing.is_object() || filing.contains("error")) return all;
  for (const char* list : {"problems", "warnings"}) {
    for (const json& item : filing[list]) {
      all.push_back("filing PDF: " + item["file"].get<std::string>() + ": " + item["message"].get<std::string>());
    }
  }
  return all;
}

// The null and "error" shapes are answered first because the lookups below need the keys of a full
// result.
std::string filing_summary(const json& filing) {
  if (filing.is_null()) return "";
  if (filing.contains("error")) return "; filing PDF not written";
  int left_out = 0;
  for (const char* list : {"exhibits", "record_files"}) {
    for (const json& filed : filing[list]) left_out += filed["included"].get<bool>() ? 0 : 1;
  }
  const std::size_t exhibits = filing["exhibits"].size();
  const std::size_t record_files = filing["record_files"].size();
  std::string summary = "; filing PDF: " + filing["path"].get<std::string>() + " (" +
                        std::to_string(filing["pages"].get<int>()) + " pages, " + std::to_string(exhibits) +
                        (exhibits == 1 ? " exhibit" : " exhibits");
  if (record_files > 0) {
    summary += ", " + std::to_string(record_files) + (record_files == 1 ? " record file" : " record files");
  }
  if (const std::size_t volumes = filing["volumes"].size(); volumes > 0) {
    summary += ", in " + std::to_string(volumes) + " volumes";
  }
  if (!is_incomplete(filing)) return summary + ")";
  // Each exhibit or record file left out is one of the problems.
  const std::size_t others = filing["problems"].size() - static_cast<std::size_t>(left_out);
  std::string missing;
  if (left_out > 0) missing = std::to_string(left_out) + " left out";
  if (others > 0) {
    // "other" is used only after a left-out count: 1 left out of 3 problems reads "1 left out, 2
    // other problems", while a single problem with nothing left out reads "1 problem".
    missing += (missing.empty() ? "" : ", ") + std::to_string(others) +
               (left_out > 0 ? (others == 1 ? " other problem" : " other problems") : (others == 1 ? " problem" : " problems"));
  }
  return summary + ", incomplete: " + missing + ")";
}

int filing_exit_code(const json& filing) {
  // Tested before is_incomplete, which would call a failed build complete and give 0.
  if (filing.is_object() && filing.contains("error")) return 1;
  return is_incomplete(filing) ? kIncompleteFiling : 0;
}

}  // namespace parvello::cli
