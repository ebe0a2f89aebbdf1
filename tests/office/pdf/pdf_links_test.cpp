// The link census and the rewrite on real files: PDFs built by QPDF with
// Word-style link targets in every structural form, read back after the fix.
#include "office/files/system_env.h"
#include "office/pdf/pdf_links.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "office/opc/package.h"
#include "tests/office/pdf/test_pdfs.h"

namespace fs = std::filesystem;
using parvello::PathFlavour;
using parvello::PathStyle;
using parvello::office::census_pdf_links;
using parvello::office::fix_word_pdf_encoding;
using parvello::office::OfficeError;
using namespace parvello::testing;

namespace {

// A directory is listed in no particular order, so the names go into a set that can be compared
// whole. A leftover temporary or backup file shows up as an extra name.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Keeps empty lines and drops whatever follows the last newline: "a\n\nb\nc" gives "a", "" and
// "b". The last element is thus the last line that was ended, and a text without a newline gives
// no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// Runs the fix and returns its trace.
std::string traced_fix(const std::string& path, const PathStyle& style, bool& result) {
  ::testing::internal::CaptureStdout();
  // The outcome goes through a reference because the return value is the captured trace. Google
  // Test allows only one capture of stdout at a time, so callers must have ended theirs before.
  result = fix_word_pdf_encoding(parvello::office::system_env(), path, style);
  return ::testing::internal::GetCapturedStdout();
}

// Each test works in its own folder tree, with the PDF at Case/Out/Brief.pdf. Links to
// Case/Exhibits therefore need one "../", and links below Case/Out need none.
class PdfLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string test_name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterised test is named like "Name/PlainObjects", and the slash would turn the folder
    // name into two levels.
    for (char& c : test_name) {
      if (c == '/') c = '_';
    }
    // The process id and the test name keep test runs going on at the same time out of each
    // other's folders.
    root_ = fs::temp_directory_path() /
            ("parvello-pdf-" + std::to_string(::getpid()) + "-" + test_name);
    // A run that was killed may have left a folder of this name, and its files would upset the
    // checks on the folder's content.
    fs::remove_all(root_);
    fs::create_directories(root_ / "Case" / "Out");
    pdf_ = root_ / "Case" / "Out" / "Brief.pdf";
  }
  void TearDown() override { fs::remove_all(root_); }

  // A file URL as Word writes it, for a path below the test's root.
  std::string url(const std::string& below_root) const {
    return "file://" + root_.string() + "/" + below_root;
  }

  fs::path root_;
  fs::path pdf_;
};

struct LinkCase {
  std::string uri;
  std::string expected;
};

// The parameter says whether QPDF packs objects into object streams, so the same links are tested
// in both file layouts.
class PdfFixLayoutTest : public PdfLinksTest,
                         public ::testing::WithParamInterface<qpdf_object_stream_e> {};

TEST_P(PdfFixLayoutTest, RewritesEveryLinkFormAndKeepsTheFileConsistent) {
  // The relative path climbs from Case/Out to the deepest folder shared with the target. In the
  // last case "case" is not "Case" on POSIX, so only the root is shared and two "../" are needed.
  // The https link shows that "%23page=" is decoded even where no path is made relative.
  const std::vector<LinkCase> cases = {
      {url("Case/Exhibits/Ex.%205.pdf%23page=12"), "../Exhibits/Ex.%205.pdf#page=12"},
      {url("Case/Out/Exhibits/Ex.%206.pdf"), "Exhibits/Ex.%206.pdf"},
      {"Exhibits/Ex.%207.pdf%23page=3", "Exhibits/Ex.%207.pdf#page=3"},
      {"../Exhibits/Ex.%208.pdf", "../Exhibits/Ex.%208.pdf"},
      {"FILE://" + root_.string() + "/Case/Ex.pdf", "FILE://" + root_.string() + "/Case/Ex.pdf"},
      {url("Case/Exhibits/Ex(1).pdf%23page=2"), "../Exhibits/Ex(1).pdf#page=2"},
      {url("Case/Exhibits/Ex.pdf#section"), "../Exhibits/Ex.pdf#section"},
      {url("Case/Out/Brief%20two.pdf%23page=40"), "Brief%20two.pdf#page=40"},
      {"https://example.com/a%23page=1", "https://example.com/a#page=1"},
      {url("case/Exhibits/Ex.pdf"), "../../case/Exhibits/Ex.pdf"},
  };
  const LinkForm forms[] = {LinkForm::plain, LinkForm::indirect_action, LinkForm::indirect_uri,
                            LinkForm::direct_annotation};
  TestPdf layout;
  // Even cases go to the first page and odd ones to the third; the second stays without links, so
  // the fix and the census have to get past a page that has none.
  layout.pages.resize(3);
  for (std::size_t i = 0; i < cases.size(); ++i)
    layout.pages[i % 2 == 0 ? 0 : 2].push_back({cases[i].uri, forms[i % 4]});
  // Tied to the layout parameter, so the two runs also cover annotation arrays held directly in
  // the page and as objects of their own.
  layout.indirect_annots = GetParam() == qpdf_o_generate;
  layout.info_subject = "see " + url("Case/Exhibits/Ex.%205.pdf%23page=9");
  // A "%" starts a comment in page content, so the URL draws nothing. It looks just like a link to
  // be fixed, yet has to come through unchanged.
  layout.content = "% " + url("Case/Ex.pdf%23page=1") + "\n";
  layout.object_streams = GetParam();
  write_test_pdf(pdf_, layout);

  bool result = false;
  const std::string trace = traced_fix(pdf_.string(), parvello::native_path_style(), result);
  EXPECT_TRUE(result) << trace;
  EXPECT_NE(trace.find("🎉 Perfect! All links are now relative with correct encoding!"),
            std::string::npos)
      << trace;

  ::testing::internal::CaptureStdout();
  // The census prints a trace of its own, which is captured only to keep it out of the test
  // output.
  const auto census = census_pdf_links(pdf_.string());
  ::testing::internal::GetCapturedStdout();
  // The census lists links page by page, so the expected order is cases 0, 2, 4, 6, 8 and then 1,
  // 3, 5, 7, 9, not that of the table.
  std::vector<std::string> expected;
  for (int page : {0, 2}) {
    for (std::size_t i = page == 0 ? 0 : 1; i < cases.size(); i += 2)
      expected.push_back(cases[i].expected);
  }
  EXPECT_EQ(census.uris, expected);
  EXPECT_FALSE(census.needs_fix);
  // Strings outside link annotations follow the same rule; stream data is left alone.
  EXPECT_EQ(info_subject(pdf_), "see ../Exhibits/Ex.%205.pdf#page=9");
  EXPECT_EQ(first_page_content(pdf_), layout.content);
  EXPECT_EQ(qpdf_check_problems(pdf_), "");
  EXPECT_EQ(names_in(pdf_.parent_path()),
            std::set<std::string>{"Brief.pdf"});  // no backup, no temporary
  if (GetParam() == qpdf_o_generate) {
    // The dictionary of an object stream is itself stored uncompressed, so its type can be found
    // in the raw bytes. It shows that the rewrite kept this layout and did not unpack the objects.
    EXPECT_NE(read_bytes(pdf_).find("/ObjStm"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PdfFixLayoutTest,
                         ::testing::Values(qpdf_o_disable, qpdf_o_generate), [](const auto& info) {
                           // Google Test takes only letters, digits and underscores in these
                           // names; they also end up in the test's folder name.
                           return info.param == qpdf_o_disable ? "PlainObjects" : "ObjectStreams";
                         });

// Switches the process into a folder for the life of the object, so that the
// Windows flavour's current directory can stand for it.
class InFolder {
 public:
  // The old folder is saved by the member initialiser, which runs before the body changes to the
  // new one.
  explicit InFolder(const fs::path& folder) : saved_(fs::current_path()) {
    fs::current_path(folder);
  }
  // Runs at the end of the test body, before TearDown deletes the tree, so the process is not left
  // in a deleted folder.
  ~InFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// When rewritten is false the file must stay the same byte for byte, and the list in after is not
// looked at.
struct Outcome {
  const char* name;
  std::vector<std::string> uris;
  bool rewritten;  // whether the file may change
  bool result;
  std::string last_line;           // of the trace
  std::vector<std::string> after;  // the URIs afterwards (when rewritten)
};

TEST_F(PdfLinksTest, WindowsFlavourOutcomes) {
  // The PDF is C:\Matter\Out\Brief.pdf as the Windows flavour sees it.
  const PathStyle windows{PathFlavour::windows, "C:\\Matter\\Out"};
  // An encoded page is enough for a rewrite, even if a URL on another drive stays absolute.
  // Without one, the file is rewritten only if no absolute URL would remain: Ex. 5 alone is
  // converted, but together with the link to D: it is left as it was, although it could be made
  // relative.
  const Outcome outcomes[] = {
      {"page links and another drive",
       {"file:///C:/Matter/Exhibits/Ex.%205.pdf%23page=12",
        "file:///D:/Exhibits/Ex.%209.pdf%23page=2", "file:///C:/Matter/Out/Exhibits/Ex.%206.pdf"},
       true,
       true,
       "✅ Encoding fixed, but some absolute URLs remain",
       {"../Exhibits/Ex.%205.pdf#page=12", "file:///D:/Exhibits/Ex.%209.pdf#page=2",
        "Exhibits/Ex.%206.pdf"}},
      {"no page link and an absolute URL that stays",
       {"file:///C:/Matter/Exhibits/Ex.%205.pdf", "file:///D:/Exhibits/Ex.%209.pdf"},
       false,
       true,
       "No changes needed",
       {}},
      {"no page link, every URL convertible",
       {"file:///C:/Matter/Exhibits/Ex.%205.pdf"},
       true,
       true,
       "🎉 Perfect! All links are now relative with correct encoding!",
       {"../Exhibits/Ex.%205.pdf"}},
      {"no link at all",
       {},
       false,
       true,
       "🎉 Perfect! All links are now relative with correct encoding!",
       {}},
      {"a file URL that ends at once",
       {"file:///)%23page=3"},
       true,
       true,
       "✅ Encoding fixed, but some absolute URLs remain",
       {"file:///)#page=3"}},
  };
  // The fix is given the bare name "Brief.pdf". The system finds it in the process's current
  // folder, while the Windows flavour places it in C:\Matter\Out, so both have to mean the same
  // folder.
  InFolder in(pdf_.parent_path());
  for (const Outcome& o : outcomes) {
    TestPdf layout;
    layout.pages.resize(1);
    for (const std::string& uri : o.uris) layout.pages[0].push_back({uri});
    write_test_pdf(pdf_, layout);
    const std::string before = read_bytes(pdf_);

    bool result = false;
    const std::string trace = traced_fix("Brief.pdf", windows, result);
    EXPECT_EQ(result, o.result) << o.name << "\n" << trace;
    const auto lines = lines_of(trace);
    // The last line states the verdict. An empty trace is compared as an empty text, as back()
    // must not be called on an empty vector.
    EXPECT_EQ(lines.empty() ? "" : lines.back(), o.last_line) << o.name;
    if (o.rewritten) {
      ::testing::internal::CaptureStdout();
      EXPECT_EQ(census_pdf_links(pdf_.string()).uris, o.after) << o.name;
      ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(qpdf_check_problems(pdf_), "") << o.name;
    } else {
      EXPECT_EQ(read_bytes(pdf_), before) << o.name;
    }
    EXPECT_EQ(names_in(pdf_.parent_path()), std::set<std::string>{"Brief.pdf"}) << o.name;
  }
}

TEST_F(PdfLinksTest, UnreadableFilesFailWithoutChangingAnything) {
  // Three ways of having no document: no bytes, no PDF header, and a header with no objects after
  // it.
  const struct {
    const char* name;
    std::string bytes;
  } inputs[] = {
      {"empty", ""},
      {"not a PDF", "This is a text file, not a PDF.\n"},
      {"header only", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"},
  };
  for (const auto& input : inputs) {
    write_bytes(pdf_, input.bytes);
    // Starts as true, so a false afterwards can only have been set by the fix.
    bool result = true;
    const std::string trace = traced_fix(pdf_.string(), parvello::native_path_style(), result);
    EXPECT_FALSE(result) << input.name;
    EXPECT_EQ(trace.rfind("Fix failed: ", 0), 0u) << input.name << ": " << trace;
    EXPECT_EQ(read_bytes(pdf_), input.bytes) << input.name;
    EXPECT_EQ(names_in(pdf_.parent_path()), std::set<std::string>{"Brief.pdf"}) << input.name;
    ::testing::internal::CaptureStdout();
    // The two functions report failure differently: the fix prints a line and returns false, while
    // the census throws.
    EXPECT_THROW(census_pdf_links(pdf_.string()), OfficeError) << input.name;
    ::testing::internal::GetCapturedStdout();
  }
  bool result = true;
  const std::string trace =
      traced_fix((root_ / "absent.pdf").string(), parvello::native_path_style(), result);
  EXPECT_FALSE(result);
  EXPECT_EQ(trace.rfind("Fix failed: ", 0), 0u) << trace;
}

// QPDF reads a damaged file differently depending on which objects it reads
// first: here a reader of the pages sees none (the page tree is listed under
// another generation), while the rewrite, which reads every object, would
// repair the file and bring back a page with its link.
TEST_F(PdfLinksTest, ARewriteThatWouldChangeWhichLinksThereAreIsRefused) {
  // A correct PDF at first, with one page and one encoded page link; the link disappears from view
  // only through the change to the cross-reference table below.
  std::string bytes = pdf_of_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [<< /Type /Annot /Subtype /Link "
       "/Rect [72 700 144 720] /A << /S /URI /URI (" + url("Exhibits/Ex.%205.pdf%23page=12") + ") >> >>] >>"});
  const std::size_t xref = bytes.find("\nxref\n");
  // Object 0 is a free entry ending in "f", so the first " 00000 n" after the table's start
  // belongs to object 1 and the second to object 2, the page tree.
  const std::size_t second_object = bytes.find(" 00000 n", bytes.find(" 00000 n", xref) + 1);
  // Changes the generation from 0 to 100 with the same six characters, so the offsets in the table
  // and the trailer remain correct. The catalog's "2 0 R" then no longer matches the entry.
  bytes.replace(second_object, 6, " 00100");
  write_bytes(pdf_, bytes);
  ::testing::internal::CaptureStdout();
  // Confirms the starting point: if the census already saw the link here, the refusal below would
  // not be tested.
  EXPECT_EQ(census_pdf_links(pdf_.string()).link_count, 0);
  ::testing::internal::GetCapturedStdout();

  bool result = true;
  const std::string trace = traced_fix(pdf_.string(), PathStyle{PathFlavour::posix, root_.string()}, result);
  EXPECT_FALSE(result);
  EXPECT_NE(trace.find("would change which links"), std::string::npos) << trace;
  EXPECT_EQ(read_bytes(pdf_), bytes);
  EXPECT_EQ(names_in(pdf_.parent_path()), std::set<std::string>{"Brief.pdf"});
}

TEST_F(PdfLinksTest, CensusCountsLinksFlagsEncodedPagesAndLetsGoOfTheFile) {
  TestPdf layout;
  // Three links in three different forms over the first and third page, of which only the first
  // has an encoded page. One such link is enough to set needs_fix for the whole file.
  layout.pages = {{{url("Case/Exhibits/Ex.%205.pdf%23page=12")},
                 {"Exhibits/Ex.pdf#page=2", LinkForm::indirect_uri}},
                {},
                {{url("Case/Ex.pdf"), LinkForm::indirect_action}}};
  layout.indirect_annots = true;
  write_test_pdf(pdf_, layout);

  ::testing::internal::CaptureStdout();
  const auto census = census_pdf_links(pdf_.string());
  const std::string trace = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(census.link_count, 3);
  EXPECT_TRUE(census.needs_fix);
  EXPECT_EQ(census.uris, (std::vector<std::string>{url("Case/Exhibits/Ex.%205.pdf%23page=12"),
                                                   "Exhibits/Ex.pdf#page=2", url("Case/Ex.pdf")}));
  const auto lines = lines_of(trace);
  // Stops the test before the lines are indexed: lines[2] and the last but one must exist.
  ASSERT_GE(lines.size(), 4u) << trace;
  EXPECT_EQ(lines.front(), "PDF has 3 pages");
  // Index 2 because the page count and the first link's own line come before it; the warning
  // follows the link it concerns.
  EXPECT_EQ(lines[2], "    ⚠️  Contains %23page= (needs fix)");
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines.back(), "📊 Found 3 links");

  // No descriptor of this process still refers to the PDF.
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    // With an error code, read_symlink returns an empty path instead of throwing when a descriptor
    // cannot be resolved, and an empty path never equals the PDF's.
    std::error_code ec;
    EXPECT_NE(fs::read_symlink(fd.path(), ec), pdf_);
  }
}

TEST_F(PdfLinksTest, CensusWithoutEncodedPagesAsksForNothing) {
  TestPdf layout;
  // An absolute URL alone does not set needs_fix, since the flag stands only for "%23page=". The
  // fix may still rewrite such a file, as the outcomes for the Windows flavour show.
  layout.pages = {{{url("Case/Ex.pdf")}, {"../Ex.pdf#page=3"}}};
  write_test_pdf(pdf_, layout);
  ::testing::internal::CaptureStdout();
  const auto census = census_pdf_links(pdf_.string());
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(census.link_count, 2);
  EXPECT_FALSE(census.needs_fix);
}

}  // namespace
