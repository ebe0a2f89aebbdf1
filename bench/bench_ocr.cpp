// OCR for the filing PDF against OCRmyPDF itself, side by side in one run:
// scanned exhibits (pages of typed text, rendered by pdftoppm at 200 dpi to
// grey images and set on their pages as images only) go into a filing with
// --ocr, against one `ocrmypdf --skip-text` over a file holding the same
// pages. Measured in pages read per minute; goal: the filing's pace at
// least 1/1.1 of OCRmyPDF's (at most 1.1x its time for the same pages).
//
// Each phase runs in its own child process; the phases take turns.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "filing/filing_pdf.h"
#include "office/files/system_env.h"

namespace fs = std::filesystem;
using parvello::bench::in_child;
using parvello::bench::Measure;
using parvello::bench::median;

namespace {

constexpr int kExhibits = 4;
constexpr int kPagesPerExhibit = 2;
constexpr int kRepetitions = 5;
constexpr double kGoalRatio = 1.1;

void write(QPDF& pdf, const fs::path& path) {
  const std::string filename = path.string();  // QPDFWriter keeps the pointer
  QPDFWriter writer(pdf, filename.c_str());
  writer.write();
}

// A letter page of typed text, as a word processor prints one.
void write_typed_page(const fs::path& path) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
  QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << >> >>");
  resources.getKey("/Font").replaceKey("/F1", font);
  page.replaceKey("/Resources", resources);
  std::string content = "BT /F1 11 Tf 72 720 Td 15 TL\n";
  for (int line = 0; line < 40; ++line) {
    content += "(The parties agree that the invoice of line " + std::to_string(line + 1) +
               " was paid in full on delivery.) '\n";
  }
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content + "ET\n"));
  pdf.addPage(pdf.makeIndirectObject(page), false);
  write(pdf, path);
}

// The grey pixels of a binary PGM file ("P5 width height 255\n" + bytes).
struct Greys {
  int width = 0;
  int height = 0;
  std::string pixels;
};

Greys read_pgm(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  Greys greys;
  in >> magic >> greys.width >> greys.height >> max;
  in.get();
  greys.pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return greys;
}

// An exhibit of `pages` pages, each the scan as an image and nothing else.
void write_scanned_exhibit(const fs::path& path, const Greys& scan, int pages) {
  QPDF pdf;
  pdf.emptyPDF();
  for (int n = 0; n < pages; ++n) {
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, scan.pixels);
    image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(scan.width));
    image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(scan.height));
    image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
    image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
    QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /XObject << >> >>");
    resources.getKey("/XObject").replaceKey("/Im1", image);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "q 612 0 0 792 0 0 cm /Im1 Do Q\n"));
    pdf.addPage(pdf.makeIndirectObject(page), false);
  }
  write(pdf, path);
}

// A one-page document with no links of its own: the filing is its exhibits.
void write_document(const fs::path& path) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, ""));
  pdf.addPage(pdf.makeIndirectObject(page), false);
  write(pdf, path);
}

void report(const char* what, const Measure& m, int pages) {
  std::printf("  %-34s %8.2f s  %6.1f pages a minute%s\n", what, m.seconds, pages * 60 / m.seconds,
              m.status == 0 ? "" : "   (FAILED)");
}

}  // namespace

int main() {
  const fs::path work = fs::temp_directory_path() / ("parvello-bench-ocr-" + std::to_string(::getpid()));
  fs::create_directories(work / "Exhibits");
  write_typed_page(work / "typed.pdf");
  const std::string render = "pdftoppm -r 200 -gray -singlefile '" + (work / "typed.pdf").string() + "' '" +
                             (work / "scan").string() + "'";
  if (std::system(render.c_str()) != 0) {
    std::fprintf(stderr, "bench_ocr: pdftoppm failed\n");
    return 1;
  }
  const Greys scan = read_pgm(work / "scan.pgm");
  std::vector<parvello::filing::FilingCitation> citations;
  std::vector<std::string> merge = {"qpdf", "--empty", "--pages"};
  for (int n = 1; n <= kExhibits; ++n) {
    const fs::path exhibit = work / "Exhibits" / ("Ex. " + std::to_string(n) + ".pdf");
    write_scanned_exhibit(exhibit, scan, kPagesPerExhibit);
    citations.push_back({exhibit.string(), std::to_string(n), "Exhibits/" + exhibit.filename().string()});
    merge.push_back(exhibit.string());
  }
  merge.insert(merge.end(), {"--", (work / "scans.pdf").string()});
  std::ostringstream command;
  for (const std::string& arg : merge) command << "'" << arg << "' ";
  if (std::system(command.str().c_str()) != 0) return 1;
  write_document(work / "Document.pdf");
  const int pages = kExhibits * kPagesPerExhibit;
  std::printf("bench_ocr: %d scanned exhibits of %d pages (%dx%d grey pixels a page)\n", kExhibits, kPagesPerExhibit,
              scan.width, scan.height);
  std::fflush(stdout);

  const auto ocrmypdf = parvello::bench::program({"ocrmypdf", "--skip-text", "--output-type", "pdf", "--optimize",
                                                  "0", "-l", "eng", "--quiet", (work / "scans.pdf").string(),
                                                  (work / "scans-ocr.pdf").string()});
  const auto filing = [&] {
    parvello::filing::FilingRequest request;
    request.document_pdf = (work / "Document.pdf").string();
    request.document_title = "Document";
    request.citations = citations;
    request.ocr = true;
    request.output = (work / "Filing.pdf").string();
    request.replace = parvello::Replace::yes;  // each build replaces the last
    auto result = parvello::filing::build_filing_pdf(parvello::office::system_env(), request);
    if (!result.ok()) {
      std::fprintf(stderr, "  %s\n", result.status().message().c_str());
      return 1;
    }
    return result->complete() ? 0 : 2;
  };
  std::vector<Measure> floors, filings;
  for (int i = 0; i < kRepetitions; ++i) {
    floors.push_back(in_child(ocrmypdf));
    filings.push_back(in_child(filing));
  }
  const Measure floor = median(floors);
  const Measure ours = median(filings);
  std::printf("  median of %d runs, each in its own process:\n", kRepetitions);
  report("ocrmypdf --skip-text (one file)", floor, pages);
  report("filing PDF with --ocr", ours, pages);
  const double ratio = ours.seconds / floor.seconds;
  std::printf("  ratio %.2fx (goal: at most %.1fx)\n", ratio, kGoalRatio);
  fs::remove_all(work);
  return floor.status == 0 && ours.status == 0 && ratio <= kGoalRatio ? 0 : 1;
}
