/*
 * Carries one document from the command line's options to its linked output, summary and report.
 * add_linking_options binds the options, checked_settings and planned_outputs turn them into
 * settings and paths, and link_document opens the document, runs run_linking and passes the result
 * to finish_run. The paths are settled before the run, so refusals over names come before any
 * linking work. Options that cannot be used are thrown as UsageError and other failures as
 * std::runtime_error, a difference the caller turns into the exit code.
 */
#include "cli/linking_run.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "core/bates_production.h"
#include "core/text.h"
#include "excel/xlsx_linkable.h"
#include "office/convert/libreoffice.h"
#include "office/files/output_plan.h"
#include "office/files/system_env.h"
#include "office/pdf/pdf_links.h"
#include "word/docx_linkable.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello::cli {

namespace {

// The status fits the rest of an 80-column line; a longer one is cut at a
// word boundary, with "…" for what was left out.
constexpr std::size_t kStatusColumns = 40;
// The part of the bar the scan fills when a PDF follows: the export takes
// most of a run's time.
constexpr int kScanShareWithPdf = 20;

// Counts characters, not bytes, and keeps one column for the "…". With 40 columns a status of 45
// characters is cut to 39 and then back to its last space; without a space it is cut inside the
// word. `columns` must be at least 1, or the subtraction wraps around; draw_progress_bar passes 20
// or more.
std::string fitted_status(const std::string& status, std::size_t columns) {
  if (utf8_length(status) <= columns) return status;
  std::string cut = utf8_substr(status, 0, columns - 1);
  const std::size_t space = cut.rfind(' ');
  if (space != std::string::npos && space > 0) cut.erase(space);
  return cut + "…";
}

// "document 2 of 5: " before the status when the command links several.
std::string turn_label(DocumentTurn turn) {
  if (turn.count == 1) return "";
  return "document " + std::to_string(turn.number) + " of " + std::to_string(turn.count) + ": ";
}

// The progress bar on standard error, when that is a terminal; the scan
// fills its share of the bar, the steps after it the rest.
class ProgressBar : public RunProgress {
 public:
  ProgressBar(bool with_pdf, DocumentTurn turn)
      : scan_share_(with_pdf ? kScanShareWithPdf : 100), label_(turn_label(turn)) {}
  // Ends the bar's line so that the next message starts on a fresh one; a bar that was never drawn
  // leaves no empty line.
  ~ProgressBar() override {
    if (drawn_) std::cerr << "\n";
  }
  void update(int percent, const std::string& status) override {
    // During the scan the percentage is of the scan, so with a PDF to follow 50 is drawn as 10.
    // After busy() it is taken as the share of the whole run and drawn unchanged.
    draw(scanning_ ? percent * scan_share_ / 100 : percent, status);
  }
  void busy(const std::string& status) override {
    // Never set back, so a bar serves one run; link_document makes a new one for each document.
    scanning_ = false;
    draw(scan_share_, status);
  }

 private:
  void draw(int percent, const std::string& status) {
    drawn_ = true;
    draw_progress_bar(percent, status, label_);
  }

  int scan_share_;
  std::string label_;
  bool scanning_ = true;
  bool drawn_ = false;
};

// The paths the options give: known before the run, so the command line's
// chooser only hands them over.
class GivenOutputs : public OutputChooser {
 public:
  explicit GivenOutputs(OutputPaths paths) : paths_(std::move(paths)) {}
  Result<OutputPaths> choose(const RunOutcome&) override { return paths_; }

 private:
  OutputPaths paths_;
};

LinkOptions link_options(const LinkingOptions& options) {
  LinkOptions link;
  link.hidden_links = options.hidden_links;
  // The record's folder stands in for a missing exhibit folder. checked_settings has already
  // refused the case where both are empty.
  link.exhibit_folder = options.folder.empty() ? options.record : options.folder;
  link.record_folder = options.record;
  link.record_styles = options.styles;
  link.styles_file = options.styles_file;
  // A Bates prefix takes precedence: the page options are then dropped with a warning and do not
  // fail the command.
  if (options.bates_prefix) {
    link.mode = LinkMode::bates;
    link.bates_prefix = *options.bates_prefix;
    if (options.pages || options.page_example || options.page) {
      std::cerr << "Warning: page citations are not used in Bates mode\n";
    }
  } else if (options.pages || options.page_example || options.page) {
    link.page_links = true;
    link.page_example = options.page_example.value_or("");
    link.page_number = options.page.value_or("");
  }
  return link;
}

// For Excel the column must hold a value, since it is dereferenced without a test; for Word it is
// ignored. A file that cannot be opened throws with the reader's own message.
std::unique_ptr<LinkableDocument> opened_document(Env& env, LinkerKind kind, const std::string& input, LinkMode mode,
                                                  std::optional<long> column) {
  if (kind == LinkerKind::word) {
    Result<std::unique_ptr<DocxLinkable>> document = DocxLinkable::open(env, input, mode);
    throw_if_failed(document.status());
    return std::move(document).value();
  }
  Result<std::unique_ptr<XlsxLinkable>> workbook = XlsxLinkable::open(env, input, mode);
  throw_if_failed(workbook.status());
  throw_if_failed((*workbook)->choose_column(*column));
  return std::move(workbook).value();
}

template <typename T>
json or_null(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

// Fields without a value are written as null and not left out, so each citation has the same keys.
json citation_json(const CitationRecord& record) {
  return {{"kind", record.kind},
          {"location", record.location},
          {"text", record.text},
          {"identifier", or_null(record.identifier)},
          {"bates_number", or_null(record.bates_number)},
          {"style", or_null(record.style)},
          {"volume", or_null(record.volume)},
          {"line", or_null(record.line)},
          {"outcome", outcome_name(record.outcome)},
          {"target", or_null(record.target)},
          {"file", or_null(record.file)},
          {"page", or_null(record.page)},
          {"page_count", or_null(record.page_count)},
          {"reason", or_null(record.reason)},
          {"note", or_null(record.note)}};
}

// These outcomes feed the report's short "unmatched" list; a citation with another outcome that is
// not linked can be found in "citations" alone.
bool is_unmatched(const CitationRecord& record) {
  return record.outcome == CitationOutcome::no_file || record.outcome == CitationOutcome::not_in_production ||
         record.outcome == CitationOutcome::not_in_record;
}

// The number of link annotations of a written PDF, or null with a warning.
json pdf_link_count(const std::string& pdf) {
  try {
    return office::census_pdf_links(pdf).link_count;
  } catch (const std::exception& e) {
    // The PDF is already written by now, so failing to count its links costs the report one number
    // and not the run.
    std::cerr << "Warning: could not read the links of the PDF: " << e.what() << "\n";
    return nullptr;
  }
}

// Warns of the run's warnings, fills the report, prints the summary line;
// throws when a PDF was asked for and not written. The exit code otherwise.
int finish_run(const std::string& input, const OutputPaths& paths, const RunResult& result, json& report) {
  const RunOutcome& outcome = result.outcome;
  // Built first because the warnings, the report, the summary line and the exit code below all
  // draw on it.
  const json filing = result.filing ? filing_report(*paths.filing, *result.filing) : json(nullptr);
  for (const std::string& warning : with_filing_warnings(outcome.warnings, filing)) {
    std::cerr << "Warning: " << warning << "\n";
  }
  // Filled before the throw below, so that the caller still has a report, with its "pdf_error",
  // when the PDF failed.
  if (paths.report) report = run_report(input, paths, outcome, filing);
  std::cout << outcome.summary() << "; output: " << paths.document << filing_summary(filing) << std::endl;
  // Comes after the summary line, because the linked document exists and stays even though the run
  // counts as failed.
  if (paths.pdf && !outcome.pdf_output) {
    throw std::runtime_error("Could not write PDF " + *paths.pdf + ": " + outcome.pdf_status.message() +
                             "\nThe linked document was kept: " + paths.document);
  }
  return filing_exit_code(filing);
}

}  // namespace

// CLI11 stores references to the members of `options` and fills them when it parses, so `options`
// must live at least that long.
void add_linking_options(CLI::App* sub, LinkingOptions& options, const std::string& input_help,
                         const std::string& output_help) {
  sub->add_option("INPUT", options.inputs, input_help)->required();
  sub->add_option("--folder", options.folder,
                  "The exhibit folder (Bates PDFs in Bates mode); required unless --record is given");
  sub->add_option("--bates", options.bates_prefix, "Bates mode with this prefix (e.g. VORNA_)")
      ->check(bates_prefix_validator());
  sub->add_flag("--pages", options.pages,
                "Link the page written with each citation (\"at 7\", \"at p. 7\", \"pp. 7-9\", \"page 7\", ...)");
  sub->add_option("--page-example", options.page_example,
                  "Also read pages in the form of this example (e.g. \"Ex. 5 [12]\"); needs --page");
  sub->add_option("--page", options.page, "The page the example cites");
  sub->add_flag("--hidden-links", options.hidden_links, "Black, not underlined links");
  auto* output = sub->add_option("--output", options.output, output_help);
  sub->add_option("--output-dir", options.output_dir, "Write the outputs into this folder, by their default names")
      ->excludes(output);
  auto* pdf = sub->add_option("--pdf", options.pdf, "The PDF (default: beside the output)");
  auto* no_pdf = sub->add_flag("--no-pdf", options.no_pdf, "Write no PDF");
  pdf->excludes(no_pdf);
  sub->add_option("--report", options.report, "Write a JSON report of the links and the missing exhibits");
  add_filing_options(sub, options.filing, no_pdf);
  sub->add_flag("--force", options.force, "Replace outputs that already exist");
  sub->add_option("--record", options.record, "The folder of the record's PDFs (default: the exhibit folder)");
  // Takes one value per --style and gathers the repeats. Without the limit of one, "--style ROA
  // brief.docx" could take the document for a second style.
  sub->add_option("--style", options.styles,
                  "A record or transcript citation style to link (ROA, ER, SER, FER, JA, Appx, R, CR, RR, CP, RP, Tr); "
                  "may be given several times; `parvello-cli styles` lists them")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  sub->add_option("--styles", options.styles_file, "A JSON file of record styles that adds to or overrides the built-in ones");
}

// CLI11 reads an empty string as valid and any other as the error to show, hence the turned-round
// return.
CLI::Validator bates_prefix_validator() {
  return CLI::Validator(
      [](std::string& prefix) {
        Status usable = check_bates_prefix(prefix);
        return usable.ok() ? std::string() : usable.message();
      },
      "PREFIX");
}

// Works on the text of the path, so the file need not exist and symlinks are not resolved.
std::string absolute(const std::string& path) { return fs::absolute(fs::path(path)).lexically_normal().string(); }

// Expects an input that passed check_input and paths from planned_outputs. Returns the exit code
// of finish_run and throws on failure, with `report` perhaps already filled.
int link_document(const LinkingOptions& options, LinkerKind kind, std::optional<long> column,
                  const LinkSettings& settings, const std::string& input, const OutputPaths& paths,
                  DocumentTurn turn, json& report) {
  Env& env = office::system_env();
  // LibreOffice starts while the document is read and linked, so that the
  // run with a PDF does not wait for all of its start at the export.
  if (paths.pdf) office::warm_up_converter();
  std::unique_ptr<LinkableDocument> document = opened_document(env, kind, input, settings.mode(), column);

  GivenOutputs outputs(paths);
  NoProgress quiet;
  std::optional<ProgressBar> bar;
  // When standard error goes to a file or pipe, NoProgress takes the bar's place, so no control
  // characters end up there.
  if (isatty(STDERR_FILENO)) bar.emplace(paths.pdf.has_value(), turn);
  RunProgress& progress = bar ? static_cast<RunProgress&>(*bar) : quiet;
  const RunResult result =
      run_linking({settings, *document, outputs, env, progress, options.filing.options()});
  // Finishes the bar's line before warnings or errors are printed. `progress` may refer to the
  // destroyed bar from here on and must not be used.
  bar.reset();
  // Before the outputs were chosen, settings the styles refused (an unknown
  // style, a bad styles file) are the command line's to change; after,
  // a failure is one of writing them.
  const Status& status = result.outcome.status;
  if (!result.paths && status.code() == Status::Code::invalid_argument) throw UsageError(status.message());
  const char* context = kind == LinkerKind::word ? "Could not save documents" : "Could not save the workbook";
  // The saving context is added only once outputs were chosen; before that, nothing was being
  // saved and the bare message is the right one.
  throw_if_failed(status, result.paths ? context : "");
  return finish_run(input, paths, result, report);
}

// `percent` must lie between 0 and 100, as both string lengths are computed from it: 50 gives 15
// marks and 15 blanks.
void draw_progress_bar(int percent, const std::string& status, const std::string& label) {
  constexpr int kWidth = 30;
  int filled = percent * kWidth / 100;
  // The label takes its room from the status, but never more than half: "document 2 of 5: " is 17
  // characters and leaves 23 columns, and a label of 20 or more leaves 20.
  const std::size_t columns = kStatusColumns - std::min(utf8_length(label), kStatusColumns / 2);
  // The carriage return draws over the previous bar, and the closing escape sequence clears what a
  // longer status left behind it.
  std::cerr << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << percent << "% "
            << label << fitted_status(status, columns) << "\033[K" << std::flush;
}

// Meant to run once per command, before any document: the settings are shared, and a missing
// folder would fail all the documents alike.
LinkSettings checked_settings(const LinkingOptions& options, Env& env) {
  if (options.folder.empty() && options.record.empty()) throw UsageError("--folder is required");
  Result<LinkSettings> settings = LinkSettings::check(link_options(options));
  // Settings that cannot be used are the command line's to change.
  if (!settings.ok()) throw UsageError(settings.status().message());
  // Asks the checked settings and not the options, so the fallback to the record's folder is
  // already applied. A bad folder is a plain error, not a UsageError.
  check_folder(settings->exhibit_folder(), env);
  if (!options.record.empty()) check_folder(options.record, env);
  return std::move(settings).value();
}

void check_input(const std::string& input, Env& env) {
  if (env.kind_of(input) == FileKind::folder) throw std::runtime_error(input + " is a folder, not a document");
  if (env.kind_of(input) != FileKind::regular) throw std::runtime_error("File does not exist: " + input);
}

// Refused before anything is written when check_outputs refuses them or,
// without --force, one exists.
OutputPaths planned_outputs(const LinkingOptions& options, LinkerKind kind, LinkMode mode, const std::string& input) {
  // The folder serves the default name alone; an explicit --output is resolved against the working
  // directory. The input should be absolute already, as Batch makes it.
  const fs::path folder =
      options.output_dir.empty() ? fs::path(input).parent_path() : fs::path(absolute(options.output_dir));
  OutputPaths paths;
  paths.document = options.output.empty() ? (folder / default_document_name(kind, mode, input)).string()
                                          : absolute(options.output);
  if (!options.no_pdf) {
    // Named after the output, so that runs with different outputs never
    // share a PDF.
    paths.pdf = options.pdf.empty() ? (fs::path(paths.document).parent_path() / default_pdf_name(paths.document)).string()
                                    : absolute(options.pdf);
  }
  if (!options.report.empty()) paths.report = absolute(options.report);
  if (!options.filing.path.empty()) paths.filing = absolute(options.filing.path);
  paths.replace = options.force ? Replace::yes : Replace::no;
  // Runs before the test for existing files and regardless of --force, which permits replacing old
  // outputs but does not lift these refusals.
  throw_if_failed(check_outputs(input, paths, {}));
  if (kind == LinkerKind::excel) throw_if_failed(XlsxLinkable::check_workbook_name(paths.document));
  if (!options.force) {
    for (const std::string& path : paths.all()) {
      std::error_code ec;
      // Looks at the link itself and not at its target, so a dangling symlink in the output's
      // place counts as existing.
      if (fs::exists(fs::symlink_status(path, ec))) throw std::runtime_error(path + " exists; use --force to replace it");
    }
  }
  return paths;
}

void check_folder(const std::string& folder, Env& env) {
  switch (env.kind_of(folder)) {
    case FileKind::folder:
      return;
    case FileKind::missing:
      throw std::runtime_error("Folder does not exist: " + folder);
    default:
      throw std::runtime_error(folder + " is not a folder");
  }
}

// Turns a failed Status into the exception that Batch catches. An empty context leaves the message
// as it is.
void throw_if_failed(const Status& status, std::string_view context) {
  if (status.ok()) return;
  throw std::runtime_error(context.empty() ? status.message() : status.with_context(context).message());
}

// A citation always goes into "citations" and, depending on its outcome, also into "links" or
// "unmatched". The order of the run is kept in all three.
json run_report(const std::string& input, const OutputPaths& paths, const RunOutcome& outcome, const json& filing) {
  json links = json::array();
  json unmatched = json::array();
  json citations = json::array();
  for (const CitationRecord& record : outcome.citations) {
    if (record.is_linked()) {
      links.push_back({{"location", record.location},
                       {"text", record.text},
                       {"target", record.target.value_or("")},
                       {"file", record.file.value_or("")},
                       {"page", or_null(record.page)}});
    }
    if (is_unmatched(record)) unmatched.push_back({{"location", record.location}, {"text", record.text}});
    citations.push_back(citation_json(record));
  }
  // "pdf" names the file that was really written, not the one asked for, so it is null after a
  // failed export, and the link count is then not attempted.
  return {{"input", input},
          {"output", paths.document},
          {"mode", mode_name(outcome.mode)},
          {"links", links},
          {"unmatched", unmatched},
          {"pdf", or_null(outcome.pdf_output)},
          {"pdf_links", outcome.pdf_output ? pdf_link_count(*outcome.pdf_output) : json(nullptr)},
          {"pdf_error", outcome.pdf_status.ok() ? json(nullptr) : json(outcome.pdf_status.message())},
          {"warnings", with_filing_warnings(outcome.warnings, filing)},
          {"citations", citations},
          {"filing_pdf", filing}};
}

}  // namespace parvello::cli
