// Fuzzes the PDF link census and rewrite: census the links of a PDF, rewrite
// its "%23page=" and "file:///" targets into relative ones, census again and
// check the file as `qpdf --check` does (through QPDF's own job interface).
//
// What must hold for any input:
//   - the census and the rewrite refuse a bad file with an OfficeError or a
//     false result; nothing else escapes;
//   - a file that is not rewritten keeps its bytes;
//   - a rewritten file opens again and passes the check whenever the
//     original passed it; it has the same links, each target the relative
//     form of the original one, and none left with "%23page=" when the
//     rewrite reports success;
//   - no backup or temporary file is left beside the PDF.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFJob.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/link_paths.h"
#include "fuzz/fuzz_support.h"
#include "office/files/office_error.h"
#include "office/files/system_env.h"
#include "office/pdf/pdf_links.h"

namespace {

using parvello::fuzz::require;
using parvello::office::OfficeError;

// The link targets as stored (the census gives them as UTF-8 text), in the
// census's order: page /Annots -> /A -> /URI.
std::vector<std::string> stored_targets(const std::string& path) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processFile(path.c_str());
  std::vector<std::string> targets;
  for (QPDFObjectHandle page : pdf.getAllPages()) {
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) continue;
    for (QPDFObjectHandle annotation : annots.aitems()) {
      if (!annotation.isDictionary()) continue;
      QPDFObjectHandle action = annotation.getKey("/A");
      if (!action.isDictionary()) continue;
      QPDFObjectHandle uri = action.getKey("/URI");
      if (uri.isString()) targets.push_back(uri.getStringValue());
    }
  }
  return targets;
}

// What `qpdf --check` says: true for a file without errors or warnings.
bool passes_check(const std::string& path) {
  QPDFJob job;
  std::shared_ptr<QPDFLogger> logger = QPDFLogger::create();
  logger->setInfo(logger->discard());
  logger->setWarn(logger->discard());
  logger->setError(logger->discard());
  job.setLogger(logger);
  try {
    job.config()->inputFile(path)->check()->checkConfiguration();
    job.run();
  } catch (const std::exception&) {
    return false;
  }
  return job.getExitCode() == 0;
}

struct Census {
  std::vector<std::string> targets;
};

std::optional<Census> take_census(const std::string& path) {
  try {
    parvello::office::LinkCensus census = parvello::office::census_pdf_links(path);
    require(census.link_count == static_cast<int>(census.uris.size()),
            "the census counts other links than it lists");
    return Census{stored_targets(path)};
  } catch (const OfficeError&) {
    return std::nullopt;
  }
}

void require_nothing_left_beside(const std::string& pdf) {
  const std::filesystem::path folder = std::filesystem::path(pdf).parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    require(entry.path() == pdf, "a backup or temporary file was left beside the PDF");
  }
}

void check_rewrite(const std::string& pdf, const std::optional<Census>& before, bool original_passes,
                   bool reported_fixed, const parvello::PathStyle& style) {
  const std::string folder = std::filesystem::path(pdf).parent_path().string();
  require(!original_passes || passes_check(pdf), "the rewritten PDF fails the check");
  std::optional<Census> after = take_census(pdf);
  if (!before) return;
  require(after.has_value(), "the rewritten PDF fails the census");
  require(after->targets.size() == before->targets.size(), "the rewrite changed the number of links");
  for (std::size_t i = 0; i < after->targets.size(); ++i) {
    require(after->targets[i] == parvello::office::relative_link_text(before->targets[i], folder, style),
            "a rewritten target is not the relative form of the original");
    require(!reported_fixed || after->targets[i].find("%23page=") == std::string::npos,
            "the rewrite reports success but a target still holds %23page=");
  }
}

void run(const std::string& pdf, std::string_view original) {
  const std::string folder = std::filesystem::path(pdf).parent_path().string();
  const parvello::PathStyle style{parvello::PathFlavour::posix, folder};
  const std::optional<Census> before = take_census(pdf);
  const bool original_passes = passes_check(pdf);

  const bool fixed = parvello::office::fix_word_pdf_encoding(parvello::office::system_env(), pdf, style);
  require_nothing_left_beside(pdf);
  auto written = parvello::fuzz::read_bytes(pdf);
  require(written.has_value(), "the PDF is gone after the rewrite");
  if (*written == original) return;
  check_rewrite(pdf, before, original_passes, fixed, style);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string pdf = parvello::fuzz::scratch_file("input.pdf");
  parvello::fuzz::write_bytes(pdf, data, size);
  try {
    run(pdf, std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception& e) {
    parvello::fuzz::invariant_broken(std::string("an exception escaped: ") + e.what());
  }
  return 0;
}
