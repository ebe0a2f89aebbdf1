// Pages of several PDFs gathered into one, and a worked copy's pages put
// back into their own PDF, which keeps its bookmarks and links (read back by
// pdftotext, `qpdf --check`, our link reader and the filing tests' reader).
#include "office/pdf/page_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "office/files/system_env.h"
#include "office/pdf/pdf_link_list.h"
#include "tests/office/pdf/filing_fixtures.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace parvello::office {
namespace {

using testing::pdf_page_text;
using testing::qpdf_check_problems;
using testing::TempFolder;

// Whether page `page` (from 1) of `path` reads `text`.
bool page_reads(const std::string& path, int page, const std::string& text) {
  // This is a substring match over the text pdftotext gives for the page, so a page may carry
  // other text besides the words looked for.
  return pdf_page_text(path, page).find(text) != std::string::npos;
}

// Google Test builds a new fixture object for each test, so the four source PDFs are written
// afresh and no test sees what another left behind.
class PageBatch : public ::testing::Test {
 protected:
  // The paths declared further down are already set here, because member initialisers run before
  // the constructor's body.
  PageBatch() {
    testing::write_exhibit_pdf(first, "First", {3, {}, true, {}, ""});
    testing::write_exhibit_pdf(second, "Second", {2, {}, false, {}, ""});
    // Of the four, only this one is given a bookmark. The worked PDF has neither bookmark nor
    // link, so those found in a put-back result must come from the original.
    testing::write_exhibit_pdf(original, "Original", {3, {{"Last", 2, {}}}, true, {}, ""});
    testing::write_exhibit_pdf(worked, "Worked", {3, {}, false, {}, ""});
  }

  // Must stay the first member: the paths below call folder.file() while they are initialised, in
  // order of declaration, and the folder is destroyed after them.
  TempFolder folder;
  const std::string first = folder.file("first.pdf");
  const std::string second = folder.file("second.pdf");
  const std::string original = folder.file("original.pdf");
  const std::string worked = folder.file("worked.pdf");
  // Only a name: the constructor does not create this file, so its existence after a call shows
  // that the call wrote it.
  const std::string output = folder.file("output.pdf");
};

TEST_F(PageBatch, GathersThePagesAskedForInOrderWithoutTheirAnnotations) {
  // Pages count from 1 and are taken in the order listed, not in document order: {3, 1} and then
  // {2} give First 3, First 1, Second 2.
  const Status gathered = gather_pages(system_env(), {{first, {3, 1}}, {second, {2}}}, output);
  ASSERT_TRUE(gathered.ok()) << gathered.message();
  EXPECT_EQ(qpdf_check_problems(output), "");
  Result<PdfLinkList> links = read_pdf_links(output);
  ASSERT_TRUE(links.ok()) << links.status().message();
  EXPECT_EQ(links->page_count, 3);
  EXPECT_TRUE(links->links.empty()) << "the link of the first's page 1 stays behind";
  EXPECT_TRUE(page_reads(output, 1, "First page 3"));
  EXPECT_TRUE(page_reads(output, 2, "First page 1"));
  EXPECT_TRUE(page_reads(output, 3, "Second page 2"));
}

TEST_F(PageBatch, PutBackPagesKeepTheOriginalsBookmarksAndLinks) {
  const std::string before = testing::read_bytes(original);
  // The listed pages take consecutive worked pages, starting from the 2 given here: original page
  // 3 receives worked page 2, and original page 1 receives worked page 3. Page 2 is not listed and
  // keeps its own content, so the output reads Worked 3, Original 2, Worked 2.
  const Status put = put_back_pages(system_env(), {original, {3, 1}}, worked, 2, output);
  ASSERT_TRUE(put.ok()) << put.message();
  EXPECT_EQ(qpdf_check_problems(output), "");
  EXPECT_TRUE(page_reads(output, 1, "Worked page 3"));
  EXPECT_TRUE(page_reads(output, 2, "Original page 2"));
  EXPECT_TRUE(page_reads(output, 3, "Worked page 2"));

  const testing::FilingView view = testing::read_filing(output);
  ASSERT_EQ(view.outline.size(), 1u);
  EXPECT_EQ(view.outline[0].title, "Last");
  EXPECT_EQ(view.outline[0].page, 2);
  Result<PdfLinkList> links = read_pdf_links(output);
  ASSERT_TRUE(links.ok()) << links.status().message();
  ASSERT_EQ(links->links.size(), 1u);
  // Both ends of this link, pages 1 and 3, had their content replaced. The link still joins them,
  // so a put-back page has to stay the same link target rather than become a new, unconnected
  // page.
  EXPECT_EQ(links->links[0].page, 1);
  EXPECT_EQ(links->links[0].kind, PdfLinkKind::internal);
  EXPECT_EQ(links->links[0].target_page, 3);
  EXPECT_EQ(testing::read_bytes(original), before) << "the original is only read";
}

TEST_F(PageBatch, WhatCannotBeDoneWritesNothing) {
  const std::string damaged = folder.file("damaged.pdf");
  // Starts like a PDF but has no objects, cross-reference table or trailer, so there is no page to
  // find in it.
  testing::write_bytes(damaged, "%PDF-1.4\nnothing more");
  // A worked page of another size than the original's.
  const std::string smaller = folder.file("smaller.pdf");
  testing::write_bytes(smaller, testing::pdf_of_objects({"<< /Type /Catalog /Pages 2 0 R >>",
                                                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 120] >>"}));
  // The call is held as a function so that it runs inside the loop, under its case's trace, and
  // not while the table is built.
  struct Case {
    std::string name;
    std::function<Status()> run;
    Status::Code code;
    std::string message;
  };
  Env& env = system_env();
  // Where several pages are asked for, the first ones exist and only a later one is missing: pages
  // {1, 2} from worked page 3 on need worked pages 3 and 4, and the PDF has three. A call that
  // wrote as it went would leave an output behind.
  const std::vector<Case> cases = {
      {"a page the source lacks", [&] { return gather_pages(env, {{first, {1}}, {second, {3}}}, output); },
       Status::Code::invalid_argument, second + " has no page 3"},
      {"a damaged source", [&] { return gather_pages(env, {{damaged, {1}}}, output); }, Status::Code::corrupt,
       "Could not read PDF " + damaged + ": "},
      {"a page the original lacks", [&] { return put_back_pages(env, {original, {4}}, worked, 1, output); },
       Status::Code::invalid_argument, original + " has no page 4"},
      {"a page the worked PDF lacks", [&] { return put_back_pages(env, {original, {1, 2}}, worked, 3, output); },
       Status::Code::invalid_argument, worked + " has no page 4"},
      {"a damaged worked PDF", [&] { return put_back_pages(env, {original, {1}}, damaged, 1, output); },
       Status::Code::corrupt, "Could not read PDF " + damaged + ": "},
      {"a worked page of another size", [&] { return put_back_pages(env, {original, {2}}, smaller, 1, output); },
       Status::Code::failed, "page 1 of " + smaller + " is not laid out as page 2 of " + original},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status status = c.run();
    EXPECT_EQ(status.code(), c.code);
    // rfind from position 0 tests for a prefix. The read errors go on after the colon with a
    // detail that the table leaves open.
    EXPECT_EQ(status.message().rfind(c.message, 0), 0u) << status.message();
    // The cases share one output path, so a file left by one of them would make the later ones
    // fail here too.
    EXPECT_FALSE(fs::exists(output));
  }
}

}  // namespace
}  // namespace parvello::office
