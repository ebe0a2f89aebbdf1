// The warm converter against today's one-shot route, side by side in one
// run, on the PDF export of a 30-page brief with 270 relative links (half
// of them to a page), as the Office layer makes it (DocxDocument::export_pdf):
//   one-shot        the export in a fresh process whose warm route is
//                   unavailable: LibreOffice started for it, with a fresh
//                   profile (soffice --convert-to), as before the warm
//                   converter
//   warm, first     the first export of a fresh process: it starts the
//                   warm converter (LibreOffice with a fresh profile)
//   warm, second    a second export in the same process, the converter warm
// Goals: the second export takes at most 0.2x the one-shot; the first is no
// slower than the one-shot (at most 1.0x). Also reported: the peak memory of
// the warm converter's process tree (the helper, oosplash and soffice.bin:
// the sum of their peak resident sizes).
//
// And the first run as a user has it, the whole `parvello-cli word ... --pdf`
// (reading, linking and saving the brief, then the export), one-shot
// against the warm converter, which the run starts as it begins: goal at
// most 1.0x.
//
// Each process is a child of the bench; the phases take turns, each round
// starting with another, and the medians are compared.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_brief.h"
#include "bench/bench_support.h"
#include "core/trace.h"
#include "office/docx/docx_document.h"
#include "office/files/system_env.h"

namespace fs = std::filesystem;
using parvello::bench::in_child;
using parvello::bench::Measure;

namespace {

constexpr int kParagraphs = 300;  // ten to a page
constexpr int kExhibits = 50;
constexpr int kRounds = 5;
constexpr double kSecondGoal = 0.2;
constexpr double kFirstGoal = 1.0;

// A brief whose every paragraph but the headings ends with a link in the
// Hyperlink style (as the Word linker writes it), every other one to a page.
void write_linked_brief(const std::string& path) {
  using namespace parvello::bench::brief_xml;
  std::string body;
  std::string rels;
  for (int p = 0; p < kParagraphs; ++p) {
    if (p % 10 == 0) {
      body += "<w:p>" + run("Argument " + std::to_string(p / 10 + 1), "<w:rPr><w:b/></w:rPr>") + "</w:p>";
      continue;
    }
    const int exhibit = p % kExhibits + 1;
    const std::string id = "rIdL" + std::to_string(p);
    std::string target = "Exhibits/Ex.%20" + std::to_string(exhibit) + ".pdf";
    if (p % 2 == 0) target += "#page=" + std::to_string(p % 40 + 1);
    rels += "<Relationship Id=\"" + id + "\" Type=\"" + kR + "/hyperlink\" Target=\"" + target +
            "\" TargetMode=\"External\"/>";
    body += "<w:p>" + run(kProse) + "<w:hyperlink r:id=\"" + id + "\">" +
            run("Ex. " + std::to_string(exhibit), "<w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr>") +
            "</w:hyperlink>" + run(".") + "</w:p>";
  }
  const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  parvello::bench::write_package(
      path,
      {{"[Content_Types].xml",
        header + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                 "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/></Types>"},
       {"_rels/.rels",
        header + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"" + kR + "/officeDocument\" Target=\"word/document.xml\"/>"
                 "</Relationships>"},
       {"word/_rels/document.xml.rels",
        header + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rIdS\" Type=\"" + kR + "/styles\" Target=\"styles.xml\"/>" + rels +
                 "</Relationships>"},
       {"word/styles.xml",
        header + "<w:styles xmlns:w=\"" + kW + "\"><w:style w:type=\"character\" w:styleId=\"Hyperlink\">"
                 "<w:name w:val=\"Hyperlink\"/><w:rPr><w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/></w:rPr>"
                 "</w:style></w:styles>"},
       {"word/document.xml",
        header + "<w:document xmlns:w=\"" + kW + "\" xmlns:r=\"" + kR + "\"><w:body>" + body +
                 "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:body></w:document>"}});
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The export of `brief` to `pdf` through the Office layer; its seconds.
double export_pdf(const fs::path& brief, const fs::path& pdf) {
  const auto start = std::chrono::steady_clock::now();
  parvello::office::DocxDocument::open(parvello::office::system_env(), brief.string(), true)->export_pdf(pdf.string());
  return seconds_since(start);
}

// A file of /proc, read with plain system calls: its process may go at any
// moment, and then it reads as empty.
std::string read_proc_file(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char chunk[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

// The sum of the peak resident sizes (kB) of the processes whose command
// line holds `marker`: the warm converter's helper, oosplash and soffice.bin.
long converter_peak_kb(const std::string& marker) {
  long total = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (read_proc_file(entry.path().string() + "/cmdline").find(marker) == std::string::npos) continue;
    std::istringstream status(read_proc_file(entry.path().string() + "/status"));
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmHWM:", 0) == 0) total += std::stol(line.substr(6));
    }
  }
  return total;
}

// Runs `phase` in a child, which writes its numbers to `results`; they are
// read back, or nothing when the child failed. The child ends as a program
// does (exit, not _exit), so that its converter ends with it as it would.
std::vector<double> numbers_of(const std::function<std::vector<double>()>& phase, const fs::path& results) {
  fs::remove(results);
  const Measure m = in_child([&]() -> int {
    {
      std::ofstream out(results);
      for (double number : phase()) out << number << "\n";
    }
    std::exit(0);
  });
  std::vector<double> numbers;
  if (m.status != 0) return numbers;
  std::ifstream in(results);
  for (double number; in >> number;) numbers.push_back(number);
  return numbers;
}

double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// soffice as found on the PATH.
std::string find_soffice() {
  std::istringstream dirs(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / "soffice";
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "soffice";
}

// A folder with a `soffice` that runs the real one: LibreOffice's UNO
// runtime is not beside it, so the warm route is unavailable there.
fs::path one_shot_bin(const fs::path& work) {
  const fs::path bin = work / "one-shot-bin";
  fs::create_directories(bin);
  std::ofstream(bin / "soffice") << "#!/bin/sh\nexec '" << find_soffice() << "' \"$@\"\n";
  fs::permissions(bin / "soffice", fs::perms::owner_all);
  return bin;
}

}  // namespace

int main() {
  parvello::set_trace_enabled(false);
  const fs::path work = fs::temp_directory_path() / ("parvello-bench-converter-" + std::to_string(::getpid()));
  fs::create_directories(work);
  const fs::path brief = work / "Brief.docx";
  write_linked_brief(brief.string());
  const std::string one_shot_path =
      one_shot_bin(work).string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");

  std::printf("bench_converter: PDF export of a %d-page brief with %d links; the median of %d rounds, each export "
              "in a fresh process\n",
              kParagraphs / 10, kParagraphs - kParagraphs / 10, kRounds);
  std::fflush(stdout);
  const fs::path cli_output = work / "Linked.docx";
  const std::vector<std::string> cli_run = {PARVELLO_CLI, "word", brief.string(), "--folder", work.string(),
                                            "--output", cli_output.string(), "--pdf", (work / "Linked.pdf").string(),
                                            "--force"};
  const auto run_one_shot = [&] {
    ::setenv("PATH", one_shot_path.c_str(), 1);
    return parvello::bench::program(cli_run)();
  };
  const auto run_warm = parvello::bench::program(cli_run);
  std::vector<Measure> runs_one_shot, runs_warm;
  const std::vector<std::function<std::vector<double>()>> phases = {
      [&] {
        ::setenv("PATH", one_shot_path.c_str(), 1);
        return std::vector<double>{export_pdf(brief, work / "one-shot.pdf")};
      },
      [&] {
        const double first = export_pdf(brief, work / "first.pdf");
        const double second = export_pdf(brief, work / "second.pdf");
        const double peak = static_cast<double>(converter_peak_kb("parvello-converter-" + std::to_string(::getpid())));
        return std::vector<double>{first, second, peak};
      },
  };
  std::vector<double> one_shot, first, second, peak;
  bool ok = true;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) runs_one_shot.push_back(in_child(run_one_shot));
    runs_warm.push_back(in_child(run_warm));
    if (round % 2 == 1) runs_one_shot.push_back(in_child(run_one_shot));
    for (std::size_t k = 0; k < phases.size(); ++k) {
      const std::size_t phase = (round + k) % phases.size();
      const std::vector<double> numbers = numbers_of(phases[phase], work / "numbers");
      if (numbers.size() != (phase == 0 ? 1u : 3u)) {
        ok = false;
        continue;
      }
      if (phase == 0) {
        one_shot.push_back(numbers[0]);
      } else {
        first.push_back(numbers[0]);
        second.push_back(numbers[1]);
        peak.push_back(numbers[2]);
      }
    }
  }
  fs::remove_all(work);
  const Measure run_base = parvello::bench::median(runs_one_shot);
  const Measure run_first = parvello::bench::median(runs_warm);
  ok = ok && run_base.status == 0 && run_first.status == 0;
  if (!ok || one_shot.empty() || first.empty()) {
    std::printf("    an export failed\n");
    return 1;
  }
  const double base = median_of(one_shot);
  const double first_ratio = median_of(first) / base;
  const double second_ratio = median_of(second) / base;
  std::printf("    one-shot          %7.3f s\n", base);
  std::printf("    warm, first       %7.3f s   %.3fx the one-shot (goal: at most %.2fx)%s\n", median_of(first),
              first_ratio, kFirstGoal, first_ratio <= kFirstGoal ? "" : "   MISSED");
  std::printf("    warm, second      %7.3f s   %.3fx the one-shot (goal: at most %.2fx)%s\n", median_of(second),
              second_ratio, kSecondGoal, second_ratio <= kSecondGoal ? "" : "   MISSED");
  std::printf("    warm converter's peak memory: %.1f MB (helper, oosplash and soffice.bin)\n",
              *std::max_element(peak.begin(), peak.end()) / 1024.0);
  const double run_ratio = run_first.seconds / run_base.seconds;
  std::printf("    the whole run with a PDF: one-shot %.3f s, warm converter %.3f s: %.3fx (goal: at most %.2fx)%s\n",
              run_base.seconds, run_first.seconds, run_ratio, kFirstGoal, run_ratio <= kFirstGoal ? "" : "   MISSED");
  return first_ratio <= kFirstGoal && second_ratio <= kSecondGoal && run_ratio <= kFirstGoal ? 0 : 1;
}
