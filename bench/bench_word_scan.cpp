// The Word scan on a 500-page brief: 5,000 paragraphs, 5,000 exhibit
// citations (4,500 in the body, 500 in footnotes), 500 footnotes, against a
// folder of 2,000 exhibit files, compared in the same run with the floor of
// opening and saving the same document unchanged.
//
// Each phase runs in its own child process, so that its peak memory
// (ru_maxrss of that child) is its own:
//   floor         the document opened and saved as another file, unchanged
//   exhibits only the brief opened through the Word adapter (its working
//                 copy made), the settings checked, the scan with the
//                 exhibit style alone, the output written once
//   scan + save   the same with every style in force ("Id.", short names)
//   desktop run   the whole run (link/run.h): working copy, scan, output
//   PDF export    the linked output exported through LibreOffice, for the record
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_brief.h"
#include "bench/bench_support.h"
#include "core/page_counts.h"
#include "core/trace.h"
#include "link/run.h"
#include "link/scan.h"
#include "link/style_registry.h"
#include "office/docx/docx_document.h"
#include "office/files/system_env.h"
#include "office/pdf/pdf_link_list.h"
#include "word/docx_linkable.h"

namespace fs = std::filesystem;
using parvello::bench::in_child;
using parvello::bench::Measure;

namespace {

constexpr int kParagraphs = 5000;
constexpr int kFootnotes = 500;
constexpr int kExhibits = 2000;
constexpr int kRepetitions = 3;
const parvello::bench::BriefShape kShape{kParagraphs, kFootnotes, kExhibits};

// The median of several runs of `work`, each in its own process.
Measure repeated(const std::function<int()>& work) {
  std::vector<Measure> runs;
  for (int i = 0; i < kRepetitions; ++i) runs.push_back(in_child(work));
  return parvello::bench::median(runs);
}

// The outputs of the desktop run, known beforehand.
class GivenOutputs : public parvello::OutputChooser {
 public:
  explicit GivenOutputs(parvello::OutputPaths paths) : paths_(std::move(paths)) {}
  parvello::Result<parvello::OutputPaths> choose(const parvello::RunOutcome&) override { return paths_; }

 private:
  parvello::OutputPaths paths_;
};

std::unique_ptr<parvello::DocxLinkable> opened(const std::string& brief) {
  auto document = parvello::DocxLinkable::open(parvello::office::system_env(), brief, parvello::LinkMode::exhibit);
  if (!document.ok()) throw std::runtime_error("the brief could not be opened: " + document.status().message());
  return std::move(document).value();
}

void report(const char* what, const Measure& m) {
  std::printf("  %-14s %8.3f s   peak %6.1f MB%s\n", what, m.seconds, m.peak_kb / 1024.0,
              m.status == 0 ? "" : "   (FAILED)");
}

}  // namespace

int main() {
  parvello::set_trace_enabled(false);
  fs::path work = fs::temp_directory_path() / ("parvello-bench-word-" + std::to_string(::getpid()));
  fs::create_directories(work / "Exhibits");
  const std::string brief = (work / "Brief.docx").string();
  const std::string exhibits = (work / "Exhibits").string();
  parvello::bench::write_brief(brief, kShape);
  for (int n = 1; n <= kExhibits; ++n) {
    std::ofstream(work / "Exhibits" / parvello::bench::exhibit_file_name(n)) << "";
  }
  // An exhibit folder is not written to while a brief is linked; let its
  // time stamps settle as they would have (see office/files/folder_listings.h).
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  std::printf("bench_word_scan: %d paragraphs, %d footnotes, %d citations, %d exhibit files, %.0f KB brief\n",
              kParagraphs, kFootnotes, parvello::bench::citation_count(kShape), kExhibits,
              fs::file_size(brief) / 1024.0);
  std::fflush(stdout);

  const std::string out = (work / "Out.docx").string();

  parvello::Env& env = parvello::office::system_env();
  Measure floor = repeated([&] {
    auto document = parvello::office::DocxDocument::open(env, brief, false);
    document->save_as(out, parvello::Replace::yes);
    return 0;
  });

  parvello::LinkOptions options;
  options.exhibit_folder = exhibits;
  options.page_links = true;
  options.page_example = "Ex. 5 at p. 12";
  options.page_number = "12";
  auto checked = [&] {
    parvello::Result<parvello::LinkSettings> settings = parvello::LinkSettings::check(options);
    if (!settings.ok()) throw std::runtime_error(settings.status().message());
    return std::move(settings).value();
  };

  // The scan and save with every style the settings turn on ("Id." and
  // short names with the exhibits), or with the exhibit style alone.
  auto scan_with = [&](bool exhibits_only) {
    return in_child([&] {
      // The scan works on the working copy that opening makes, not the brief.
      std::unique_ptr<parvello::DocxLinkable> document = opened(brief);
      const parvello::LinkSettings settings = checked();
      auto before = std::chrono::steady_clock::now();
      parvello::PageCounts page_counts;
      page_counts.set_counter(parvello::office::pdf_page_count);
      auto styles = parvello::styles_in_force({settings, document->kind(), env, page_counts});
      if (!styles.ok()) throw std::runtime_error(styles.status().message());
      if (exhibits_only) styles->resize(1);  // the exhibit style comes first
      parvello::RunOutcome outcome;
      parvello::NoProgress quiet;
      parvello::Result<int> count = parvello::scan_document(*document, *styles, settings, quiet, outcome);
      if (!count.ok()) throw std::runtime_error(count.status().message());
      if (!document->save_as(out, parvello::Replace::yes).ok()) throw std::runtime_error("the output could not be saved");
      std::printf("    %s: %d links; scan + save alone %.3f s\n", exhibits_only ? "exhibits only" : "all styles", *count,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
      return *count == 0 ? 3 : 0;
    });
  };
  // Taken in turns, so that neither gains from the other's warm caches.
  std::vector<Measure> exhibits_runs, all_runs;
  for (int i = 0; i < kRepetitions; ++i) {
    exhibits_runs.push_back(scan_with(true));
    all_runs.push_back(scan_with(false));
  }
  Measure exhibits_scan = parvello::bench::median(exhibits_runs);
  Measure scan = parvello::bench::median(all_runs);

  Measure desktop = in_child([&] {
    std::unique_ptr<parvello::DocxLinkable> document = opened(brief);
    const parvello::LinkSettings settings = checked();
    parvello::OutputPaths paths;
    paths.document = out;
    paths.replace = parvello::Replace::yes;
    GivenOutputs outputs(paths);
    parvello::NoProgress quiet;
    const parvello::RunResult result = parvello::run_linking({settings, *document, outputs, env, quiet, {}});
    if (!result.outcome.ok()) throw std::runtime_error(result.outcome.status.message());
    std::printf("    desktop run: %d links\n", result.outcome.links());
    return 0;
  });

  Measure pdf = in_child([&] {
    auto document = parvello::office::DocxDocument::open(env, out, false);
    document->export_pdf((work / "Out.pdf").string());
    return 0;
  });

  std::printf("  median of %d runs, each phase in its own process:\n", kRepetitions);
  report("floor", floor);
  report("exhibits only", exhibits_scan);
  report("scan + save", scan);
  report("desktop run", desktop);
  report("PDF export", pdf);
  std::printf("  (the PDF export's peak is LibreOffice's)\n");
  double ratio = scan.seconds / floor.seconds;
  std::printf("  ratio scan + save / floor: %.2fx (goal: at most 2x)%s\n", ratio, ratio <= 2.0 ? "" : "   MISSED");
  double styles_ratio = scan.seconds / exhibits_scan.seconds;
  std::printf("  ratio all styles / exhibits only: %.2fx (goal: at most 1.3x)%s\n", styles_ratio,
              styles_ratio <= 1.3 ? "" : "   MISSED");
  std::printf("  peak memory goal: under 150 MB%s\n",
              std::max({floor.peak_kb, scan.peak_kb, desktop.peak_kb}) < 150 * 1024 ? "" : "   MISSED");

  std::error_code ec;
  fs::remove_all(work, ec);
  return floor.status == 0 && exhibits_scan.status == 0 && scan.status == 0 && desktop.status == 0 ? 0 : 1;
}
