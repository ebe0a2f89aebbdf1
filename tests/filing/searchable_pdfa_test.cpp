// Searchable text and PDF/A in the filing PDF: the scanned pages of several
// exhibits made searchable by one run of OCRmyPDF (read back by pdftotext),
// an exhibit's own bookmark and link kept, an exhibit with text left alone,
// OCR that fails (together or for one exhibit) or cannot run, and a PDF/A
// filing that carries its markers and keeps its links (read back by QPDF,
// `qpdf --check`, our link census and the preflight of a court that
// requires PDF/A). Tesseract takes seconds a page, so only one test runs
// it; the others put programs of their own on the PATH in its place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <qpdf/QPDF.hh>
#include <regex>
#include <sstream>

#include "filing/court_profile.h"
#include "filing/filing_pdf.h"
#include "filing/preflight.h"
#include "office/files/system_env.h"
#include "office/pdf/image_pages.h"
#include "office/pdf/pdf_facts.h"
#include "office/pdf/pdf_link_list.h"
#include "tests/office/pdf/filing_fixtures.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

using filing::FilingCitation;
using filing::FilingProblem;
using filing::FilingRequest;
using filing::FilingResult;

// The words the scan and the photograph show, large and clear enough for
// Tesseract.
constexpr const char* kScannedWord = "EVIDENCE";
constexpr const char* kPhotographedWord = "WITNESS";
constexpr const char* kReceiptWord = "RECEIPT";

// `word` set in Helvetica on a page of 400 by 120 points.
std::string word_pdf(const TempFolder& folder, const std::string& word) {
  const std::string path = folder.file(word + ".pdf");
  write_bytes(path, pdf_of_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 120] /Contents 4 0 R /Resources "
                                    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
                                    "<< >>\nstream\nBT /F1 56 Tf 20 40 Td (" + word + ") Tj ET\nendstream"}));
  return path;
}

// A photograph of `word`: the page rendered by pdftoppm, as a PNG.
void write_photo_png(const TempFolder& folder, const std::string& path, const std::string& word) {
  const std::string stem = path.substr(0, path.size() - 4);
  ASSERT_EQ(run_command({"/usr/bin/pdftoppm", "-r", "150", "-png", "-singlefile", word_pdf(folder, word), stem}).exit_code,
            0);
}

// `word` as a scanner sees it: set in Helvetica and rendered by pdftoppm to
// a grey image.
struct Scan {
  int width = 0;
  int height = 0;
  std::string pixels;
};

void scan_word(const TempFolder& folder, const std::string& word, Scan& scan) {
  const std::string stem = folder.file("scan of " + word);
  ASSERT_EQ(run_command({"/usr/bin/pdftoppm", "-r", "150", "-gray", "-singlefile", word_pdf(folder, word), stem}).exit_code,
            0);
  std::ifstream in(stem + ".pgm", std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> scan.width >> scan.height >> max;
  in.get();
  scan.pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  ASSERT_EQ(magic, "P5");
  ASSERT_EQ(scan.pixels.size(), static_cast<std::size_t>(scan.width) * static_cast<std::size_t>(scan.height));
}

// The scan's image object, drawn smoothed (/Interpolate), as scanners'
// files may ask.
std::string image_object(const Scan& scan) {
  return "<< /Type /XObject /Subtype /Image /Interpolate true /Width " + std::to_string(scan.width) + " /Height " +
         std::to_string(scan.height) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
         std::to_string(scan.pixels.size()) + " >>\nstream\n" + scan.pixels + "\nendstream";
}

// What a page of 400 by 120 points draws to show the scan (object 5 as
// /Im1) over all of it, through a transfer function.
constexpr const char* kScanPageResources =
    "/Resources << /XObject << /Im1 5 0 R >> /ExtGState << /G1 << /TR /Identity >> >> >>";
constexpr const char* kScanContents = "<< >>\nstream\nq /G1 gs 400 0 0 120 0 0 cm /Im1 Do Q\nendstream";

// A page of 400 by 120 points that shows `word` as an image only, with
// `page_keys` in its dictionary.
void write_scan_pdf(const TempFolder& folder, const std::string& path, const std::string& word,
                    const std::string& page_keys = "") {
  Scan scan;
  ASSERT_NO_FATAL_FAILURE(scan_word(folder, word, scan));
  write_bytes(path, pdf_of_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 120] /Contents 4 0 R " +
                                        std::string(kScanPageResources) + " " + page_keys + " >>",
                                    kScanContents, image_object(scan)}));
}

// An exhibit of a typed page and then a scan of `word`, with a bookmark
// "Receipt" and a link on the typed page, both to the scan.
void write_typed_and_scanned_pdf(const TempFolder& folder, const std::string& path, const std::string& word) {
  Scan scan;
  ASSERT_NO_FATAL_FAILURE(scan_word(folder, word, scan));
  write_bytes(path, pdf_of_objects({"<< /Type /Catalog /Pages 2 0 R /Outlines 8 0 R >>",
                                    "<< /Type /Pages /Kids [6 0 R 3 0 R] /Count 2 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 120] /Contents 4 0 R " +
                                        std::string(kScanPageResources) + " >>",
                                    kScanContents, image_object(scan),
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 120] /Contents 7 0 R /Resources "
                                    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> "
                                    "/Annots [<< /Type /Annot /Subtype /Link /Rect [20 30 380 90] /Border [0 0 0] "
                                    "/Dest [3 0 R /Fit] >>] >>",
                                    "<< >>\nstream\nBT /F1 24 Tf 20 50 Td (The receipt follows) Tj ET\nendstream",
                                    "<< /Type /Outlines /First 9 0 R /Last 9 0 R /Count 1 >>",
                                    "<< /Title (Receipt) /Parent 8 0 R /Dest [3 0 R /Fit] >>"}));
}

// The document's PDF: one page, without text, with a link to each target.
void write_document_pdf(const std::string& path, const std::vector<std::string>& targets) {
  std::string annots;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const std::string y = std::to_string(700 - 20 * static_cast<int>(i));
    std::string uri;
    for (char c : targets[i]) uri += c == ' ' ? std::string("%20") : std::string(1, c);
    annots += "<< /Type /Annot /Subtype /Link /Rect [72 " + y + " 300 " + y + "] /A << /S /URI /URI (" + uri +
              ") >> >> ";
  }
  write_bytes(path, pdf_of_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots +
                                        "] >>"}));
}

// PATH set to a new folder of the test's own programs while the object lives.
class PathOfOwnPrograms {
 public:
  explicit PathOfOwnPrograms(std::string folder) : folder_(std::move(folder)), old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    fs::create_directories(folder_);
    ::setenv("PATH", folder_.c_str(), 1);
  }
  ~PathOfOwnPrograms() { ::setenv("PATH", old_.c_str(), 1); }

  void add(const std::string& name, const std::string& script) const {
    const std::string path = folder_ + "/" + name;
    write_bytes(path, "#!/bin/sh\n" + script);
    ::chmod(path.c_str(), 0755);
  }

 private:
  std::string folder_;
  std::string old_;
};

class SearchablePdfA : public ::testing::Test {
 protected:
  SearchablePdfA() {
    folder.mkdir("Exhibits");
    write_scan_pdf(folder, scan, kScannedWord);
    write_exhibit_pdf(typed, "Ex. 2", {1, {}, false, {}, ""});
    write_document_pdf(document, {"Exhibits/Ex. 1 Scan.pdf", "Exhibits/Ex. 2 Typed.pdf", "https://court.example/"});
  }

  FilingRequest request(std::vector<std::string> exhibits) const {
    FilingRequest filing;
    filing.document_pdf = document;
    filing.document_title = "Brief";
    for (const std::string& file : exhibits) {
      filing.citations.push_back({file, "", "Exhibits/" + fs::path(file).filename().string()});
    }
    filing.output = output;
    return filing;
  }

  TempFolder folder;
  const std::string scan = folder.file("Exhibits/Ex. 1 Scan.pdf");
  const std::string typed = folder.file("Exhibits/Ex. 2 Typed.pdf");
  const std::string document = folder.file("Brief.pdf");
  const std::string output = folder.file("Filing.pdf");
};

// The bookmark of `title` among `outline` and its kids.
const OutlineView* find_bookmark(const std::vector<OutlineView>& outline, const std::string& title) {
  for (const OutlineView& item : outline) {
    if (item.title == title) return &item;
    if (const OutlineView* kid = find_bookmark(item.kids, title)) return kid;
  }
  return nullptr;
}

// A scanned PDF, a photograph (set on its page of the document's size
// first) and the scanned page of an exhibit that also has a typed page are
// read, in one run; a typed exhibit goes in as it is, and the exhibit's own
// bookmark and link still go to its scanned page.
TEST_F(SearchablePdfA, OcrMakesScannedAndPhotographedExhibitsSearchable) {
  const std::string photo = folder.file("Exhibits/Ex. 3 Photo.png");
  const std::string receipt = folder.file("Exhibits/Ex. 4 Receipt.pdf");
  write_photo_png(folder, photo, kPhotographedWord);
  ASSERT_NO_FATAL_FAILURE(write_typed_and_scanned_pdf(folder, receipt, kReceiptWord));
  write_document_pdf(document, {"Exhibits/Ex. 1 Scan.pdf", "Exhibits/Ex. 2 Typed.pdf", "Exhibits/Ex. 3 Photo.png",
                                "Exhibits/Ex. 4 Receipt.pdf"});
  FilingRequest filing = request({scan, typed, photo, receipt});
  filing.ocr = true;
  const Result<FilingResult> built = filing::build_filing_pdf(office::system_env(), filing);
  ASSERT_TRUE(built.ok()) << built.status().message();
  EXPECT_TRUE(built->problems.empty()) << built->problems.front().message;
  ASSERT_EQ(built->exhibits.size(), 4u);
  EXPECT_NE(pdf_page_text(output, built->exhibits[0].first_page).find(kScannedWord), std::string::npos);
  EXPECT_EQ(pdf_page_text(output, built->exhibits[1].first_page), pdf_page_text(typed, 1));
  const int photo_page = built->exhibits[2].first_page;
  EXPECT_NE(pdf_page_text(output, photo_page).find(kPhotographedWord), std::string::npos);
  QPDF pdf;
  pdf.processFile(output.c_str());
  QPDFObjectHandle page = pdf.getAllPages().at(static_cast<std::size_t>(photo_page - 1));
  const QPDFObjectHandle::Rectangle box = page.getKey("/MediaBox").getArrayAsRectangle();
  EXPECT_EQ(box.urx - box.llx, 612) << "the width of the document's page";
  EXPECT_EQ(box.ury - box.lly, 792);

  const int receipt_typed = built->exhibits[3].first_page;
  const int receipt_scan = receipt_typed + 1;
  EXPECT_EQ(built->exhibits[3].last_page, receipt_scan);
  EXPECT_EQ(pdf_page_text(output, receipt_typed), pdf_page_text(receipt, 1));
  EXPECT_NE(pdf_page_text(output, receipt_scan).find(kReceiptWord), std::string::npos);
  const FilingView view = read_filing(output);
  const OutlineView* bookmark = find_bookmark(view.outline, "Receipt");
  ASSERT_NE(bookmark, nullptr);
  EXPECT_EQ(bookmark->page, receipt_scan - 1);
  Result<office::PdfLinkList> links = office::read_pdf_links(output);
  ASSERT_TRUE(links.ok()) << links.status().message();
  const auto on_typed_page = [&](const office::PdfLink& link) { return link.page == receipt_typed; };
  ASSERT_EQ(std::count_if(links->links.begin(), links->links.end(), on_typed_page), 1);
  const office::PdfLink& link = *std::find_if(links->links.begin(), links->links.end(), on_typed_page);
  EXPECT_EQ(link.kind, office::PdfLinkKind::internal);
  EXPECT_EQ(link.target_page, receipt_scan);

  EXPECT_EQ(qpdf_check_problems(output), "");
  Result<std::vector<int>> without_text = office::read_image_pages_without_text(output);
  ASSERT_TRUE(without_text.ok());
  EXPECT_TRUE(without_text->empty());
  EXPECT_EQ(pdf_page_text(scan, 1), "\f") << "the exhibit itself is only read";
  EXPECT_EQ(pdf_page_text(receipt, 2), "\f");
}

// Only the pages that show an image without text go to OCRmyPDF, all in one
// run. When that fails, each exhibit is read on its own, so that one it
// fails on is named and goes in as it is, with the problem, and the others
// get their text.
TEST_F(SearchablePdfA, OcrThatFailsLeavesTheExhibitInWithoutTextAndSaysWhy) {
  const std::string other_scan = folder.file("Exhibits/Ex. 3 Scan.pdf");
  ASSERT_NO_FATAL_FAILURE(write_scan_pdf(folder, other_scan, kScannedWord, "/FailsInOcr true"));
  const std::string failure =
      "Its pages without text could not be made searchable: ocrmypdf exited with status 7 "
      "(ocrmypdf said: tesseract ran out of memory)";
  struct Case {
    std::string name;
    std::vector<std::string> exhibits;
    std::string fails_when;            // a shell condition; $n is the run, from 1, and $9 its input
    std::vector<long long> pages_read;  // by each run
    std::vector<std::string> failing;  // the exhibits with the problem
  };
  const std::vector<Case> cases = {
      {"one scan it fails on", {scan, typed}, "true", {1}, {scan}},
      {"two scans it fails on together only", {scan, typed, other_scan}, "[ $n = 1 ]", {2, 1, 1}, {}},
      {"two scans, one it fails on", {scan, typed, other_scan}, "/usr/bin/grep -q FailsInOcr \"$9\"", {2, 1, 1},
       {other_scan}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string runs = folder.file(c.name);
    fs::create_directories(runs);
    std::vector<std::string> targets;
    for (const std::string& file : c.exhibits) targets.push_back("Exhibits/" + fs::path(file).filename().string());
    write_document_pdf(document, targets);
    fs::remove(output);
    FilingRequest filing = request(c.exhibits);
    filing.ocr = true;
    const Result<FilingResult> built = [&] {
      const PathOfOwnPrograms path(folder.file("bin for " + c.name));
      path.add("tesseract", "exit 0\n");
      // Each run's arguments and a copy of its input; it fails or passes
      // its input on as its output.
      path.add("ocrmypdf", "echo \"$@\" >> '" + runs + "/calls'\n"
                           "n=$(/usr/bin/wc -l < '" + runs + "/calls')\n"
                           "/usr/bin/cp \"$9\" '" + runs + "/input '$n.pdf\n"
                           "if " + c.fails_when + "; then echo 'tesseract ran out of memory' >&2; exit 7; fi\n"
                           "/usr/bin/cp \"$9\" \"${10}\"\n");
      return filing::build_filing_pdf(office::system_env(), filing);
    }();
    ASSERT_TRUE(built.ok()) << built.status().message();

    std::vector<std::string> with_problem;
    for (const FilingProblem& problem : built->problems) {
      with_problem.push_back(problem.file);
      EXPECT_EQ(problem.message, failure);
    }
    EXPECT_EQ(with_problem, c.failing);
    for (const filing::FiledExhibit& exhibit : built->exhibits) EXPECT_TRUE(exhibit.included) << exhibit.file;
    EXPECT_EQ(built->page_count, 1 + static_cast<int>(c.exhibits.size()));
    EXPECT_EQ(qpdf_check_problems(output), "");
    Result<office::PdfLinkList> links = office::read_pdf_links(output);
    ASSERT_TRUE(links.ok()) << links.status().message();
    EXPECT_EQ(links->page_count, built->page_count);

    std::istringstream calls(read_bytes(runs + "/calls"));
    const std::regex options(
        "--skip-text --output-type pdf --optimize 0 -l eng --quiet (/[^ ]+)/pages\\.pdf \\1/searchable\\.pdf");
    std::string call;
    std::size_t run = 0;
    for (; std::getline(calls, call); ++run) {
      EXPECT_TRUE(std::regex_match(call, options)) << call;
      ASSERT_LT(run, c.pages_read.size());
      const std::string input = runs + "/input " + std::to_string(run + 1) + ".pdf";
      EXPECT_EQ(qpdf_check_problems(input), "");
      Result<long long> pages = office::pdf_page_count(input);
      ASSERT_TRUE(pages.ok()) << pages.status().message();
      EXPECT_EQ(*pages, c.pages_read[run]);
      for (int page = 1; page <= *pages; ++page) {
        EXPECT_EQ(pdf_page_text(input, page), "\f") << "a page with text is not read";
      }
    }
    EXPECT_EQ(run, c.pages_read.size());
  }
}

TEST_F(SearchablePdfA, OcrWithoutItsToolsWritesNothingAndNamesThePackages) {
  struct Case {
    std::string installed;
    std::string missing;
  };
  const std::vector<Case> cases = {
      {"", "ocrmypdf and tesseract"}, {"ocrmypdf", "tesseract"}, {"tesseract", "ocrmypdf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    const PathOfOwnPrograms path(folder.file("bin with " + (c.installed.empty() ? "none" : c.installed)));
    if (!c.installed.empty()) path.add(c.installed, "exit 0\n");
    FilingRequest filing = request({scan});
    filing.ocr = true;
    const Result<FilingResult> built = filing::build_filing_pdf(office::system_env(), filing);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.status().message(),
              "OCR needs ocrmypdf and tesseract-ocr (Debian packages ocrmypdf, tesseract-ocr-eng): " + c.missing +
                  " not found on the PATH");
    EXPECT_FALSE(fs::exists(output));
  }
}

// The XMP metadata as written: uncompressed, as PDF/A wants it.
std::string metadata_of(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
  EXPECT_FALSE(metadata.getDict().hasKey("/Filter"));
  auto data = metadata.getRawStreamData();
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

TEST_F(SearchablePdfA, APdfAFilingCarriesItsMarkersAndKeepsItsLinks) {
  write_document_pdf(document, {"Exhibits/Ex. 1 Scan.pdf", "https://court.example/"});
  FilingRequest filing = request({scan});
  filing.pdfa = true;
  filing.slip_sheets = true;  // set in a font of our own, embedded
  const Result<FilingResult> built = filing::build_filing_pdf(office::system_env(), filing);
  ASSERT_TRUE(built.ok()) << built.status().message();
  EXPECT_TRUE(built->problems.empty()) << built->problems.front().message;
  EXPECT_EQ(qpdf_check_problems(output), "");

  const std::string xmp = metadata_of(output);
  EXPECT_NE(xmp.find("<pdfaid:part>2</pdfaid:part>"), std::string::npos);
  EXPECT_NE(xmp.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
  EXPECT_NE(xmp.find("<rdf:li xml:lang=\"x-default\">Brief</rdf:li>"), std::string::npos);
  QPDF pdf;
  pdf.processFile(output.c_str());
  EXPECT_EQ(pdf.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), "Brief");
  EXPECT_EQ(pdf.getTrailer().getKey("/ID").getArrayNItems(), 2);
  QPDFObjectHandle intent = pdf.getRoot().getKey("/OutputIntents").getArrayItem(0);
  EXPECT_TRUE(intent.getKey("/S").isNameAndEquals("/GTS_PDFA1"));
  EXPECT_EQ(intent.getKey("/DestOutputProfile").getDict().getKey("/N").getIntValue(), 3);
  QPDFObjectHandle first_page = pdf.getAllPages().at(0);
  for (QPDFObjectHandle annot : first_page.getKey("/Annots").aitems()) {
    EXPECT_EQ(annot.getKey("/F").getIntValue(), 4) << "printed, and shown";
  }
  QPDFObjectHandle scan_page = pdf.getAllPages().at(static_cast<std::size_t>(built->exhibits[0].first_page - 1));
  EXPECT_FALSE(scan_page.getKey("/Resources").getKey("/ExtGState").getKey("/G1").hasKey("/TR"));
  EXPECT_FALSE(scan_page.getKey("/Resources").getKey("/XObject").getKey("/Im1").getDict().hasKey("/Interpolate"));

  Result<office::PdfLinkList> links = office::read_pdf_links(output);
  ASSERT_TRUE(links.ok());
  ASSERT_EQ(links->links.size(), 2u);
  EXPECT_EQ(links->links[0].kind, office::PdfLinkKind::internal);
  EXPECT_EQ(links->links[0].target_page, built->exhibits[0].first_page);
  EXPECT_NE(pdf_page_text(output, *built->exhibits[0].slip_sheet_page).find("EXHIBIT 1"), std::string::npos);
  EXPECT_EQ(links->links[1].target, "https://court.example/");

  Result<office::PdfFacts> facts = office::read_pdf_facts(output, office::ImageText::read);
  ASSERT_TRUE(facts.ok());
  EXPECT_EQ(facts->pdfa, "2b");
  EXPECT_TRUE(facts->has_pdfa_output_intent);
  Result<filing::CourtProfile> court = filing::find_court_profile("ny-1245");
  ASSERT_TRUE(court.ok());
  for (const std::string& line : filing::preflight_pdf(output, *court)) {
    EXPECT_EQ(line.find("PDF/A"), std::string::npos) << line;
  }
}

// What PDF/A cannot mend is a problem of the file that brought it.
TEST_F(SearchablePdfA, AFontNotEmbeddedKeepsTheFilingFromBeingPdfA) {
  FilingRequest filing = request({scan, typed});
  filing.pdfa = true;
  const Result<FilingResult> built = filing::build_filing_pdf(office::system_env(), filing);
  ASSERT_TRUE(built.ok()) << built.status().message();
  ASSERT_EQ(built->problems.size(), 1u);
  EXPECT_EQ(built->problems[0].file, typed);
  EXPECT_EQ(built->problems[0].message, "Not PDF/A: the font Helvetica is not embedded");
  EXPECT_EQ(qpdf_check_problems(output), "");
}

}  // namespace
}  // namespace parvello::testing
