// Assembling a PDF from hostile ones: outlines that loop or nest too deep
// are read as far as they go and cut where they were, active content is
// left behind, added pages take the base's size, and the file is written
// through the file layer (a replaced file keeps its owner and permissions).
// Every result is read back by QPDF, `qpdf --check` and our own readers.
#include "office/files/system_env.h"
#include "office/pdf/pdf_assembly.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <set>

#include "office/pdf/pdf_link_list.h"
#include "tests/office/pdf/hostile_pdfs.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

namespace parvello::office {
namespace {

using testing::TempFolder;

// Ten levels past the limit.
constexpr int kDeepOutline = 60;

// Throws because ASSERT_ macros work only in functions that return void; Google Test reports the
// exception as a failure of the running test. The assembly is moved out of the result, not copied.
PdfAssembly opened(const std::string& path) {
  Result<PdfAssembly> assembly = PdfAssembly::open(path);
  if (!assembly.ok()) throw std::runtime_error(assembly.status().message());
  return std::move(assembly).value();
}

// The media_box text is pasted in front of the closing ">>" of the page, so a caller can add
// further keys after the array, as the "/Rotate 90" case below does.
std::string base_pdf(const TempFolder& folder, const std::string& media_box = "[0 0 612 792]") {
  const std::string path = folder.file("Base.pdf");
  testing::write_bytes(path, testing::pdf_of_objects({"<< /Type /Catalog /Pages 2 0 R >>",
                                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                      "<< /Type /Page /Parent 2 0 R /MediaBox " + media_box + " >>"}));
  return path;
}

// The titles of a bookmark tree, kids in brackets: "First[Child] Second".
std::string titles(const std::vector<PdfBookmark>& bookmarks) {
  std::string text;
  for (const PdfBookmark& bookmark : bookmarks) {
    // The space goes before each title but the first of its own list. The recursive call for the
    // kids starts with an empty text, so no space follows a bracket.
    if (!text.empty()) text += " ";
    text += bookmark.title;
    if (!bookmark.kids.empty()) text += "[" + titles(bookmark.kids) + "]";
  }
  return text;
}

// An empty list has depth 0 and ends the recursion, and a bookmark without kids counts 1, so
// "First[Child] Second" is 2 deep.
int depth(const std::vector<PdfBookmark>& bookmarks) {
  int deepest = 0;
  for (const PdfBookmark& bookmark : bookmarks) deepest = std::max(deepest, 1 + depth(bookmark.kids));
  return deepest;
}

// Page 0 selects what belongs to the document as a whole, and pages from 1 what was found on a
// page. The words are sorted because the tests compare what was found, not the order; duplicates
// are kept.
std::vector<std::string> sorted_words(const std::vector<ActiveContent>& found, int page) {
  std::vector<std::string> words;
  for (const ActiveContent& piece : found) {
    if (piece.page == page) words.push_back(piece.what);
  }
  std::sort(words.begin(), words.end());
  return words;
}

// Takes its argument by value, so the shared lists of expected words are sorted as a copy.
std::vector<std::string> sorted(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  return words;
}

TEST(PdfAssembly, BookmarksThatLoopAreReadOnceAndCutWhereTheyLoop) {
  TempFolder folder;
  testing::write_bytes(folder.file("Cyclic.pdf"), testing::pdf_with_cyclic_outline());
  PdfAssembly assembly = opened(folder.file("Cyclic.pdf"));
  EXPECT_EQ(titles(assembly.base_outline().top), "First[Child] Second");
  EXPECT_EQ(assembly.base_outline().cuts,
            std::vector<std::string>{"its bookmarks loop back to 'Child'; the bookmarks read before were kept"});

  // The same file serves as base and as added PDF, so both ways of reading an outline meet the
  // loop and must cut it at the same bookmark.
  Result<AppendedPdf> appended = assembly.append_pdf(folder.file("Cyclic.pdf"));
  ASSERT_TRUE(appended.ok()) << appended.status().message();
  EXPECT_EQ(titles(appended->outline.top), "First[Child] Second");
  ASSERT_TRUE(appended->outline.top[0].place.has_value());
  // Places count pages from 0 in the assembled PDF, so a bookmark of an added file is shifted by
  // the pages already there.
  EXPECT_EQ(appended->outline.top[0].place->page, 1);  // the appended page
  EXPECT_EQ(appended->outline.cuts.size(), 1u);
  // Setting and writing the cut tree shows that it is finite: had the loop survived, following the
  // kids would not end.
  assembly.set_bookmarks(appended->outline.top);
  ASSERT_TRUE(assembly.write(office::system_env(), folder.file("Out.pdf"), Replace::no).ok());
  EXPECT_EQ(testing::qpdf_check_problems(folder.file("Out.pdf")), "");
}

TEST(PdfAssembly, BookmarksDeeperThanTheLimitAreCutAtItSayingWhere) {
  TempFolder folder;
  testing::write_bytes(folder.file("Deep.pdf"), testing::pdf_with_deep_outline(kDeepOutline));
  PdfAssembly assembly = opened(base_pdf(folder));
  Result<AppendedPdf> appended = assembly.append_pdf(folder.file("Deep.pdf"));
  ASSERT_TRUE(appended.ok()) << appended.status().message();
  // The file nests kDeepOutline = 60 levels. Levels 1 to 50 are kept and the ten below are
  // dropped, so the message names "Level 50", the last bookmark kept.
  EXPECT_EQ(depth(appended->outline.top), 50);
  EXPECT_EQ(appended->outline.cuts,
            std::vector<std::string>{"its bookmarks go deeper than 50 levels; those below 'Level 50' were left out"});
  // The view each bookmark names comes along.
  EXPECT_EQ(appended->outline.top[0].place->view, "/XYZ 0 792 0");
}

TEST(PdfAssembly, ActiveContentIsLeftBehindAndSaidWhereItWas) {
  TempFolder folder;
  testing::write_bytes(folder.file("Active.pdf"), testing::pdf_with_active_content());
  // Guards against a test that passes for nothing: the empty set expected of the output means
  // something only if the input really holds such names.
  ASSERT_GT(testing::active_names_in(folder.file("Active.pdf")).size(), 5u);

  PdfAssembly assembly = opened(folder.file("Active.pdf"));
  Result<AppendedPdf> appended = assembly.append_pdf(folder.file("Active.pdf"));
  ASSERT_TRUE(appended.ok()) << appended.status().message();
  // The page number is that of the added file itself. Its page 1 becomes page 2 of the output but
  // is still reported as 1.
  EXPECT_EQ(sorted_words(appended->active_content_removed, 1), sorted(testing::kPageActiveContent));
  const std::string out = folder.file("Out.pdf");
  ASSERT_TRUE(assembly.write(office::system_env(), out, Replace::no).ok());
  // What was taken out of the base is asked for after write(), whereas append_pdf() hands over the
  // added file's list at once. The base's list also has entries for page 0, the document itself.
  EXPECT_EQ(sorted_words(assembly.base_active_content_removed(), 0), sorted(testing::kDocumentActiveContent));
  EXPECT_EQ(sorted_words(assembly.base_active_content_removed(), 1), sorted(testing::kPageActiveContent));

  EXPECT_EQ(testing::active_names_in(out), std::set<std::string>{});
  EXPECT_EQ(testing::qpdf_check_problems(out), "");
  // A second look through the production reader, which has to agree with the search for names
  // above.
  Result<std::vector<ActiveContent>> left = read_pdf_active_content(out);
  ASSERT_TRUE(left.ok()) << left.status().message();
  EXPECT_TRUE(left->empty());
  // What only goes somewhere stays: both web links, on both pages.
  Result<PdfLinkList> links = read_pdf_links(out);
  ASSERT_TRUE(links.ok()) << links.status().message();
  std::vector<std::string> uris;
  // The page number goes in front of the address, so a link that moved to the other page would
  // show up as a difference.
  for (const PdfLink& link : links->links) uris.push_back(std::to_string(link.page) + " " + link.target);
  EXPECT_EQ(uris, (std::vector<std::string>{"1 https://example.com/", "1 https://example.org/",
                                            "2 https://example.com/", "2 https://example.org/"}));
}

TEST(PdfAssembly, AddedPagesHaveTheSizeOfTheBasesFirstPage) {
  TempFolder folder;
  struct Case {
    std::string media_box;
    PageSize size;
  };
  const std::vector<Case> cases = {
      {"[0 0 595 842]", {595, 842}},                // A4
      {"[0 0 842 595] /Rotate 90", {595, 842}},     // turned: as a viewer shows it
      {"[0 0 0 0]", {612, 792}},                    // no usable size: US Letter
  };
  for (const Case& c : cases) {
    PdfAssembly assembly = opened(base_pdf(folder, c.media_box));
    // Sizes are compared exactly, since the boxes here are whole numbers. For the turned page the
    // two sides are swapped: 842 by 595 with a quarter turn becomes 595 by 842.
    EXPECT_EQ(assembly.page_size().width, c.size.width) << c.media_box;
    EXPECT_EQ(assembly.page_size().height, c.size.height) << c.media_box;
    // Returns the new sheet's index counted from 0. The base has one page, so it is 1, the index
    // used with getAllPages() below.
    EXPECT_EQ(assembly.append_sheet("EXHIBIT 5", {"Ex. 5.pdf"}), 1);
    // Each case writes to the same name, so from the second one on the file already exists and
    // must be replaced.
    ASSERT_TRUE(assembly.write(office::system_env(), folder.file("Out.pdf"), Replace::yes).ok());
    QPDF pdf;
    // Read by QPDF directly, so that the size is the one stored in the file and not the one the
    // assembly reports about itself.
    pdf.processFile(folder.file("Out.pdf").c_str());
    QPDFObjectHandle page = pdf.getAllPages().at(1);
    const QPDFObjectHandle::Rectangle box = page.getKey("/MediaBox").getArrayAsRectangle();
    EXPECT_EQ(box.urx, c.size.width) << c.media_box;
    EXPECT_EQ(box.ury, c.size.height) << c.media_box;
  }
}

TEST(PdfAssembly, WrittenOverAFileKeepsItsOwnerAndPermissions) {
  TempFolder folder;
  const std::string out = folder.file("Out.pdf");
  // The old content is not a PDF, so the page count at the end can succeed only if the file was
  // really replaced. Mode 0640 differs from the 0644 that a new file gets under the common umask
  // of 022.
  testing::write_bytes(out, "an earlier filing");
  ::chmod(out.c_str(), 0640);
  // Only a privileged process can give a file to another user, so the owner is checked only when
  // running as root; the permissions are checked either way.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(out.c_str(), testing::kNobody, testing::kNobody), 0);
  }
  PdfAssembly assembly = opened(base_pdf(folder));
  ASSERT_TRUE(assembly.write(office::system_env(), out, Replace::yes).ok());
  struct stat info {};
  ASSERT_EQ(::stat(out.c_str(), &info), 0);
  // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, testing::kNobody);
  }
  EXPECT_EQ(pdf_page_count(out).value(), 1);
}

}  // namespace
}  // namespace parvello::office
