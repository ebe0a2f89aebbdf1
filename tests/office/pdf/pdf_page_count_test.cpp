/*
 * Writes PDFs into a temporary folder, passes their paths to pdf_page_count and compares the count
 * or the error in the returned Result. Readable files come from write_test_pdf, which builds them
 * with QPDF, or from pdf_of_objects, which joins raw object text. A failure is expected as a
 * status that names the path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "office/pdf/pdf_link_list.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/temp_folder.h"

namespace parvello::office {
namespace {

using testing::TempFolder;

TEST(PdfPageCount, CountsThePagesOfAPdf) {
  TempFolder folder;
  for (int pages : {1, 3, 20}) {
    testing::TestPdf layout;
    layout.pages.resize(static_cast<std::size_t>(pages));
    // With three pages the page objects go into object streams; with 1 and 20 they stay plain
    // objects in the file, so both layouts are counted.
    layout.object_streams = pages == 3 ? qpdf_o_generate : qpdf_o_disable;
    std::string path = folder.file(std::to_string(pages) + ".pdf");
    testing::write_test_pdf(path, layout);
    Result<long long> count = pdf_page_count(path);
    ASSERT_TRUE(count.ok()) << count.status().message();
    EXPECT_EQ(*count, pages);
  }
}

// Small files are read whole, larger ones where the objects lie: both count.
TEST(PdfPageCount, ALargeFileIsCountedAsASmallOne) {
  TempFolder folder;
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";
  // The second file carries 20 << 20 = 20,971,520 bytes of padding in a fifth object that nothing
  // refers to, so the page tree is the same in both.
  for (std::size_t padding : {std::size_t{0}, std::size_t{20} << 20}) {
    const std::string path = folder.file(std::to_string(padding) + ".pdf");
    testing::write_bytes(path, testing::pdf_of_objects({"<< /Type /Catalog /Pages 2 0 R >>",
                                                        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page,
                                                        page, "(" + std::string(padding, 'x') + ")"}));
    Result<long long> count = pdf_page_count(path);
    ASSERT_TRUE(count.ok()) << count.status().message();
    EXPECT_EQ(*count, 2) << padding << " bytes of padding";
  }
}

// Counting the pages of a cited exhibit that is a FIFO waited for ever in
// its open; now it is not opened at all.
TEST(PdfPageCount, AFifoOrDeviceIsNotARegularFile) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo(folder.file("Ex. 5.pdf").c_str(), 0600), 0);
  // /dev/zero gives bytes without end, so reading it to the end of the file would not return.
  for (const std::string& path : {folder.file("Ex. 5.pdf"), std::string("/dev/zero")}) {
    Result<long long> count = pdf_page_count(path);
    ASSERT_FALSE(count.ok()) << path;
    EXPECT_EQ(count.status().message(), "Could not read PDF " + path + ": not a regular file");
    EXPECT_FALSE(looks_like_pdf(path)) << path;
  }
}

TEST(PdfPageCount, AFileThatIsNoPdfIsAnErrorNamingIt) {
  TempFolder folder{"empty.pdf"};
  testing::write_bytes(folder.file("text.pdf"), "not a PDF at all");
  // missing.pdf is not created here: a failed open has to give the same corrupt status as bad
  // content.
  for (const char* name : {"empty.pdf", "text.pdf", "missing.pdf"}) {
    Result<long long> count = pdf_page_count(folder.file(name));
    ASSERT_FALSE(count.ok()) << name;
    EXPECT_EQ(count.status().code(), Status::Code::corrupt);
    EXPECT_NE(count.status().message().find(folder.file(name)), std::string::npos) << count.status().message();
  }
}

}  // namespace
}  // namespace parvello::office
