// A Word run with its PDF against its two parts measured on their own, on a
// 30-page and a 500-page brief citing a folder of 2,000 exhibit PDFs:
//   scan alone      parvello-cli word … --no-pdf (open, scan, save)
//   conversion      LibreOffice's own conversion of the linked document:
//                   soffice --headless --convert-to pdf, with a fresh
//                   profile as every export of ours has
//   run with PDF    parvello-cli word … --pdf (the same, and the PDF
//                   exported, its links checked and made right)
// Goal: the run with PDF takes at most 10% more than scan alone plus
// conversion. Each runs in its own process.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_brief.h"
#include "bench/bench_support.h"
#include "bench/blank_exhibits.h"

namespace fs = std::filesystem;
using parvello::bench::BriefShape;
using parvello::bench::in_child;
using parvello::bench::Measure;
using parvello::bench::program;

namespace {

constexpr int kExhibits = 2000;
constexpr int kExhibitPages = 50;
constexpr double kGoalRatio = 1.10;

struct Brief {
  const char* name;
  BriefShape shape;
  int repetitions;
};

const Brief kBriefs[] = {
    {"30-page", {300, 30, kExhibits}, 6},
    {"500-page", {5000, 500, kExhibits}, 3},
};

std::vector<std::string> word_run(const fs::path& work, const fs::path& brief, const std::string& output) {
  return {PARVELLO_CLI,   "word",   brief.string(), "--folder", (work / "Exhibits").string(),
          "--page-example", "Ex. 5 at p. 12", "--page", "12", "--output", (work / output).string(), "--force"};
}

void report(const char* what, const Measure& m) {
  std::printf("    %-14s %8.3f s (cpu %7.3f s)   peak %6.1f MB%s\n", what, m.seconds, m.cpu_seconds,
              m.peak_kb / 1024.0, m.status == 0 ? "" : "   (FAILED)");
}

// Measures one brief; true when the goal is met.
bool measure(const fs::path& work, const Brief& brief) {
  const fs::path docx = work / (std::string(brief.name) + ".docx");
  parvello::bench::write_brief(docx.string(), brief.shape);
  std::printf("  %s brief: %d citations, %.0f KB\n", brief.name, parvello::bench::citation_count(brief.shape),
              fs::file_size(docx) / 1024.0);
  std::fflush(stdout);

  std::vector<std::string> scan = word_run(work, docx, "Linked.docx");
  scan.push_back("--no-pdf");
  std::vector<std::string> run = word_run(work, docx, "Run.docx");
  run.insert(run.end(), {"--pdf", (work / "Run.pdf").string()});

  // The phases in turns, each repetition starting with another one, so that
  // neither the machine's load nor what one phase leaves behind (a cache
  // warmed, a process still ending) falls on one of them only.
  const fs::path profile = work / "profile";
  const std::vector<std::function<int()>> phases = {
      program(scan, (work / "scan.log").string()),
      program({"soffice", "--headless", "--norestore", "--nologo", "--nolockcheck",
               "-env:UserInstallation=file://" + profile.string(), "--convert-to", "pdf", "--outdir",
               (work / "converted").string(), (work / "Linked.docx").string()},
              (work / "soffice.log").string()),
      program(run, (work / "run.log").string()),
  };
  // The conversion needs the linked document of the scan.
  if (in_child(phases[0]).status != 0) {
    std::printf("    the scan failed; see %s\n", (work / "scan.log").c_str());
    return false;
  }
  std::vector<std::vector<Measure>> measures(phases.size());
  for (int i = 0; i < brief.repetitions; ++i) {
    for (std::size_t k = 0; k < phases.size(); ++k) {
      const std::size_t phase = (i + k) % phases.size();
      if (phase == 1) fs::remove_all(profile);  // a fresh profile, as every export of ours has
      measures[phase].push_back(in_child(phases[phase]));
    }
  }
  const Measure scan_alone = parvello::bench::median(measures[0]);
  const Measure conversion = parvello::bench::median(measures[1]);
  const Measure with_pdf = parvello::bench::median(measures[2]);
  report("scan alone", scan_alone);
  report("conversion", conversion);
  report("run with PDF", with_pdf);
  const double ratio = with_pdf.seconds / (scan_alone.seconds + conversion.seconds);
  const double cpu_ratio = with_pdf.cpu_seconds / (scan_alone.cpu_seconds + conversion.cpu_seconds);
  const bool ok = scan_alone.status == 0 && conversion.status == 0 && with_pdf.status == 0;
  std::printf("    ratio run with PDF / (scan alone + conversion): %.3fx, in cpu time %.3fx (goal: at most %.2fx)%s\n",
              ratio, cpu_ratio, kGoalRatio, ok && ratio <= kGoalRatio ? "" : "   MISSED");
  return ok && ratio <= kGoalRatio;
}

}  // namespace

int main() {
  const fs::path work = fs::temp_directory_path() / ("parvello-bench-word-pdf-" + std::to_string(::getpid()));
  fs::create_directories(work / "Exhibits");
  fs::create_directories(work / "converted");
  parvello::bench::write_blank_exhibits(work / "Exhibits", kExhibits, kExhibitPages);
  // An exhibit folder is not written to while a brief is linked; let its
  // time stamps settle as they would have (see core/folder_listing.cpp).
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  std::printf("bench_word_pdf: %d exhibit PDFs of %d pages; the median of several runs, each in its own process\n",
              kExhibits, kExhibitPages);
  bool ok = true;
  for (const Brief& brief : kBriefs) ok = measure(work, brief) && ok;
  fs::remove_all(work);
  return ok ? 0 : 1;
}
