// Searchable text and PDF/A in the filing PDF: a scanned exhibit made
// searchable by OCRmyPDF (read back by pdftotext), an exhibit with text
// left alone, OCR that fails or cannot run, and a PDF/A filing that carries
// its markers and keeps its links (read back by QPDF, `qpdf --check`, our
// link census and the preflight of a court that requires PDF/A). Tesseract
// takes seconds a page, so only one test runs it; the others put programs
// of their own on the PATH in its place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <qpdf/QPDF.hh>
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

// A page of 400 by 120 points that shows `word` as an image only: the word
// set in Helvetica, rendered by pdftoppm to a grey image, drawn on the page
// smoothed (/Interpolate) and through a transfer function, as scanners'
// files may ask.
void write_scan_pdf(const TempFolder& folder, const std::string& path, const std::string& word) {
  const std::string stem = folder.file("scan");
  ASSERT_EQ(run_command({"/usr/bin/pdftoppm", "-r", "150", "-gray", "-singlefile", word_pdf(folder, word), stem}).exit_code,
            0);
  std::ifstream in(stem + ".pgm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, max = 0;
  in >> magic >> width >> height >> max;
  in.get();
  const std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(magic, "P5");
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  write_bytes(path, pdf_of_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 120] /Contents 4 0 R "
                                    "/Resources << /XObject << /Im1 5 0 R >> /ExtGState << /G1 << /TR /Identity >> "
                                    ">> >> >>",
                                    "<< >>\nstream\nq /G1 gs 400 0 0 120 0 0 cm /Im1 Do Q\nendstream",
                                    "<< /Type /XObject /Subtype /Image /Interpolate true /Width " + std::to_string(width) +
                                        " /Height " + std::to_string(height) +
                                        " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
                                        std::to_string(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream"}));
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

// A scanned PDF and a photograph (set on its page of the document's size
// first) are read; a typed exhibit goes in as it is.
TEST_F(SearchablePdfA, OcrMakesScannedAndPhotographedExhibitsSearchable) {
  const std::string photo = folder.file("Exhibits/Ex. 3 Photo.png");
  write_photo_png(folder, photo, kPhotographedWord);
  write_document_pdf(document, {"Exhibits/Ex. 1 Scan.pdf", "Exhibits/Ex. 2 Typed.pdf", "Exhibits/Ex. 3 Photo.png"});
  FilingRequest filing = request({scan, typed, photo});
  filing.ocr = true;
  const Result<FilingResult> built = filing::build_filing_pdf(office::system_env(), filing);
  ASSERT_TRUE(built.ok()) << built.status().message();
  EXPECT_TRUE(built->problems.empty()) << built->problems.front().message;
  ASSERT_EQ(built->exhibits.size(), 3u);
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
  EXPECT_EQ(qpdf_check_problems(output), "");
  Result<std::vector<int>> without_text = office::read_image_pages_without_text(output);
  ASSERT_TRUE(without_text.ok());
  EXPECT_TRUE(without_text->empty());
  EXPECT_EQ(pdf_page_text(scan, 1), "\f") << "the exhibit itself is only read";
}

// Only exhibits with pages that show an image without text go to OCRmyPDF,
// and one it fails on goes in as it is, with the problem.
TEST_F(SearchablePdfA, OcrThatFailsLeavesTheExhibitInWithoutTextAndSaysWhy) {
  const PathOfOwnPrograms path(folder.file("bin"));
  const std::string calls = folder.file("ocrmypdf calls");
  path.add("tesseract", "exit 0\n");
  path.add("ocrmypdf", "echo \"$@\" >> '" + calls + "'\necho 'tesseract ran out of memory' >&2\nexit 7\n");
  FilingRequest filing = request({scan, typed});
  filing.ocr = true;
  const Result<FilingResult> built = filing::build_filing_pdf(office::system_env(), filing);
  ASSERT_TRUE(built.ok()) << built.status().message();
  ASSERT_EQ(built->problems.size(), 1u);
  EXPECT_EQ(built->problems[0].file, scan);
  EXPECT_EQ(built->problems[0].message,
            "Its pages without text could not be made searchable: ocrmypdf exited with status 7 "
            "(ocrmypdf said: tesseract ran out of memory)");
  EXPECT_TRUE(built->exhibits[0].included);
  EXPECT_EQ(built->page_count, 3);
  const std::string called = read_bytes(calls);
  EXPECT_EQ(called.find("--skip-text --output-type pdf --optimize 0 -l eng --quiet " + scan + " "), 0u) << called;
  EXPECT_EQ(called.find(typed), std::string::npos) << "an exhibit with text is not read";
  EXPECT_EQ(std::count(called.begin(), called.end(), '\n'), 1);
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
