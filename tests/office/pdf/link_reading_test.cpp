// Reading a PDF's links for a check, and mending an export's links: every
// kind of link a reader follows, link objects that QPDF has to drop, and the
// targets LibreOffice cuts short.
#include <gtest/gtest.h>

#include <filesystem>

#include "office/files/system_env.h"
#include "office/files/office_error.h"
#include "office/pdf/pdf_link_list.h"
#include "office/pdf/pdf_link_repair.h"
#include "office/pdf/pdf_links.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/temp_folder.h"

namespace parvello::testing {
namespace {

using office::PdfLinkKind;

// Nested arrays deeper than QPDF parses: it drops the object holding them.
std::string too_deep() { return std::string(10000, '[') + std::string(10000, ']'); }

// Runs the census with standard output captured and dropped, so that whatever it prints stays out
// of the test's log. The URIs come back in the census's own order.
std::vector<std::string> uris_of(const std::string& path) {
  ::testing::internal::CaptureStdout();
  auto census = office::census_pdf_links(path);
  ::testing::internal::GetCapturedStdout();
  return census.uris;
}

// A link that cannot be read must make the whole reading fail; a shorter list would pass for a
// complete one. The census reports this by throwing, the other two by a status.
TEST(PdfLinkReading, LinkObjectsQpdfDropsMakeEveryReaderFail) {
  TempFolder folder;
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots 4 0 R >>";
  const std::string link = "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /A << /S /URI /URI (Ex.pdf) >> >>";
  const std::string deep_link =
      "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /A << /S /URI /URI (Ex2.pdf) /X " + too_deep() + " >> >>";
  // Objects are numbered by position, so /Annots is object 4 in both files. In the first the array
  // is fine and one of its two links, object 6, is dropped; in the second the array itself is
  // dropped, and the readable link 5 is no longer reached from the page.
  const std::vector<std::pair<std::string, std::vector<std::string>>> files = {
      {"a dropped annotation", {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                page, "[5 0 R 6 0 R]", link, deep_link}},
      {"a dropped /Annots array", {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   page, "[5 0 R " + too_deep() + "]", link}},
  };
  for (const auto& [what, objects] : files) {
    const std::string path = folder.file("Hostile.pdf");
    write_bytes(path, pdf_of_objects(objects));
    ::testing::internal::CaptureStdout();
    try {
      office::census_pdf_links(path);
      // Reached only when the census did not throw, which is the failure this test looks for.
      ADD_FAILURE() << what << ": the census counted links it could not all read";
    } catch (const office::OfficeError& error) {
      EXPECT_NE(std::string(error.what()).find("Could not read the links"), std::string::npos) << error.what();
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(office::read_pdf_links(path).status().code(), Status::Code::corrupt) << what;
    EXPECT_EQ(office::repair_pdf_links(office::system_env(), path, {"Ex.pdf"}).status().code(), Status::Code::corrupt) << what;
  }
}

TEST(PdfLinkReading, AFileQpdfRepairsOnOpeningStillGivesItsLinks) {
  TempFolder folder;
  std::string bytes = pdf_of_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
       "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /A << /S /URI /URI (Ex.pdf) >> >>"});
  // "startxref\n" has 10 characters, so this overwrites the first digit of the offset after it:
  // 400, say, would become 900. The length of the file stays the same, and QPDF has to rebuild its
  // table by searching for the objects.
  bytes.replace(bytes.rfind("startxref\n") + 10, 1, "9");  // points into nowhere
  write_bytes(folder.file("Damaged.pdf"), bytes);
  EXPECT_EQ(uris_of(folder.file("Damaged.pdf")), (std::vector<std::string>{"Ex.pdf"}));
  auto links = office::read_pdf_links(folder.file("Damaged.pdf"));
  ASSERT_TRUE(links.ok()) << links.status().message();
  EXPECT_EQ(links->links.size(), 1u);
}

TEST(PdfLinkReading, EveryKindOfLinkWithWhereItGoes) {
  TempFolder folder;
  const std::string path = folder.file("Links.pdf");
  // Objects 3 and 4 are pages 1 and 2, and object 5 holds the annotations. Named destinations come
  // in both forms: the name /second is found in the catalog's /Dests and leads to page 2, the
  // string "by-string" in the name tree, object 6, and leads to page 1.
  write_bytes(path, pdf_of_objects({
                        "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 6 0 R >> /Dests << /second [4 0 R /Fit] >> >>",
                        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots 5 0 R >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                        "["
                        "<< /Subtype /Link /Rect [0 0 9 9] /A << /S /URI /URI (Exhibits/Ex.%205.pdf#page=2) >> >>"
                        "<< /Subtype /Link /Rect [0 0 9 9] /Dest [4 0 R /Fit] >>"
                        "<< /Subtype /Link /Rect [0 0 9 9] /A << /S /GoTo /D [7 /Fit] >> >>"
                        "<< /Subtype /Link /Rect [0 0 9 9] /Dest /second >>"
                        "<< /Subtype /Link /Rect [0 0 9 9] /Dest (by-string) >>"
                        "<< /Subtype /Link /Rect [0 0 9 9] /Dest (nowhere) >>"
                        "<< /Subtype /Link /Rect [0 0 9 9] /A << /S /Launch /F (Ex. 6.docx) >> >>"
                        "<< /Subtype /Link /Rect [0 0 9 9] /A << /S /GoToR /F << /Type /Filespec /UF (Ex. 7.pdf) >>"
                        " /D [2 /Fit] >> >>"
                        "<< /Subtype /Link /Rect [0 0 9 9] /A << /S /JavaScript /JS (app.alert(1)) >> >>"
                        "<< /Subtype /Text /Rect [0 0 9 9] /Contents (a note) >>"
                        "]",
                        "<< /Names [(by-string) [3 0 R /Fit]] >>",
                    }));
  auto list = office::read_pdf_links(path);
  ASSERT_TRUE(list.ok()) << list.status().message();
  EXPECT_EQ(list->page_count, 2);
  struct Expected {
    PdfLinkKind kind;
    std::string target;
    std::optional<long long> page;
  };
  // Eight entries for ten annotations: the JavaScript link and the text note are not listed.
  // Target pages count from 1 while the PDF counts from 0, so [7 /Fit] means page 8 and, in a file
  // of two pages, gives no page. The remote [2 /Fit] gives page 3, which is not held against this
  // file's page count.
  const std::vector<Expected> expected = {
      {PdfLinkKind::uri, "Exhibits/Ex.%205.pdf#page=2", std::nullopt},
      {PdfLinkKind::internal, "", 2},
      {PdfLinkKind::internal, "", std::nullopt},  // page 8 of 2
      {PdfLinkKind::internal, "", 2},
      {PdfLinkKind::internal, "", 1},
      {PdfLinkKind::internal, "", std::nullopt},  // no such name
      {PdfLinkKind::launch, "Ex. 6.docx", std::nullopt},
      {PdfLinkKind::remote, "Ex. 7.pdf", 3},
  };
  // Stops the test when the sizes differ, since the loop indexes both lists by the same number.
  ASSERT_EQ(list->links.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list->links[i].page, 1) << i;
    EXPECT_EQ(list->links[i].kind, expected[i].kind) << i;
    EXPECT_EQ(list->links[i].target, expected[i].target) << i;
    EXPECT_EQ(list->links[i].target_page, expected[i].page) << i;
  }
  EXPECT_EQ(office::pdf_page_count(path).value(), 2);
  // A file that does not exist is reported here as corrupt, not as not_found.
  EXPECT_EQ(office::pdf_page_count(folder.file("Gone.pdf")).status().code(), Status::Code::corrupt);
}

// `after` runs parallel to `exported`: entry i is what the link with URI i must hold after the
// repair. `missing` lists targets for which no link was found.
struct RepairCase {
  const char* name;
  std::vector<std::string> exported;  // the URIs of the PDF
  std::vector<std::string> targets;   // the document's links
  std::vector<std::string> after;     // the URIs once repaired
  std::vector<std::string> missing;
};

TEST(PdfLinkRepair, LinksTracedBackToTheDocumentsTargets) {
  const std::string quoted = "Exhibits/Ex. 15 \"quoted\" copy.pdf";
  const std::string quoted_uri = "Exhibits/Ex.%2015%20%22quoted%22%20copy.pdf";
  // In the first case "copy.pdf" is what is left of the quoted name after its last quote, and "3"
  // is what is left of the same target with "#page=3"; each gets its full target back, with blanks
  // as %20 and quotes as %22. The web address matches no target and stays. In the second case "#"
  // becomes %23, as a reader would otherwise take "2.pdf" for a fragment.
  const std::vector<RepairCase> cases = {
      {"LibreOffice cuts at a double quote",
       {"copy.pdf", "3", "Exhibits/Ex.%205.pdf", "copy.pdf", "https://court.example"},
       {quoted, quoted + "#page=3", "Exhibits/Ex. 5.pdf"},
       {quoted_uri, quoted_uri + "#page=3", "Exhibits/Ex.%205.pdf", quoted_uri, "https://court.example"},
       {}},
      {"a \"#\" of a file name left unescaped",
       {"Exhibits/Ex.%209%20Sons%20#2.pdf"},
       {"Exhibits/Ex. 9 Sons #2.pdf"},
       {"Exhibits/Ex.%209%20Sons%20%232.pdf"},
       {}},
      {"a link the author made stays; a target with no link is reported",
       {"notes.txt", "Exhibits/Ex.%205.pdf#page=2"},
       {"Exhibits/Ex. 5.pdf#page=2", "Exhibits/Ex. 6.pdf"},
       {"notes.txt", "Exhibits/Ex.%205.pdf#page=2"},
       {"Exhibits/Ex. 6.pdf"}},
  };
  for (const RepairCase& c : cases) {
    TempFolder folder;
    const std::string path = folder.file("Brief.pdf");
    TestPdf layout;
    layout.pages.resize(2);
    // Spreads the links over two pages in turn: of five, numbers 0, 2 and 4 go on the first page,
    // 1 and 3 on the second.
    for (std::size_t i = 0; i < c.exported.size(); ++i) layout.pages[i % 2].push_back({c.exported[i]});
    write_test_pdf(path, layout);
    auto repair = office::repair_pdf_links(office::system_env(), path, c.targets);
    ASSERT_TRUE(repair.ok()) << c.name << ": " << repair.status().message();
    // The census lists links page by page, so the expected URIs are put in the same order: entries
    // 0, 2, 4 and then 1, 3.
    std::vector<std::string> expected_order;
    for (int page : {0, 1}) {
      for (std::size_t i = page; i < c.after.size(); i += 2) expected_order.push_back(c.after[i]);
    }
    EXPECT_EQ(uris_of(path), expected_order) << c.name;
    EXPECT_EQ(repair->missing, c.missing) << c.name;
    // The rewritten file must also pass QPDF's check, since right URIs alone would not show a
    // damaged structure.
    EXPECT_EQ(qpdf_check_problems(path), "") << c.name;
  }
}

TEST(PdfLinkRepair, NothingWrittenWhenNothingIsWrongOrALinkIsAmbiguous) {
  TempFolder folder;
  const std::string path = folder.file("Brief.pdf");
  TestPdf layout;
  layout.pages = {{{"Exhibits/Ex.%205.pdf"}, {"copy.pdf"}}};
  write_test_pdf(path, layout);
  const std::string before = read_bytes(path);

  // "copy.pdf" could be the rest of either quoted name, so the repair fails, names the link and
  // its page, and leaves the file as it was, byte for byte.
  auto ambiguous = office::repair_pdf_links(office::system_env(), path, {"Exhibits/Ex. 5.pdf", "A \"x\" copy.pdf", "B \"y\" copy.pdf"});
  ASSERT_FALSE(ambiguous.ok());
  EXPECT_EQ(ambiguous.status().code(), Status::Code::failed);
  EXPECT_NE(ambiguous.status().message().find("'copy.pdf' (page 1)"), std::string::npos)
      << ambiguous.status().message();
  EXPECT_EQ(read_bytes(path), before);

  // Works on the same file, which the failed repair must have left unchanged. With no quoted
  // target given, "copy.pdf" counts as the author's own link, so only one of the two links is
  // checked and nothing is written.
  auto sound = office::repair_pdf_links(office::system_env(), path, {"Exhibits/Ex. 5.pdf"});
  ASSERT_TRUE(sound.ok());
  EXPECT_TRUE(sound->repaired.empty());
  EXPECT_EQ(sound->links_checked, 1);
  EXPECT_EQ(read_bytes(path), before);
}

}  // namespace
}  // namespace parvello::testing
