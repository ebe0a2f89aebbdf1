// The document's PDF in a run: exported beside its place, its page links
// made relative, its links checked against the document's, and put in place
// only when they are right. The export is a document whose PDF holds the
// links the test chooses, as an exporter might write them.
#include <filesystem>

#include "office/pdf/pdf_links.h"
#include "tests/link/run_fixture.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/test_files.h"
#include "tests/word/pdf_fixture.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

using ::testing::HasSubstr;

class PdfOutputTest : public RunTest {
 protected:
  // A brief citing Ex. 5 at page 3, the exhibit in Exhibits/.
  void SetUp() override {
    folder.mkdir("Exhibits");
    folder.touch("Exhibits/Ex. 5.pdf");
    brief = open_brief({"P See Ex. 5 at p. 3."});
  }

  LinkOptions page_options() const {
    LinkOptions link = options();
    link.exhibit_folder = folder.file("Exhibits");
    link.page_links = true;
    link.page_example = "Ex. 5 at p. 12";
    link.page_number = "12";
    return link;
  }

  // Runs with the PDF at `pdf` (relative to the folder), exported as `bytes`.
  RunResult run_exported_as(const std::string& bytes, const std::string& pdf) {
    ExportedAs document(*brief, bytes);
    OutputPaths paths;
    paths.document = folder.file("Linked-" + std::to_string(++runs_) + ".docx");
    paths.pdf = folder.str() + "/" + pdf;
    paths.replace = Replace::yes;
    RunResult result = run(document, page_options(), paths);
    exported_to = document.exported_to;
    return result;
  }

  std::unique_ptr<DocxLinkable> brief;
  std::optional<std::string> exported_to;

 private:
  int runs_ = 0;
};

// An exporter that wrote a page link as an absolute address with an encoded
// "#": the link becomes relative to the PDF's folder with a literal "#page=",
// and a web link keeps its place with its "#".
TEST_F(PdfOutputTest, EncodedPageLinksAreRewrittenIntoRelativeOnes) {
  const std::string exhibit = "file://" + folder.str() + "/Exhibits/Ex.%205.pdf%23page=3";
  const RunResult result = run_exported_as(pdf_with_links({exhibit, "https://example.com/a%23page=2"}), "Out/Brief.pdf");
  ASSERT_TRUE(result.outcome.pdf_output) << result.outcome.pdf_status.message();
  const office::LinkCensus census = office::census_pdf_links(folder.file("Out/Brief.pdf"));
  EXPECT_FALSE(census.needs_fix);
  EXPECT_EQ(census.uris, (std::vector<std::string>{"../Exhibits/Ex.%205.pdf#page=3", "https://example.com/a#page=2"}));
  EXPECT_EQ(qpdf_check_problems(folder.file("Out/Brief.pdf")), "");
}

// A PDF whose links are right already, or that has none, is put in place
// byte for byte.
TEST_F(PdfOutputTest, PdfsThatNeedNoRewriteArePublishedAsExported) {
  for (const std::string& bytes :
       {pdf_with_links({"Exhibits/Ex.%205.pdf#page=3"}), pdf_with_links({})}) {
    const RunResult result = run_exported_as(bytes, "Same.pdf");
    ASSERT_TRUE(result.outcome.pdf_output) << result.outcome.pdf_status.message();
    EXPECT_EQ(read_bytes(folder.file("Same.pdf")), bytes);
  }
}

// A PDF whose links cannot be made to point where the document's point is
// never put at the chosen path: the reason is given, and a file already
// there stays. Here two exhibits' names hold a double quote, which an
// exporter may cut the link at, and the one link of the PDF could be either.
TEST_F(PdfOutputTest, APdfWhoseLinksCannotBeMadeRightIsNeverPublished) {
  folder.touch("Exhibits/Ex. 15 \"a\" copy.pdf");
  folder.touch("Exhibits/Ex. 16 \"b\" copy.pdf");
  write_bytes(folder.file("Linked.pdf"), "an earlier PDF");
  auto quoted = open_brief({"P See Ex. 15 and Ex. 16."}, office::system_env(), "Quoted.docx");
  ExportedAs document(*quoted, pdf_with_links({"copy.pdf"}));
  OutputPaths paths;
  paths.document = folder.file("Quoted_with_links.docx");
  paths.pdf = folder.file("Linked.pdf");
  paths.replace = Replace::yes;
  LinkOptions link = options();
  link.exhibit_folder = folder.file("Exhibits");
  const RunResult result = run(document, link, paths);
  EXPECT_TRUE(result.outcome.ok()) << result.outcome.status.message();
  EXPECT_EQ(result.outcome.links(), 2);
  EXPECT_FALSE(result.outcome.pdf_output);
  EXPECT_THAT(result.outcome.pdf_status.message(),
              HasSubstr("Some links of the PDF do not point where the document's links point"));
  EXPECT_EQ(read_file(folder.file("Linked.pdf")), "an earlier PDF");
}

// What the exporter wrote is no PDF: its links cannot be read, so a
// document with links gets no PDF (with the reason and a warning), while a
// document without links, which has nothing to check, gets it as written.
TEST_F(PdfOutputTest, AnExportWhoseLinksCannotBeReadIsPublishedOnlyWithoutLinks) {
  const RunResult linked = run_exported_as("this is not a PDF", "Unread.pdf");
  EXPECT_FALSE(linked.outcome.pdf_output);
  EXPECT_FALSE(linked.outcome.pdf_status.ok());
  EXPECT_FALSE(fs::exists(folder.file("Unread.pdf")));
  ASSERT_FALSE(linked.outcome.warnings.empty());
  EXPECT_THAT(linked.outcome.warnings.back(), HasSubstr("Could not read the links of the PDF"));

  auto plain = open_brief({"P No citation here."}, office::system_env(), "Plain.docx");
  ExportedAs document(*plain, "this is not a PDF");
  OutputPaths paths;
  paths.document = folder.file("Plain_with_links.docx");
  paths.pdf = folder.file("Plain.pdf");
  const RunResult unlinked = run(document, options(), paths);
  ASSERT_TRUE(unlinked.outcome.pdf_output) << unlinked.outcome.pdf_status.message();
  EXPECT_EQ(read_file(folder.file("Plain.pdf")), "this is not a PDF");
}

TEST_F(PdfOutputTest, TheTargetPathIsTakenPlainAndItsFolderMade) {
  const RunResult result = run_exported_as(pdf_with_links({}), "a//b/./c/../d/Brief.pdf");
  ASSERT_TRUE(result.outcome.pdf_output) << result.outcome.pdf_status.message();
  EXPECT_TRUE(fs::is_regular_file(folder.file("a/b/d/Brief.pdf")));
  EXPECT_FALSE(fs::exists(folder.file("a/b/c"))) << "no folder the path only passes through";
  ASSERT_TRUE(exported_to);
  EXPECT_EQ(fs::path(*exported_to).parent_path().lexically_normal(), fs::path(folder.file("a/b/d")));
}

// A PDF whose folder cannot be made (a file stands in the way) is refused
// with the other outputs' checks, before anything is written or exported.
TEST_F(PdfOutputTest, APdfWhoseFolderCannotBeMadeIsRefusedBeforeAnythingIsWritten) {
  folder.touch("blocker");
  const RunResult result = run_exported_as(pdf_with_links({}), "blocker/inside/Brief.pdf");
  EXPECT_FALSE(result.outcome.ok());
  EXPECT_THAT(result.outcome.status.message(), HasSubstr(folder.file("blocker")));
  EXPECT_FALSE(result.outcome.document_output);
  EXPECT_FALSE(result.outcome.pdf_output);
  EXPECT_FALSE(exported_to);
}

}  // namespace
}  // namespace parvello::testing
