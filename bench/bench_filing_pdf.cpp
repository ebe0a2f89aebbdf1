// The filing PDF of a 50-page brief with 1,500 citations of 200 exhibit PDFs
// (5,000 pages in all), against the floor of merging the same files with the
// qpdf program in the same run:
//   qpdf --empty --pages Brief.pdf Ex.1.pdf ... -- merged.pdf
// The filing does what the merge does and more: every link of the brief
// made internal, the exhibits' bookmarks, page labels. Goal: at most 1.5x
// the merge's time, and a peak below 1 GB. The same filing for a court with
// a 35 MB cap (cacd), so written in volumes and checked by the court's
// preflight: at most 1.1x the filing in one file.
//
// Each phase runs in its own child process, so that its peak memory
// (ru_maxrss of that child) is its own; the merge's child is qpdf itself.
// The brief's PDF is made the way LibreOffice writes one: a link annotation
// per citation whose URI is the relative target.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <random>
#include <string>
#include <vector>

#include "office/files/system_env.h"
#include "bench/bench_support.h"
#include "filing/filing_pdf.h"

namespace fs = std::filesystem;
using parvello::bench::in_child;
using parvello::bench::Measure;
using parvello::bench::median;

namespace {

constexpr int kBriefPages = 50;
constexpr int kCitations = 1500;
constexpr int kExhibits = 200;
constexpr int kExhibitPages = 5000 / kExhibits;
// Each exhibit page carries a scanned-looking image of this many bytes
// (incompressible), as exhibits usually are scans.
constexpr int kImageBytes = 16 * 1024;
constexpr int kRepetitions = 5;
constexpr double kGoalRatio = 1.5;
constexpr double kGoalPeakMb = 1024;
constexpr double kGoalVolumesRatio = 1.1;

std::string exhibit_name(int n) { return "Ex. " + std::to_string(n) + (n % 4 == 0 ? " - Deposition.pdf" : ".pdf"); }

QPDFObjectHandle text_page(QPDF& pdf, QPDFObjectHandle font, const std::string& text) {
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
  QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << >> /XObject << >> >>");
  resources.getKey("/Font").replaceKey("/F1", font);
  page.replaceKey("/Resources", resources);
  std::string content = "BT /F1 11 Tf 72 720 Td 14 TL\n";
  for (int line = 0; line < 40; ++line) content += "(" + text + " line " + std::to_string(line) + ") '\n";
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content + "ET\n"));
  return page;
}

void write_exhibit(const fs::path& path, int number, std::mt19937& random) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  QPDFObjectHandle outline = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
  QPDFObjectHandle previous;
  for (int n = 1; n <= kExhibitPages; ++n) {
    QPDFObjectHandle page = text_page(pdf, font, "Exhibit " + std::to_string(number) + " page " + std::to_string(n));
    std::string pixels(kImageBytes, '\0');
    for (char& c : pixels) c = static_cast<char>(random());
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, pixels);
    image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(128));
    image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(kImageBytes / 128));
    image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
    image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    page.getKey("/Resources").getKey("/XObject").replaceKey("/Im1", image);
    page = pdf.makeIndirectObject(page);
    pdf.addPage(page, false);
    // A bookmark every ten pages, as a deposition's index has them.
    if (n % 10 == 1) {
      QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
      item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString("Page " + std::to_string(n)));
      item.replaceKey("/Parent", outline);
      QPDFObjectHandle dest = QPDFObjectHandle::parse("[null /Fit]");
      dest.setArrayItem(0, page);
      item.replaceKey("/Dest", dest);
      if (previous.isInitialized()) {
        previous.replaceKey("/Next", item);
        item.replaceKey("/Prev", previous);
      } else {
        outline.replaceKey("/First", item);
      }
      previous = item;
    }
  }
  outline.replaceKey("/Last", previous);
  pdf.getRoot().replaceKey("/Outlines", outline);
  const std::string filename = path.string();  // QPDFWriter keeps the pointer
  QPDFWriter writer(pdf, filename.c_str());
  writer.write();
}

// The brief's PDF with one link annotation per citation; returns the links
// as the linker wrote them.
std::vector<parvello::filing::FilingCitation> write_brief(const fs::path& path, const fs::path& folder) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  std::vector<parvello::filing::FilingCitation> links;
  for (int p = 0; p < kBriefPages; ++p) {
    QPDFObjectHandle page = text_page(pdf, font, "Argument page " + std::to_string(p + 1));
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    for (int i = 0; i < kCitations / kBriefPages; ++i) {
      const int citation = p * (kCitations / kBriefPages) + i;
      const int exhibit = citation % kExhibits + 1;
      std::string target = "Exhibits/" + exhibit_name(exhibit);
      if (citation % 3 == 0) target += "#page=" + std::to_string(citation % kExhibitPages + 1);
      links.push_back({(folder / "Exhibits" / exhibit_name(exhibit)).string(), std::to_string(exhibit), target});
      std::string uri;
      for (char c : target) uri += c == ' ' ? std::string("%20") : std::string(1, c);
      QPDFObjectHandle action = QPDFObjectHandle::parse("<< /S /URI >>");
      action.replaceKey("/URI", QPDFObjectHandle::newString(uri));
      QPDFObjectHandle annotation = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Border [0 0 0] >>");
      const double y = 700 - 14 * i;
      annotation.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(72, y, 140, y + 12)));
      annotation.replaceKey("/A", action);
      annots.appendItem(pdf.makeIndirectObject(annotation));
    }
    page.replaceKey("/Annots", annots);
    pdf.addPage(pdf.makeIndirectObject(page), false);
  }
  const std::string filename = path.string();
  QPDFWriter writer(pdf, filename.c_str());
  writer.write();
  return links;
}

void report(const char* what, const Measure& m) {
  std::printf("  %-22s %8.3f s (cpu %.3f s)   peak %6.1f MB%s\n", what, m.seconds, m.cpu_seconds,
              m.peak_kb / 1024.0, m.status == 0 ? "" : "   (FAILED)");
}

}  // namespace

int main() {
  const fs::path work = fs::temp_directory_path() / ("parvello-bench-filing-" + std::to_string(::getpid()));
  fs::create_directories(work / "Exhibits");
  std::mt19937 random(7);
  for (int n = 1; n <= kExhibits; ++n) write_exhibit(work / "Exhibits" / exhibit_name(n), n, random);
  const fs::path brief = work / "Brief.pdf";
  const std::vector<parvello::filing::FilingCitation> links = write_brief(brief, work);
  std::uintmax_t bytes = fs::file_size(brief);
  for (int n = 1; n <= kExhibits; ++n) bytes += fs::file_size(work / "Exhibits" / exhibit_name(n));
  std::printf("bench_filing_pdf: %d-page brief, %zu citations, %d exhibits of %d pages, %.1f MB in all\n",
              kBriefPages, links.size(), kExhibits, kExhibitPages, bytes / 1e6);
  std::fflush(stdout);

  std::vector<std::string> merge = {"qpdf", "--empty", "--pages", brief.string()};
  for (int n = 1; n <= kExhibits; ++n) merge.push_back((work / "Exhibits" / exhibit_name(n)).string());
  merge.push_back("--");
  merge.push_back((work / "merged.pdf").string());
  const auto merge_once = parvello::bench::program(merge);
  auto build = [&](const char* court) {
    parvello::filing::FilingRequest request;
    request.document_pdf = brief.string();
    request.document_title = "Brief";
    request.citations = links;
    request.output = (work / "Filing.pdf").string();
    request.replace = parvello::Replace::yes;  // each build replaces the last
    if (court) request.court = *parvello::filing::find_court_profile(court);
    auto result = parvello::filing::build_filing_pdf(parvello::office::system_env(), request);
    if (!result.ok()) {
      std::fprintf(stderr, "  %s\n", result.status().message().c_str());
      return 1;
    }
    if (court && (result->volumes.size() < 2 || !result->complete())) return 3;
    return result->page_count == kBriefPages + kExhibits * kExhibitPages && result->links_made == kCitations ? 0 : 2;
  };
  const auto filing_once = [&] { return build(nullptr); };
  const auto volumes_once = [&] { return build("cacd"); };
  // Taken in turns, so that a change in the machine's load falls on both.
  std::vector<Measure> merges, filings, in_volumes;
  for (int i = 0; i < kRepetitions; ++i) {
    merges.push_back(in_child(merge_once));
    filings.push_back(in_child(filing_once));
    in_volumes.push_back(in_child(volumes_once));
  }
  const Measure floor = median(merges);
  const Measure filing = median(filings);
  const Measure volumes = median(in_volumes);

  std::printf("  median of %d runs, each in its own process:\n", kRepetitions);
  report("qpdf --empty --pages", floor);
  report("filing PDF", filing);
  report("in volumes (cacd)", volumes);
  const double ratio = filing.seconds / floor.seconds;
  const double peak_mb = filing.peak_kb / 1024.0;
  std::printf("  ratio %.2fx, in cpu time %.2fx (goal: at most %.1fx); peak %.0f MB (goal: below %.0f MB)\n", ratio,
              filing.cpu_seconds / floor.cpu_seconds, kGoalRatio, peak_mb, kGoalPeakMb);
  const double volumes_ratio = volumes.seconds / filing.seconds;
  std::printf("  in volumes %.2fx the filing in one file, in cpu time %.2fx (goal: at most %.1fx); peak %.0f MB\n",
              volumes_ratio, volumes.cpu_seconds / filing.cpu_seconds, kGoalVolumesRatio, volumes.peak_kb / 1024.0);
  fs::remove_all(work);
  const bool ok = floor.status == 0 && filing.status == 0 && volumes.status == 0 && ratio <= kGoalRatio &&
                  peak_mb < kGoalPeakMb && volumes_ratio <= kGoalVolumesRatio;
  return ok ? 0 : 1;
}
