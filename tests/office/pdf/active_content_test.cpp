// The active content of a PDF as the link check reports it: every piece,
// where it is, in words a filer understands.
#include "office/pdf/active_content.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/office/pdf/filing_fixtures.h"
#include "tests/office/pdf/hostile_pdfs.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/temp_folder.h"

namespace parvello::office {
namespace {

using testing::TempFolder;

TEST(ActiveContent, EveryPieceIsFoundWithItsPage) {
  TempFolder folder;
  testing::write_bytes(folder.file("Active.pdf"), testing::pdf_with_active_content());
  Result<std::vector<ActiveContent>> found = read_pdf_active_content(folder.file("Active.pdf"));
  ASSERT_TRUE(found.ok()) << found.status().message();
  std::vector<std::string> document;
  std::vector<std::string> page;
  // Page 0 stands for the document itself, and pages count from 1. Splitting keeps the order of
  // the report, so the comparisons below check order as well as wording.
  for (const ActiveContent& piece : *found) (piece.page == 0 ? document : page).push_back(piece.what);
  EXPECT_EQ(document, testing::kDocumentActiveContent);
  EXPECT_EQ(page, testing::kPageActiveContent);
  // Read only: the file keeps all of it.
  EXPECT_EQ(read_pdf_active_content(folder.file("Active.pdf"))->size(), found->size());
}

TEST(ActiveContent, NoneInAPlainPdf) {
  TempFolder folder;
  // Three pages, a bookmark, a link through a named destination and a web link: ordinary
  // navigation, none of which may be reported, although the named destination also puts a /Names
  // dictionary in the catalog.
  testing::write_exhibit_pdf(folder.file("Ex. 5.pdf"), "Ex. 5", {3, {{"Intro", 0, {}}}, true, {"https://a.example/"}, ""});
  Result<std::vector<ActiveContent>> found = read_pdf_active_content(folder.file("Ex. 5.pdf"));
  ASSERT_TRUE(found.ok()) << found.status().message();
  EXPECT_TRUE(found->empty());
}

TEST(ActiveContent, AFifoIsNotReadButSaidToBeNoRegularFile) {
  TempFolder folder;
  // Nobody writes to this FIFO, so a plain blocking open for reading would wait for ever: a
  // missing type check would show as a hanging test rather than a failed expectation.
  ASSERT_EQ(::mkfifo(folder.file("Ex. 5.pdf").c_str(), 0600), 0);
  Result<std::vector<ActiveContent>> found = read_pdf_active_content(folder.file("Ex. 5.pdf"));
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.status().message(), "Could not read PDF " + folder.file("Ex. 5.pdf") + ": not a regular file");
}

}  // namespace
}  // namespace parvello::office
