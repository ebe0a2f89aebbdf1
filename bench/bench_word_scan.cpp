// The Word scan on a 500-page brief: 5,000 paragraphs, 5,000 exhibit
// citations (4,500 in the body, 500 in footnotes), 500 footnotes, against a
// folder of 2,000 exhibit files, compared in the same run with the floor of
// opening and saving the same document unchanged.
//
// Each phase runs in its own child process, so that its peak memory
// (ru_maxrss of that child) is its own:
//   floor         Documents.Open + SaveAs2, nothing changed
//   scan + save   Documents.Open of a working document, the scan (which saves
//                 it once), the output written as the save does it (SaveAs2,
//                 then the hyperlink base emptied and saved again)
//   desktop run   the whole run: working copy made, scan, output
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
#include "core/trace.h"
#include "ui/scripted_prompts.h"
#include "word/automation.h"
#include "word/word_linker.h"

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
  // time stamps settle as they would have (see core/folder_listing.cpp).
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  std::printf("bench_word_scan: %d paragraphs, %d footnotes, %d citations, %d exhibit files, %.0f KB brief\n",
              kParagraphs, kFootnotes, parvello::bench::citation_count(kShape), kExhibits,
              fs::file_size(brief) / 1024.0);
  std::fflush(stdout);

  const std::string out = (work / "Out.docx").string();

  Measure floor = repeated([&] {
    auto app = parvello::word::create_application("Word.Application");
    auto document = app->documents().open(brief, false);
    document->save_as2(out);
    return 0;
  });

  parvello::LinkSettings settings;
  settings.exhibit_folder = exhibits;
  settings.page_automation = true;
  settings.exemplary_citation = "Ex. 5 at p. 12";
  settings.exemplary_page_number = 12;

  Measure scan = repeated([&] {
    parvello::ScriptedPrompts prompts;
    parvello::WordAutoLinkerCOM linker(prompts);
    // The scan saves into the working copy that opening makes, not the brief.
    if (!linker.open_document(brief).ok()) throw std::runtime_error("the brief could not be opened");
    linker.configure(settings);
    auto before = std::chrono::steady_clock::now();
    int count = linker.process_document(nullptr);
    if (!linker.write_word_output(out).ok()) throw std::runtime_error("the output could not be saved");
    std::printf("    %d links; scan + save alone %.3f s\n", count,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
    return count == 0 ? 3 : 0;
  });

  Measure desktop = in_child([&] {
    parvello::ScriptedPrompts prompts;
    parvello::WordAutoLinkerCOM linker(prompts);
    prompts.open_file_answers.push_back(brief);
    if (!linker.select_word_document()) throw std::runtime_error("the brief could not be opened");
    linker.configure(settings);
    int count = linker.process_document(nullptr);
    if (!linker.write_word_output(out).ok()) throw std::runtime_error("the output could not be saved");
    linker.cleanup();
    std::printf("    desktop run: %d links\n", count);
    return 0;
  });

  Measure pdf = in_child([&] {
    auto app = parvello::word::create_application("Word.Application");
    auto document = app->documents().open(out, false);
    document->export_as_fixed_format((work / "Out.pdf").string(), 17);
    return 0;
  });

  std::printf("  median of %d runs, each phase in its own process:\n", kRepetitions);
  report("floor", floor);
  report("scan + save", scan);
  report("desktop run", desktop);
  report("PDF export", pdf);
  std::printf("  (the PDF export's peak is LibreOffice's)\n");
  double ratio = scan.seconds / floor.seconds;
  std::printf("  ratio scan + save / floor: %.2fx (goal: at most 2x)%s\n", ratio, ratio <= 2.0 ? "" : "   MISSED");
  std::printf("  peak memory goal: under 150 MB%s\n",
              std::max({floor.peak_kb, scan.peak_kb, desktop.peak_kb}) < 150 * 1024 ? "" : "   MISSED");

  std::error_code ec;
  fs::remove_all(work, ec);
  return floor.status == 0 && scan.status == 0 && desktop.status == 0 ? 0 : 1;
}
