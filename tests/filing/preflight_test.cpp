// The preflight of a PDF against a court's profile: each seeded defect is
// caught with its line, each profile is broken by one file and met by
// another, and our own filing PDF and a LibreOffice export raise no false
// alarm. The fixtures are written by QPDF in the test and read back by
// `qpdf --check` before they are judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "filing/filing_pdf.h"
#include "filing/preflight.h"
#include "office/files/system_env.h"
#include "tests/office/pdf/filing_fixtures.h"
#include "tests/office/pdf/hostile_pdfs.h"
#include "tests/office/pdf/preflight_pdfs.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/temp_folder.h"

namespace parvello::testing {
namespace {

using filing::CourtProfile;
using Lines = std::vector<std::string>;

CourtProfile profile(const std::string& name) {
  Result<CourtProfile> found = filing::find_court_profile(name);
  if (!found.ok()) throw std::runtime_error(found.status().message());
  return *found;
}

class Preflight : public ::testing::Test {
 protected:
  // The problems of a file written from `layout`, which QPDF finds sound.
  Lines problems_of(const SeededPdf& layout, const std::string& court) {
    const std::string path = folder.file("Seeded " + std::to_string(++written_) + ".pdf");
    write_seeded_pdf(path, layout);
    if (layout.encryption != Encryption::user_password) {
      EXPECT_EQ(qpdf_check_problems(path), "");
    }
    last_path = path;
    return filing::preflight_pdf(path, profile(court));
  }

  TempFolder folder;
  std::string last_path;

 private:
  int written_ = 0;
};

SeededPdf with(const std::function<void(SeededPdf&)>& change, SeededPdf layout = SeededPdf()) {
  change(layout);
  return layout;
}

// Each defect alone in a file that otherwise meets the court's profile: the
// one line that names it, and no other.
TEST_F(Preflight, EachSeededDefectIsCaughtWithItsLine) {
  const SeededPdf clean = filing_for_every_court();
  struct Case {
    std::string defect;
    std::string court;
    SeededPdf layout;
    std::string line;  // "{path}" stands for the file's path
  };
  const std::vector<Case> cases = {
      {"image-only page", "ca2", with([](SeededPdf& p) { p.pages = 3, p.image_only = {2, 3}; }),
       "pages 2-3 show an image but no text (not searchable)"},
      {"JavaScript", "generic", with([](SeededPdf& p) { p.link_action = "<< /S /JavaScript /JS (app.alert(1)) >>"; }),
       "active content on page 1: a link that runs JavaScript"},
      {"launch action", "generic", with([](SeededPdf& p) { p.link_action = "<< /S /Launch /F (calc.exe) >>"; }),
       "active content on page 1: a link that runs a Launch action (it starts a program or opens a file)"},
      {"embedded file", "generic", with([](SeededPdf& p) { p.embedded_file = true; }),
       "active content in the document: embedded files (/Names /EmbeddedFiles)"},
      {"outside link", "tx",
       with([](SeededPdf& p) { p.link_action = "<< /S /URI /URI (https://example.com/) >>"; }, clean),
       "page 1: a link outside the file (https://example.com/)"},
      {"link to another file", "tx",
       with([](SeededPdf& p) { p.link_action = "<< /S /GoToR /F (Ex. 5.pdf) /D [0 /Fit] >>"; }, clean),
       "page 1: a link outside the file (Ex. 5.pdf)"},
      {"encrypted, opens freely", "generic", with([](SeededPdf& p) { p.encryption = Encryption::owner_only; }),
       "it is encrypted"},
      {"encrypted with a password", "generic", with([](SeededPdf& p) { p.encryption = Encryption::user_password; }),
       "Could not read PDF {path}: it is encrypted and needs a password"},
      {"missing bookmark", "cal-8.74", with([](SeededPdf& p) { p.bookmarks.pop_back(); }, clean),
       "no bookmark for Ex. 7"},
      {"no bookmarks where no exhibit is labelled", "cal-8.74",
       with([](SeededPdf& p) { p.bookmarks.clear(), p.labels = {{0, ""}}; }, clean), "it has no bookmarks"},
      {"no page labels", "cal-8.74", with([](SeededPdf& p) { p.labels.clear(); }, clean), "it has no page labels"},
      {"font not embedded", "generic", with([](SeededPdf& p) { p.font = "Garamond"; }),
       "the font Garamond (first used on page 1) is not embedded"},
      {"standard font under PDF/A", "ny-1245", with([](SeededPdf& p) { p.text = true; }, clean),
       "the font Helvetica (first used on page 1) is not embedded"},
      {"not opening with bookmarks", "ny-1245", with([](SeededPdf& p) { p.opens_with_bookmarks = false; }, clean),
       "it does not open with the bookmarks panel (/PageMode /UseOutlines)"},
      {"over the page cap", "ca9-er", with([](SeededPdf& p) { p.pages = 301, p.text = false; }),
       "it has 301 pages, over the cap of 300 pages a volume"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defect);
    const Lines lines = problems_of(c.layout, c.court);
    std::string line = c.line;
    if (const std::size_t at = line.find("{path}"); at != std::string::npos) line.replace(at, 6, last_path);
    EXPECT_EQ(lines, Lines{line});
  }
}

TEST_F(Preflight, PdfAIsCheckedByItsMarkers) {
  const SeededPdf unmarked = with([](SeededPdf& p) { p.pdfa_markers = false; }, filing_for_every_court());
  EXPECT_EQ(problems_of(unmarked, "ny-1245"),
            (Lines{"it is not marked as PDF/A (no pdfaid identification in its XMP metadata)",
                   "it has no PDF/A output intent (/OutputIntents)"}));
  CourtProfile level = profile("ny-1245");
  level.pdfa = "1b";
  EXPECT_EQ(filing::preflight_pdf(folder.file("Seeded 1.pdf"), level).size(), 2u);
  write_seeded_pdf(folder.file("Marked.pdf"), filing_for_every_court());
  EXPECT_EQ(filing::preflight_pdf(folder.file("Marked.pdf"), level), Lines{"it is marked as PDF/A-2b, not PDF/A-1b"});
}

// Every piece of active content is refused, whatever the court.
TEST_F(Preflight, EveryPieceOfActiveContentIsALine) {
  const std::string path = folder.file("Active.pdf");
  write_bytes(path, pdf_with_active_content());
  const Lines lines = filing::preflight_pdf(path, profile("generic"));
  EXPECT_EQ(lines.size(), kPageActiveContent.size() + kDocumentActiveContent.size());
  for (const std::string& what : kDocumentActiveContent) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), "active content in the document: " + what), lines.end()) << what;
  }
  for (const std::string& what : kPageActiveContent) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), "active content on page 1: " + what), lines.end()) << what;
  }
}

TEST_F(Preflight, TheSizeCapHoldsToTheByte) {
  office::PdfFacts facts;
  CourtProfile small = profile("generic");
  small.size_cap_bytes = 1000;
  facts.size = 1000;
  EXPECT_EQ(filing::preflight_problems(facts, small), Lines{});
  facts.size = 1001;
  EXPECT_EQ(filing::preflight_problems(facts, small), Lines{"it is 1001 bytes, over the cap of 1000 bytes a file"});
  // A file on disk, read for its size.
  write_seeded_pdf(folder.file("Small.pdf"), SeededPdf());
  const long long size = static_cast<long long>(std::filesystem::file_size(folder.file("Small.pdf")));
  small.size_cap_bytes = size - 1;
  EXPECT_EQ(filing::preflight_pdf(folder.file("Small.pdf"), small),
            Lines{"it is " + std::to_string(size) + " bytes, over the cap of " + std::to_string(size - 1) +
                  " bytes a file"});
}

// Each court's profile on a file that breaks it (by its own rule, where a
// file can show it) and on one that meets it. A size cap is shown on the
// facts of the passing file one byte over it.
TEST_F(Preflight, EachProfileIsBrokenByOneFileAndMetByAnother) {
  const SeededPdf clean = filing_for_every_court();
  struct Case {
    std::string court;
    SeededPdf breaks;
    std::string line;
  };
  const SeededPdf scanned = with([](SeededPdf& p) { p.image_only = {2}; }, clean);
  const SeededPdf javascript = with([](SeededPdf& p) { p.link_action = "<< /S /JavaScript /JS (1) >>"; }, clean);
  const std::vector<Case> cases = {
      {"generic", javascript, "active content on page 1: a link that runs JavaScript"},
      {"cacd", javascript, "active content on page 1: a link that runs JavaScript"},
      {"cand", javascript, "active content on page 1: a link that runs JavaScript"},
      {"gand", javascript, "active content on page 1: a link that runs JavaScript"},
      {"ca9-er", with([](SeededPdf& p) { p.pages = 301, p.labels = {}, p.bookmarks = {}; }, clean),
       "it has 301 pages, over the cap of 300 pages a volume"},
      {"cafc", javascript, "active content on page 1: a link that runs JavaScript"},
      {"ca2", scanned, "page 2 shows an image but no text (not searchable)"},
      {"cal-8.74", with([](SeededPdf& p) { p.bookmarks = {{"Brief", 0}, {"Ex. 50", 1}, {"Ex. 7", 2}}; }, clean),
       "no bookmark for Ex. 5"},
      {"ny-1245", scanned, "page 2 shows an image but no text (not searchable)"},
      {"tx", with([](SeededPdf& p) { p.link_action = "<< /S /URI /URI (http://x.test/) >>"; }, clean),
       "page 1: a link outside the file (http://x.test/)"},
  };
  write_seeded_pdf(folder.file("Meets.pdf"), clean);
  const SeededPdf searchable = with([](SeededPdf& p) { p.text = true, p.image_pages = {2}; }, clean);
  write_seeded_pdf(folder.file("Searchable.pdf"), searchable);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.court);
    EXPECT_EQ(problems_of(c.breaks, c.court), Lines{c.line});
    const CourtProfile court = profile(c.court);
    EXPECT_EQ(filing::preflight_pdf(folder.file("Meets.pdf"), court), Lines{});
    // A scan with its text layer meets every court that does not want PDF/A
    // (whose fonts must be embedded).
    if (!court.pdfa) {
      EXPECT_EQ(filing::preflight_pdf(folder.file("Searchable.pdf"), court), Lines{});
    }
    if (!court.size_cap_bytes) continue;
    Result<office::PdfFacts> facts = office::read_pdf_facts(folder.file("Meets.pdf"), office::ImageText::read);
    ASSERT_TRUE(facts.ok()) << facts.status().message();
    facts->size = *court.size_cap_bytes + 1;
    EXPECT_EQ(filing::preflight_problems(*facts, court),
              Lines{"it is " + std::to_string(*court.size_cap_bytes + 1) + " bytes, over the cap of " +
                    std::to_string(*court.size_cap_bytes) + " bytes a file"});
  }
}

// Our own filing PDF (a document linking two exhibits, one with bookmarks
// and a web link of its own) meets every court that does not want PDF/A.
TEST_F(Preflight, OurFilingPdfRaisesNoFalseAlarm) {
  folder.mkdir("Exhibits");
  write_exhibit_pdf(folder.file("Exhibits/Ex. 5.pdf"), "Ex. 5", {3, {{"Terms", 1, {}}}, true, {}, ""});
  write_exhibit_pdf(folder.file("Exhibits/Ex. 7 Letter.pdf"), "Ex. 7", {2, {}, false, {}, ""});
  write_bytes(folder.file("Brief.pdf"),
              pdf_of_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots ["
                              "<< /Type /Annot /Subtype /Link /Rect [72 700 300 714] /A << /S /URI "
                              "/URI (Exhibits/Ex.%205.pdf#page=2) >> >> "
                              "<< /Type /Annot /Subtype /Link /Rect [72 680 300 694] /A << /S /URI "
                              "/URI (Exhibits/Ex.%207%20Letter.pdf) >> >>] >>"}));
  filing::FilingRequest request;
  request.document_pdf = folder.file("Brief.pdf");
  request.document_title = "Brief";
  request.citations = {{folder.file("Exhibits/Ex. 5.pdf"), "5", "Exhibits/Ex. 5.pdf#page=2"},
                       {folder.file("Exhibits/Ex. 7 Letter.pdf"), "7", "Exhibits/Ex. 7 Letter.pdf"}};
  for (bool slip_sheets : {false, true}) {
    SCOPED_TRACE(slip_sheets ? "with slip sheets" : "without slip sheets");
    request.slip_sheets = slip_sheets;
    request.output = folder.file(slip_sheets ? "Filing with sheets.pdf" : "Filing.pdf");
    Result<filing::FilingResult> built = filing::build_filing_pdf(office::system_env(), request);
    ASSERT_TRUE(built.ok()) << built.status().message();
    ASSERT_TRUE(built->complete());
    ASSERT_EQ(qpdf_check_problems(request.output), "");
    const Result<std::vector<CourtProfile>> courts = filing::court_profiles();
    ASSERT_TRUE(courts.ok());
    for (const CourtProfile& court : *courts) {
      if (court.pdfa) continue;
      EXPECT_EQ(filing::preflight_pdf(request.output, court), Lines{}) << court.name;
    }
  }
}

// A small .docx as LibreOffice exports it: embedded fonts, text on every
// page, no bookmarks. It meets every court that asks for none of what it
// lacks (bookmarks, page labels, PDF/A).
TEST_F(Preflight, ALibreOfficeExportRaisesNoFalseAlarm) {
  const std::string docx = write_brief_docx(
      folder.file("Short.docx"), {{{{"Plaintiff moves for summary judgment.", ""}}}, {{{"See Ex. 5.", ""}}}});
  const std::string pdf = export_with_libreoffice(docx);
  for (const std::string court : {"generic", "cacd", "cand", "gand", "ca9-er", "cafc", "ca2"}) {
    EXPECT_EQ(filing::preflight_pdf(pdf, profile(court)), Lines{}) << court;
  }
  EXPECT_EQ(filing::preflight_pdf(pdf, profile("tx")), (Lines{"it has no bookmarks", "it has no page labels"}));
}

}  // namespace
}  // namespace parvello::testing
