// The record index of a 5,000-page record with a text layer (ten files of
// 500 pages, each page forty lines of text and its stamp "ROA.N"), against
// the floor of extracting the same files' text with pdftotext in the same
// run. The index reads each page's label and text and finds its stamp.
// Goals: a first build at most 1.5x the time of pdftotext over the same
// files; a second build on the unchanged record, which reads its index from
// the cache, under 0.1 s.
//
// Each phase runs in its own child process, taken in turns so that a change
// in the machine's load falls on both.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <vector>

#include "office/files/system_env.h"
#include "bench/bench_support.h"
#include "record/record_index.h"
#include "record/styles_file.h"

namespace fs = std::filesystem;
using parvello::bench::in_child;
using parvello::bench::Measure;
using parvello::bench::median;

namespace {

constexpr int kFiles = 10;
constexpr int kPagesPerFile = 500;
constexpr int kLinesPerPage = 40;
constexpr int kRepetitions = 3;
constexpr double kGoalRatio = 1.5;
constexpr double kGoalCachedSeconds = 0.1;
constexpr long long kProbePage = 4321;

std::string file_name(int file) {
  const int first = file * kPagesPerFile + 1;
  return "ROA." + std::to_string(first) + "-" + std::to_string(first + kPagesPerFile - 1) + ".pdf";
}

void write_record_file(const fs::path& path, int first) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  for (int n = 0; n < kPagesPerFile; ++n) {
    std::string content = "BT /F1 11 Tf 72 720 Td 14 TL\n";
    for (int line = 0; line < kLinesPerPage; ++line) {
      content += "(The district court found that the appellant waived the argument, line " + std::to_string(line) +
                 ".) '\n";
    }
    content += "ET\nBT /F1 10 Tf 450 30 Td (ROA." + std::to_string(first + n) + ") Tj ET\n";
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
    page.replaceKey("/Resources", QPDFObjectHandle::parse("<< /Font << >> >>"));
    page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    pdf.addPage(pdf.makeIndirectObject(page), false);
  }
  const std::string filename = path.string();  // QPDFWriter keeps the pointer
  QPDFWriter writer(pdf, filename.c_str());
  writer.setStreamDataMode(qpdf_s_compress);
  writer.write();
}

// pdftotext over every file, one after the other, as its own processes.
int extract_all(const fs::path& record, const fs::path& out) {
  for (int file = 0; file < kFiles; ++file) {
    const std::vector<std::string> args = {"pdftotext", "-q", (record / file_name(file)).string(), out.string()};
    const pid_t pid = fork();
    if (pid == 0) parvello::bench::program(args)();
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  return 0;
}

// Builds the index and checks it: the probe page links, and `read` files
// were read rather than taken from the cache.
int build_index(const fs::path& record, const fs::path& cache, int read) {
  using namespace parvello;
  using namespace parvello::record;
  Result<StyleSet> styles = load_styles(std::nullopt);
  if (!styles.ok()) return 1;
  Result<std::vector<RecordStyle>> roa = styles->select({"ROA"});
  Result<RecordIndex> index = RecordIndex::build(parvello::office::system_env(), record.string(), *roa, cache.string());
  if (!index.ok()) {
    std::fprintf(stderr, "  %s\n", index.status().message().c_str());
    return 1;
  }
  RecordCitation probe;
  probe.style = "ROA";
  probe.page = kProbePage;
  const RecordLookup lookup = index->locate(probe);
  const bool right = lookup.outcome == RecordOutcome::linked && lookup.source == PageSource::stamp &&
                     lookup.page == (kProbePage - 1) % kPagesPerFile + 1;
  return right && index->files_read() == read && index->warnings().empty() ? 0 : 2;
}

void report(const char* what, const Measure& m) {
  std::printf("  %-30s %8.3f s (cpu %.3f s)   peak %6.1f MB%s\n", what, m.seconds, m.cpu_seconds, m.peak_kb / 1024.0,
              m.status == 0 ? "" : "   (FAILED)");
}

}  // namespace

int main() {
  const fs::path work = fs::temp_directory_path() / ("parvello-bench-record-" + std::to_string(::getpid()));
  const fs::path record = work / "Record";
  const fs::path cache = work / "cache";
  fs::create_directories(record);
  for (int file = 0; file < kFiles; ++file) write_record_file(record / file_name(file), file * kPagesPerFile + 1);
  std::uintmax_t bytes = 0;
  for (int file = 0; file < kFiles; ++file) bytes += fs::file_size(record / file_name(file));
  std::printf("bench_record_index: %d record pages with a text layer in %d files, %.1f MB\n", kFiles * kPagesPerFile,
              kFiles, bytes / 1e6);
  std::fflush(stdout);

  std::vector<Measure> extracts, builds, cached;
  for (int i = 0; i < kRepetitions; ++i) {
    extracts.push_back(in_child([&] { return extract_all(record, work / "text.txt"); }));
    fs::remove_all(cache);
    builds.push_back(in_child([&] { return build_index(record, cache, kFiles); }));
    cached.push_back(in_child([&] { return build_index(record, cache, 0); }));
  }
  const Measure floor = median(extracts);
  const Measure build = median(builds);
  const Measure again = median(cached);

  std::printf("  median of %d runs, each in its own process:\n", kRepetitions);
  report("pdftotext, every file", floor);
  report("record index, first build", build);
  report("record index, from the cache", again);
  const double ratio = build.seconds / floor.seconds;
  std::printf("  ratio %.2fx, in cpu time %.2fx (goal: at most %.1fx); from the cache %.3f s (goal: under %.1f s)\n",
              ratio, build.cpu_seconds / floor.cpu_seconds, kGoalRatio, again.seconds, kGoalCachedSeconds);
  fs::remove_all(work);
  const bool ok = floor.status == 0 && build.status == 0 && again.status == 0 && ratio <= kGoalRatio &&
                  again.seconds < kGoalCachedSeconds;
  return ok ? 0 : 1;
}
