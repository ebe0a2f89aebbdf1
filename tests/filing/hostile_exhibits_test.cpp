// The filing PDF with exhibits that cannot be included, that loop, nest too
// deep, carry active content, lead outside their folder or are images: each
// built from a document PDF the test writes, and read back by pdftotext (the
// sheets a court reads), QPDF (what was removed), `qpdf --check` and our
// own readers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "office/files/system_env.h"
#include "filing/filing_pdf.h"
#include "office/pdf/active_content.h"
#include "office/pdf/pdf_link_list.h"
#include "tests/office/pdf/filing_fixtures.h"
#include "tests/office/pdf/hostile_pdfs.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

using filing::FilingCitation;
using filing::FilingProblem;
using filing::FilingRequest;
using filing::FilingResult;

// A PNG of 40 by 10 pixels, all one blue.
const std::string kWidePng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x28\x00\x00\x00\x0a\x08\x02\x00"
    "\x00\x00\x49\xf8\x8b\x07\x00\x00\x00\x1a\x49\x44\x41\x54\x78\xda\x63\x90\xb3\x39\x31\x20\x88\x61\xd4\xe2\x51"
    "\x8b\x47\x2d\x1e\xb5\x98\x5c\x04\x00\x16\x6c\xc5\x30\xc9\xf2\xe1\x03\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42"
    "\x60\x82",
    83);

std::string uri_of(const std::string& target) {
  std::string uri;
  for (char c : target) uri += c == ' ' ? std::string("%20") : std::string(1, c);
  return uri;
}

// The document's PDF: one page of `media_box` with a link to each target.
std::string write_document_pdf(const std::string& path, const std::vector<std::string>& targets,
                               const std::string& media_box = "[0 0 612 792]") {
  std::string annots;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const std::string y = std::to_string(700 - 20 * static_cast<int>(i));
    annots += "<< /Type /Annot /Subtype /Link /Rect [72 " + y + " 300 " + y + "] /A << /S /URI /URI (" +
              uri_of(targets[i]) + ") >> >> ";
  }
  write_bytes(path, pdf_of_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox " + media_box + " /Annots [" + annots +
                                        "] >>"}));
  return path;
}

class HostileExhibits : public ::testing::Test {
 protected:
  HostileExhibits() { folder.mkdir("Exhibits"); }

  // A citation of Exhibits/NAME with a link to it.
  FilingCitation cited(const std::string& name) const { return {folder.file("Exhibits/" + name), "", "Exhibits/" + name}; }

  FilingResult built(const std::vector<FilingCitation>& citations, const std::string& document = "") {
    FilingRequest request;
    std::vector<std::string> targets;
    for (const FilingCitation& c : citations) {
      if (!c.target.empty()) targets.push_back(c.target);
    }
    request.document_pdf = document.empty() ? write_document_pdf(folder.file("Brief.pdf"), targets) : document;
    request.document_title = "Brief";
    request.citations = citations;
    request.output = folder.file("Filing.pdf");
    request.replace = parvello::Replace::yes;  // each build replaces the last
    auto result = filing::build_filing_pdf(office::system_env(), request);
    if (!result.ok()) throw std::runtime_error(result.status().message());
    EXPECT_EQ(qpdf_check_problems(request.output), "");
    auto links = office::read_pdf_links(request.output);
    EXPECT_TRUE(links.ok()) << links.status().message();
    return std::move(result).value();
  }

  TempFolder folder;
};

std::vector<std::string> messages_about(const std::vector<FilingProblem>& problems, const std::string& file) {
  std::vector<std::string> messages;
  for (const FilingProblem& problem : problems) {
    if (problem.file == file) messages.push_back(problem.message);
  }
  return messages;
}

// The depth of a PDF's outline, walked by hand: QPDF's own helper stops at
// 50 levels without a word.
int outline_depth(QPDFObjectHandle item) {
  int deepest = 0;
  for (; item.isDictionary(); item = item.getKey("/Next")) deepest = std::max(deepest, 1 + outline_depth(item.getKey("/First")));
  return deepest;
}

// D2, D5 and the messages: every exhibit left out has a sheet saying why in
// words a court reads, and is a problem of the filing.
TEST_F(HostileExhibits, EachExhibitLeftOutHasASheetSayingWhyInPlainWords) {
  write_bytes(folder.file("Exhibits/Ex. 4.pdf"), "");
  write_bytes(folder.file("Exhibits/Ex. 5.pdf"), "this was never a PDF, whatever its name says\n");
  ASSERT_EQ(::mkfifo(folder.file("Exhibits/Ex. 6.pdf").c_str(), 0600), 0);
  write_bytes(folder.file("Exhibits/Ex. 7.zip"), "PK\x03\x04 an archive");
  folder.mkdir("Exhibits/Ex. 10.pdf");
  const std::string long_name = "Ex. 9 " + std::string(300, 'x') + ".pdf";
  struct Case {
    FilingCitation citation;
    std::string sheet;  // what the sheet's first line reads
    std::string problem;
  };
  const std::vector<Case> cases = {
      {cited("Ex. 4.pdf"), "EXHIBIT 4 — the file is empty", "the file is empty"},
      {cited("Ex. 5.pdf"), "EXHIBIT 5 — the file is damaged", "it is damaged (it does not begin as a PDF does)"},
      {cited("Ex. 6.pdf"), "EXHIBIT 6 — not a regular file", "not a regular file"},
      {cited("Ex. 7.zip"), "EXHIBIT 7 — it is not a PDF, and files of this kind are not converted",
       "it is not a PDF, and files of this kind are not converted"},
      {{"", "8", ""}, "EXHIBIT 8 — not found in the exhibit folder", "not found in the exhibit folder"},
      {cited(long_name), "EXHIBIT 9 — the file name is too long for the file system",
       "the file name is too long for the file system"},
      {cited("Ex. 10.pdf"), "EXHIBIT 10 — it is a folder, not a file", "it is a folder, not a file"},
  };
  std::vector<FilingCitation> citations;
  for (const Case& c : cases) citations.push_back(c.citation);
  const FilingResult result = built(citations);

  EXPECT_FALSE(result.complete());
  ASSERT_EQ(result.exhibits.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.sheet);
    const int page = 2 + static_cast<int>(i);  // after the document's page, in exhibit order
    EXPECT_FALSE(result.exhibits[i].included);
    EXPECT_EQ(result.exhibits[i].first_page, page);
    const std::string text = pdf_page_text(result.path, page);
    EXPECT_EQ(text.substr(0, text.find('\n')), c.sheet) << text;
    const std::string concerned = c.citation.file.empty() ? "Ex. 8" : c.citation.file;
    EXPECT_EQ(messages_about(result.problems, concerned),
              std::vector<std::string>{"It could not be included: " + c.problem + "; a sheet stands for it"});
  }
  // The sheet of an exhibit with a file names it below.
  EXPECT_NE(pdf_page_text(result.path, 2).find("Ex. 4.pdf"), std::string::npos);
  // Every link leads to its exhibit's sheet.
  const FilingView view = read_filing(result.path);
  std::vector<int> goes_to;
  for (const LinkView& link : view.links) goes_to.push_back(link.goes_to.value_or(-1));
  EXPECT_EQ(goes_to, (std::vector<int>{1, 2, 3, 4, 6, 7}));
  EXPECT_EQ(view.outline.at(5).title, "Ex. 8 — not found in the exhibit folder");
}

// A cyclic /Next chain once grew a run to 22.9 GB; the filing now reads each
// bookmark once, stops at 50 levels, keeps what it read, and says so.
TEST_F(HostileExhibits, OutlinesThatLoopOrNestTooDeepAreCutAndSaid) {
  write_bytes(folder.file("Exhibits/Ex. 1.pdf"), pdf_with_cyclic_outline());
  write_bytes(folder.file("Exhibits/Ex. 2.pdf"), pdf_with_deep_outline(200));
  const FilingResult result = built({cited("Ex. 1.pdf"), cited("Ex. 2.pdf")});
  EXPECT_TRUE(result.exhibits.at(0).included);
  EXPECT_TRUE(result.exhibits.at(1).included);
  EXPECT_FALSE(result.complete());
  EXPECT_EQ(messages_about(result.problems, folder.file("Exhibits/Ex. 1.pdf")),
            std::vector<std::string>{"Its bookmarks loop back to 'Child'; the bookmarks read before were kept"});
  EXPECT_EQ(messages_about(result.problems, folder.file("Exhibits/Ex. 2.pdf")),
            std::vector<std::string>{"Its bookmarks go deeper than 50 levels; those below 'Level 50' were left out"});

  const FilingView view = read_filing(result.path);
  ASSERT_EQ(view.outline.size(), 3u);
  ASSERT_EQ(view.outline[1].kids.size(), 2u);
  EXPECT_EQ(view.outline[1].kids[0].title, "First");
  EXPECT_EQ(view.outline[1].kids[0].kids.at(0).title, "Child");
  EXPECT_EQ(view.outline[1].kids[1].title, "Second");
  QPDF filing;
  filing.processFile(result.path.c_str());
  // The exhibit's own bookmark, then its 50 levels.
  EXPECT_EQ(outline_depth(filing.getRoot().getKey("/Outlines").getKey("/First")), 51);

  // A document whose own outline loops is cut the same way.
  write_bytes(folder.file("Looping brief.pdf"), pdf_with_cyclic_outline());
  const FilingResult looping = built({}, folder.file("Looping brief.pdf"));
  EXPECT_EQ(messages_about(looping.problems, folder.file("Looping brief.pdf")),
            std::vector<std::string>{"Its bookmarks loop back to 'Child'; the bookmarks read before were kept"});
}

TEST_F(HostileExhibits, ActiveContentIsRemovedFromExhibitsAndDocumentAndSaid) {
  write_bytes(folder.file("Exhibits/Ex. 3.pdf"), pdf_with_active_content());
  ASSERT_FALSE(active_names_in(folder.file("Exhibits/Ex. 3.pdf")).empty());
  const FilingResult result = built({cited("Ex. 3.pdf")});
  // What is removed leaves the filing whole: a warning, not a problem.
  EXPECT_TRUE(result.complete()) << result.problems.at(0).message;
  const std::vector<std::string> warnings = messages_about(result.warnings, folder.file("Exhibits/Ex. 3.pdf"));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("Active content was removed: ", 0), 0u) << warnings[0];
  for (const std::string& what : kPageActiveContent) {
    EXPECT_NE(warnings[0].find(what + " (page 1)"), std::string::npos) << what;
  }
  EXPECT_EQ(active_names_in(result.path), std::set<std::string>{});
  EXPECT_TRUE(office::read_pdf_active_content(result.path)->empty());

  // The document's own, the document-wide kind included.
  write_bytes(folder.file("Active brief.pdf"), pdf_with_active_content());
  const FilingResult active_brief = built({}, folder.file("Active brief.pdf"));
  const std::vector<std::string> brief_warnings = messages_about(active_brief.warnings, folder.file("Active brief.pdf"));
  ASSERT_EQ(brief_warnings.size(), 1u);
  for (const std::string& what : kDocumentActiveContent) {
    EXPECT_NE(brief_warnings[0].find(what), std::string::npos) << what;
  }
  EXPECT_EQ(active_names_in(active_brief.path), std::set<std::string>{});
}

TEST_F(HostileExhibits, AnExhibitLinkedFromOutsideItsFolderIsIncludedWithBothPaths) {
  folder.mkdir("Elsewhere");
  write_exhibit_pdf(folder.file("Elsewhere/Private.pdf"), "Private", {2, {}, false, {}, ""});
  fs::create_symlink(folder.file("Elsewhere/Private.pdf"), folder.file("Exhibits/Ex. 1.pdf"));
  const FilingResult result = built({cited("Ex. 1.pdf")});
  EXPECT_TRUE(result.exhibits.at(0).included);
  EXPECT_EQ(result.page_count, 3);
  EXPECT_TRUE(result.complete());
  EXPECT_EQ(messages_about(result.warnings, folder.file("Exhibits/Ex. 1.pdf")),
            std::vector<std::string>{"It is a symbolic link to " + fs::canonical(folder.file("Elsewhere/Private.pdf")).string() +
                                     ", outside the exhibit folder " + fs::canonical(folder.file("Exhibits")).string()});
}

// D6: an image was an A4 page in a US Letter filing, with a bookmark "Page 1".
TEST_F(HostileExhibits, AnImageSitsOnAPageOfTheDocumentsSizeWithoutBookmarks) {
  write_bytes(folder.file("Exhibits/Ex. 6 Photo.png"), kWidePng);
  const std::string document =
      write_document_pdf(folder.file("A4 brief.pdf"), {"Exhibits/Ex. 6 Photo.png"}, "[0 0 595 842]");
  const FilingResult result = built({cited("Ex. 6 Photo.png")}, document);
  ASSERT_TRUE(result.exhibits.at(0).included) << result.problems.at(0).message;
  EXPECT_EQ(result.page_count, 2);

  QPDF filing;
  filing.processFile(result.path.c_str());
  QPDFObjectHandle page = filing.getAllPages().at(1);
  const QPDFObjectHandle::Rectangle box = page.getKey("/MediaBox").getArrayAsRectangle();
  EXPECT_EQ(box.urx - box.llx, 595);
  EXPECT_EQ(box.ury - box.lly, 842);
  // Centred, as wide as the half-inch margins allow, its height in proportion.
  const FilingView view = read_filing(result.path);
  EXPECT_NE(view.contents[1].find("523.000000 0 0 130.750000 36.000000 355.625000 cm /Image Do"), std::string::npos)
      << view.contents[1];
  ASSERT_EQ(view.outline.size(), 2u);
  EXPECT_EQ(view.outline[1].title, "Ex. 6 — Photo.png");
  EXPECT_TRUE(view.outline[1].kids.empty());
  EXPECT_EQ(view.labels, (std::vector<std::string>{"1", "Ex. 6-1"}));
}

}  // namespace
}  // namespace parvello::testing
