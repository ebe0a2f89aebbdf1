// Twenty 30-page briefs linked with their PDFs, side by side in one run:
//   one command     parvello-cli word B1.docx … B20.docx: one process, one
//                   warm converter, so LibreOffice starts once
//   separate runs   parvello-cli word Bn.docx twenty times, one after the
//                   other, each starting its own LibreOffice
// Goal: the one command takes at most 0.25x the separate runs. Each phase
// runs in its own process; the phases take turns, each round starting with
// another, and the medians are compared.
#include <unistd.h>

#include <algorithm>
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
using parvello::bench::in_child;
using parvello::bench::Measure;
using parvello::bench::program;

namespace {

constexpr int kBriefs = 20;
constexpr parvello::bench::BriefShape kShape{300, 30, 200};  // 30 pages
constexpr int kExhibitPages = 50;                            // past every page the briefs cite
constexpr int kRounds = 2;                                   // each round is minutes of LibreOffice
constexpr double kGoalRatio = 0.25;

// `parvello-cli word` on `briefs`, with their PDFs, into `output_dir`.
std::vector<std::string> word_command(const fs::path& work, const std::vector<std::string>& briefs,
                                      const fs::path& output_dir) {
  std::vector<std::string> args = {PARVELLO_CLI, "word"};
  args.insert(args.end(), briefs.begin(), briefs.end());
  args.insert(args.end(), {"--folder", (work / "Exhibits").string(), "--page-example", "Ex. 5 at p. 12", "--page",
                           "12", "--output-dir", output_dir.string(), "--force"});
  return args;
}

// Every brief's run, one after the other; the worst status.
std::function<int()> separate_runs(const fs::path& work, const std::vector<std::string>& briefs) {
  return [work, briefs] {
    int worst = 0;
    for (std::size_t i = 0; i < briefs.size(); ++i) {
      const std::string log = (work / ("separate-" + std::to_string(i + 1) + ".log")).string();
      worst = std::max(worst, in_child(program(word_command(work, {briefs[i]}, work / "separate"), log)).status);
    }
    return worst;
  };
}

void report(const char* what, const Measure& m) {
  std::printf("  %-14s %8.3f s (cpu %7.3f s)   peak %6.1f MB%s\n", what, m.seconds, m.cpu_seconds,
              m.peak_kb / 1024.0, m.status == 0 ? "" : "   (FAILED)");
}

}  // namespace

int main() {
  const fs::path work = fs::temp_directory_path() / ("parvello-bench-word-batch-" + std::to_string(::getpid()));
  fs::create_directories(work / "Exhibits");
  parvello::bench::write_blank_exhibits(work / "Exhibits", kShape.exhibits, kExhibitPages);
  std::vector<std::string> briefs;
  for (int n = 1; n <= kBriefs; ++n) {
    briefs.push_back((work / ("Brief " + std::to_string(n) + ".docx")).string());
    parvello::bench::write_brief(briefs.back(), kShape);
  }
  // An exhibit folder is not written to while a brief is linked; let its
  // time stamps settle as they would have (see core/folder_listing.cpp).
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  std::printf("bench_word_batch: %d briefs of %d pages (%d citations each) with their PDFs; "
              "the median of %d rounds\n",
              kBriefs, kShape.paragraphs / 10, parvello::bench::citation_count(kShape), kRounds);

  const std::vector<std::function<int()>> phases = {
      program(word_command(work, briefs, work / "batch"), (work / "batch.log").string()),
      separate_runs(work, briefs),
  };
  std::vector<std::vector<Measure>> measures(phases.size());
  for (int i = 0; i < kRounds; ++i) {
    for (std::size_t k = 0; k < phases.size(); ++k) {
      const std::size_t phase = (i + k) % phases.size();
      measures[phase].push_back(in_child(phases[phase]));
    }
  }
  const Measure batch = parvello::bench::median(measures[0]);
  const Measure separate = parvello::bench::median(measures[1]);
  report("one command", batch);
  report("separate runs", separate);
  const double ratio = batch.seconds / separate.seconds;
  const bool ok = batch.status == 0 && separate.status == 0 && ratio <= kGoalRatio;
  std::printf("  ratio one command / separate runs: %.3fx, %.2f s a brief against %.2f s (goal: at most %.2fx)%s\n",
              ratio, batch.seconds / kBriefs, separate.seconds / kBriefs, kGoalRatio, ok ? "" : "   MISSED");
  if (batch.status != 0 || separate.status != 0) {
    std::printf("  a run failed; see the logs in %s\n", work.c_str());
  } else {
    fs::remove_all(work);
  }
  return ok ? 0 : 1;
}
