/*
 * Links the documents of a command one after another and folds their endings into one exit code
 * and one report. run_linking_command first checks what concerns the whole command, so a bad
 * option or folder stops it before any document is opened. From there Batch turns each document's
 * exception into a DocumentResult and goes on, remembering the outputs it has planned so that two
 * documents cannot claim the same file. The results keep the order of the inputs, and the report
 * is written after the last one.
 */
#include "cli/linking_batch.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "office/files/output_plan.h"
#include "office/files/system_env.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello::cli {

namespace {

// How one document ended.
struct DocumentResult {
  std::string input;
  int exit_code = 0;
  std::string error;  // the error line when it failed
  json report;        // its report, null when the run did not get to one
};

// The options that name one file cannot serve several documents.
void check_batch_options(const LinkingOptions& options) {
  if (options.inputs.size() < 2) return;
  if (!options.output.empty()) {
    throw UsageError("--output names one file; with several documents use --output-dir");
  }
  if (!options.pdf.empty()) {
    throw UsageError("--pdf names one file; with several documents each PDF is written beside its document");
  }
  if (!options.filing.path.empty()) {
    throw UsageError("--filing-pdf names one file; it cannot be used with several documents");
  }
}

// Refuses outputs that are another document of the command or an output of
// a document linked before.
void check_not_taken(const OutputPaths& paths, const std::vector<std::string>& inputs, const std::string& input,
                     const std::vector<std::string>& written) {
  for (const std::string& path : paths.all()) {
    for (const std::string& other : inputs) {
      // The document itself is skipped by comparing strings, which works because Batch passes the
      // same absolute strings in `inputs` and `input`.
      if (other != input && office::same_file(path, other)) {
        throw std::runtime_error("Refusing to overwrite another document of the command: " + other);
      }
    }
    for (const std::string& earlier : written) {
      if (office::same_file(path, earlier)) {
        throw std::runtime_error(earlier + " is an output of another document of the command");
      }
    }
  }
}

class Batch {
 public:
  // Keeps references to the options and settings, so both must outlive the batch. The inputs are
  // made absolute once, here, for all later comparisons and messages.
  Batch(const LinkingOptions& options, LinkerKind kind, std::optional<long> column, const LinkSettings& settings)
      : options_(options), kind_(kind), column_(column), settings_(settings) {
    for (const std::string& input : options.inputs) inputs_.push_back(absolute(input));
  }

  // Each failure is reported as its document ends, and the next one goes on.
  std::vector<DocumentResult> link_all() {
    std::vector<DocumentResult> results;
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
      results.push_back(link_one(inputs_[i], {i + 1, inputs_.size()}));
      const DocumentResult& result = results.back();
      if (result.error.empty()) continue;
      // With a single document the error stands alone, as there is no other it could belong to.
      std::cerr << (inputs_.size() > 1 ? "Could not link " + result.input + ": " : "") << result.error << std::endl;
    }
    return results;
  }

 private:
  DocumentResult link_one(const std::string& input, DocumentTurn turn) {
    DocumentResult result{input, 0, "", nullptr};
    try {
      Env& env = office::system_env();
      check_input(input, env);
      const OutputPaths paths = planned_outputs(options_, kind_, settings_.mode(), input);
      // Comes after planning, which yields the paths, and before linking, which writes them. With
      // --force an existing file is no obstacle to planned_outputs, so this is what keeps a second
      // document with the same default name in --output-dir from replacing the first one's output.
      check_not_taken(paths, inputs_, input, written_);
      // Noted before linking, so a document that then fails still holds its names against later
      // ones.
      written_.push_back(paths.document);
      if (paths.pdf) written_.push_back(*paths.pdf);
      // The report is filled through a reference and not returned, so it survives a throw: when
      // the PDF could not be written, the entry has both a report and an error.
      result.exit_code = link_document(options_, kind_, column_, settings_, input, paths, turn, result.report);
    } catch (const UsageError& e) {
      result.exit_code = 2;
      result.error = e.what();
    } catch (const std::exception& e) {
      result.exit_code = 1;
      result.error = e.what();
    }
    return result;
  }

  const LinkingOptions& options_;
  LinkerKind kind_;
  std::optional<long> column_;
  const LinkSettings& settings_;
  std::vector<std::string> inputs_;   // absolute
  std::vector<std::string> written_;  // the outputs of the documents so far
};

// One document's report as before; several, one entry each.
json command_report(const std::vector<DocumentResult>& results) {
  // May be null when the single document failed early; run_linking_command then writes no report
  // file.
  if (results.size() == 1) return results.front().report;
  json documents = json::array();
  for (const DocumentResult& result : results) {
    // A document that failed before its report was filled still gets an entry, made of its input
    // and its error.
    json entry = result.report.is_null() ? json{{"input", result.input}} : result.report;
    entry["error"] = result.error.empty() ? json(nullptr) : json(result.error);
    documents.push_back(std::move(entry));
  }
  return {{"documents", documents}};
}

void write_report(const std::string& path, const json& report, Replace replace) {
  Env& env = office::system_env();
  throw_if_failed(env.create_folders(fs::path(path).parent_path().string()));
  // The replace handler puts a substitute character where text is not valid UTF-8; by default dump
  // would throw and the report would be lost.
  throw_if_failed(env.write_file(path, report.dump(2, ' ', false, json::error_handler_t::replace) + "\n", replace));
}

}  // namespace

int run_linking_command(const LinkingOptions& options, LinkerKind kind, std::optional<long> column) {
  check_batch_options(options);
  check_filing_tools(options.filing);
  const LinkSettings settings = checked_settings(options, office::system_env());
  const std::vector<DocumentResult> results = Batch(options, kind, column, settings).link_all();

  int worst = 0;
  std::size_t linked = 0;
  for (const DocumentResult& result : results) {
    // The highest code wins, whatever the order: 0, 2, 1 gives 2.
    worst = std::max(worst, result.exit_code);
    // Counts by error and not by exit code, because link_document can return the code of the
    // filing step without an error.
    if (result.error.empty()) ++linked;
  }
  const json report = command_report(results);
  if (!options.report.empty() && !report.is_null()) {
    write_report(absolute(options.report), report, options.force ? Replace::yes : Replace::no);
  }
  if (results.size() > 1) std::cout << linked << " of " << results.size() << " documents linked" << std::endl;
  return worst;
}

}  // namespace parvello::cli
