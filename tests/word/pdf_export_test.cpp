// The PDF export: the three routes, finding the file Word wrote, and the link
// census with its rewrite.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "office/pdf/pdf_links.h"
#include "tests/support/fake_file_times.h"
#include "tests/support/test_files.h"
#include "tests/word/linker_fixture.h"
#include "tests/word/pdf_fixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace parvello::testing {
namespace {

// Every test starts with a one-paragraph document already chosen. GoogleTest builds a new fixture
// for each test, so switches and logs do not carry over from one to the next.
class PdfExportTest : public LinkerTest {
 protected:
  void SetUp() override { choose_document({"P See Ex. 5."}); }
};

TEST_F(PdfExportTest, WithoutADocumentThereIsNoPdf) {
  FakeWord fresh;
  // This linker has its own Word double and has chosen no document, so the one opened in SetUp
  // cannot help it.
  WordAutoLinkerCOM other(prompts, fresh.factory());
  EXPECT_FALSE(other.export_to_pdf_with_relative_links(folder.file("Brief.pdf")).ok());
}

// The expected order is a direct export to the target, an export to a temporary folder, then
// printing to the target. The fake records a path before it fails, so refused routes count as
// well.
TEST_F(PdfExportTest, RoutesAreTriedInOrderUntilOneCompletes) {
  struct Case {
    const char* what;
    std::deque<ExportAction> exports;
    ExportAction print;
    bool result;
    std::vector<std::string> routes;  // "target", "temporary"
  };
  // In the third case the temporary export returns without an error but leaves no file, and
  // printing is still expected to follow: that route is judged by its file and not by the lack of
  // an exception.
  const std::vector<Case> cases = {
      {"direct export", {ExportAction::write_at_path}, ExportAction::fail, true, {"target"}},
      {"temporary folder", {ExportAction::fail, ExportAction::write_at_path}, ExportAction::fail, true,
       {"target", "temporary"}},
      {"temporary file missing, printing works", {ExportAction::fail, ExportAction::write_nothing},
       ExportAction::write_at_path, true, {"target", "temporary", "target"}},
      {"printing works", {ExportAction::fail, ExportAction::fail}, ExportAction::write_at_path, true,
       {"target", "temporary", "target"}},
      {"everything fails", {ExportAction::fail, ExportAction::fail}, ExportAction::fail, false,
       {"target", "temporary", "target"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A target of its own for each case, so that a PDF left by an earlier case cannot satisfy the
    // existence check.
    std::string target = folder.file(std::string("out/") + c.what + ".pdf");
    word.switches.export_actions = c.exports;
    word.switches.print_action = c.print;
    // The cases share one Word double, so the paths of the case before have to be dropped for the
    // count to hold.
    word.export_paths.clear();
    EXPECT_EQ(linker.export_to_pdf_with_relative_links(target).ok(), c.result);
    EXPECT_EQ(fs::exists(target), c.result);
    ASSERT_EQ(word.export_paths.size(), c.routes.size());
    for (std::size_t i = 0; i < c.routes.size(); ++i) {
      if (c.routes[i] == "target") {
        EXPECT_EQ(word.export_paths[i], target);
      } else {
        const fs::path private_folder = fs::path(word.export_paths[i]).parent_path();
        // The file must lie exactly one folder below the system's temporary folder. The rfind
        // calls with position 0 test for a prefix, as the rest of both names varies.
        EXPECT_EQ(private_folder.parent_path(), fs::temp_directory_path());
        EXPECT_EQ(private_folder.filename().string().rfind("parvello-word-export-", 0), 0u);
        EXPECT_EQ(fs::path(word.export_paths[i]).filename().string().rfind("word_export_", 0), 0u);
        EXPECT_FALSE(fs::exists(private_folder));  // cleaned up with all in it
      }
    }
    // The printer is set back whatever printing did.
    EXPECT_EQ(word.active_printer, "Office Printer");
  }
}

TEST_F(PdfExportTest, PrintingUsesThePdfPrinter) {
  word.switches.export_actions = {ExportAction::fail, ExportAction::fail};
  word.switches.print_action = ExportAction::write_at_path;
  ASSERT_TRUE(linker.export_to_pdf_with_relative_links(folder.file("Printed.pdf")).ok());
  // The fake logs the printer that was active during the call, which shows the switch even though
  // the previous printer is restored afterwards.
  EXPECT_NE(std::find(word.calls.begin(), word.calls.end(), "print_out on Microsoft Print to PDF"), word.calls.end());
}

TEST_F(PdfExportTest, TargetPathIsNormalisedAndItsFolderCreated) {
  std::string chosen = folder.str() + "/a//b/./c/../d/Brief.pdf";
  ASSERT_TRUE(linker.export_to_pdf_with_relative_links(chosen).ok());
  ASSERT_EQ(word.export_paths.size(), 1u);
  // This is the path Word was handed, so the clean-up happens before the export: the double slash
  // and "." vanish, and "c/.." cancels out.
  EXPECT_EQ(word.export_paths[0], folder.file("a/b/d/Brief.pdf"));
  EXPECT_TRUE(fs::exists(folder.file("a/b/d/Brief.pdf")));
}

TEST_F(PdfExportTest, FileUnderThePercentEncodedNameIsRenamed) {
  word.switches.export_actions = {ExportAction::write_under_encoded_name};
  std::string target = folder.file("My Brief (final) é.pdf");
  EXPECT_TRUE(linker.export_to_pdf_with_relative_links(target).ok());
  EXPECT_TRUE(fs::exists(target));
  // The encoded file must be gone, so it was moved and not copied. Its name has "é" as %C3%A9, one
  // escape for each UTF-8 byte.
  EXPECT_FALSE(fs::exists(folder.file("My%20Brief%20%28final%29%20%C3%A9.pdf")));
}

// The age limit is strict: a PDF 29 seconds old is taken and one of exactly 30 seconds is not.
// "Other.PDF" also shows that the extension is matched without regard to case.
TEST_F(PdfExportTest, FolderSearchTakesTheNewestRecentPdf) {
  struct Case {
    const char* what;
    std::vector<std::string> pdfs;  // written in this order, the last one newest
    std::chrono::nanoseconds after_newest;
    bool result;
  };
  const std::vector<Case> cases = {
      {"no PDF at all", {}, 0s, false},
      {"a recent PDF, whoever wrote it", {"older.pdf", "Other.PDF"}, 29s, true},
      {"exactly 30 seconds old", {"Other.pdf"}, 30s, false},
      {"hidden files are not listed", {".hidden.pdf"}, 0s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder out;
    FakeFileTimes times;
    FileTime created = times.now_value - 1h;
    for (const std::string& name : c.pdfs) {
      std::ofstream(out.file(name)) << "%PDF-1.4 another document";
      // The assignment runs from right to left: created moves on by 10 ms and is then stored, so
      // the last name in the list is the newest whatever the real file times are.
      times.created[out.file(name)] = created += 10ms;
    }
    std::string newest = c.pdfs.empty() ? "" : out.file(c.pdfs.back());
    auto now = c.pdfs.empty() ? times.now_value : created + c.after_newest;
    // The clock is frozen relative to the newest file, so the age is exactly after_newest and does
    // not depend on how fast the test runs.
    linker.set_clock([now] { return now; });
    // One action is queued, and a further export would fall back to writing its file. The false
    // results thus also show that a direct export which returned without an error is not followed
    // by the temporary route.
    word.switches.export_actions = {ExportAction::write_nothing};
    std::string target = out.file("Brief.pdf");
    EXPECT_EQ(linker.export_to_pdf_with_relative_links(target).ok(), c.result);
    EXPECT_EQ(fs::exists(target), c.result);
    if (c.result) {
      // The PDF that was found is moved to the target and does not stay behind under its old name.
      EXPECT_FALSE(fs::exists(newest));
    }
  }
}

// The temporary export keeps its transient name, but inside a folder of its
// own: two exports in one second do not meet, and a link planted under that
// name in the shared temporary folder is never written through.
TEST_F(PdfExportTest, TemporaryExportsLieInFoldersOfTheirOwn) {
  auto now = std::chrono::system_clock::now();
  // With the clock stopped, both exports work out the same file name, so nothing but their folders
  // can keep them apart.
  linker.set_clock([now] { return now; });
  long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  const std::string name = "word_export_" + std::to_string(seconds) + ".pdf";
  const fs::path planted = fs::temp_directory_path() / name;
  std::ofstream(folder.file("Brief.docx")) << "the user's document";
  std::error_code ec;
  // Creating the symlink would fail if something already had this name, and a missing file is no
  // error here.
  fs::remove(planted, ec);
  fs::create_symlink(folder.file("Brief.docx"), planted);
  // Removes the planted link when the test ends, also when an ASSERT returns early, so it does not
  // stay in the shared temporary folder. Removing a symlink leaves its target alone.
  struct Unplant {
    fs::path link;
    ~Unplant() {
      std::error_code ignored;
      fs::remove(link, ignored);
    }
  } unplant{planted};

  // Two actions for each export: the direct one fails and the temporary one writes. Entries 1 and
  // 3 of export_paths are therefore the temporary files.
  word.switches.export_actions = {ExportAction::fail, ExportAction::write_at_path, ExportAction::fail,
                                  ExportAction::write_at_path};
  ASSERT_TRUE(linker.export_to_pdf_with_relative_links(folder.file("One.pdf")).ok());
  ASSERT_TRUE(linker.export_to_pdf_with_relative_links(folder.file("Two.pdf")).ok());
  ASSERT_EQ(word.export_paths.size(), 4u);
  EXPECT_EQ(fs::path(word.export_paths[1]).filename(), name);
  EXPECT_EQ(fs::path(word.export_paths[3]).filename(), name);
  EXPECT_NE(fs::path(word.export_paths[1]).parent_path(), fs::path(word.export_paths[3]).parent_path());
  // The planted link leads to this file, so a write through it would have replaced the text with
  // PDF bytes.
  EXPECT_EQ(read_file(folder.file("Brief.docx")), "the user's document");
  EXPECT_EQ(read_file(folder.file("Two.pdf")), word.switches.pdf_bytes);
}

// A converter that ran out of time is not asked again by another route: one
// export waits for it once.
TEST_F(PdfExportTest, AConverterOutOfTimeEndsTheExport) {
  // The second export and the printing would both succeed if they were asked, so the failed result
  // and the single recorded path show that neither was tried.
  word.switches.export_actions = {ExportAction::run_out_of_time, ExportAction::write_at_path};
  word.switches.print_action = ExportAction::write_at_path;
  const std::string target = folder.file("Brief.pdf");
  EXPECT_FALSE(linker.export_to_pdf_with_relative_links(target).ok());
  EXPECT_EQ(word.export_paths, (std::vector<std::string>{target}));
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(PdfExportTest, EncodedPageLinksAreRewrittenIntoRelativeOnes) {
  // The "#" before the page is stored as "%23", which makes it part of the file name and not a
  // fragment. The second link has the same form on a web address.
  std::string exhibit = "file://" + folder.str() + "/Exhibits/Ex.%205.pdf%23page=3";
  word.switches.pdf_bytes = pdf_with_links({exhibit, "https://example.com/a%23page=2"});
  std::string target = folder.file("Out/Brief.pdf");
  ASSERT_TRUE(linker.export_to_pdf_with_relative_links(target).ok());
  office::LinkCensus census = office::census_pdf_links(target);
  EXPECT_FALSE(census.needs_fix);
  // The PDF lies in Out, so the exhibit is reached through "..". The web link stays absolute and
  // just gets its "#" back, while "%20" in the path is kept.
  EXPECT_EQ(census.uris, (std::vector<std::string>{"../Exhibits/Ex.%205.pdf#page=3", "https://example.com/a#page=2"}));
}

// The comparison is byte for byte, so even a rewrite that changed no link would show. Content that
// cannot be read as a PDF still counts as a successful export.
TEST_F(PdfExportTest, PdfsThatNeedNoRewriteOrCannotBeReadStayAsExported) {
  const std::vector<std::string> contents = {
      pdf_with_links({"Exhibits/Ex.%205.pdf#page=3"}),
      pdf_with_links({}),
      "this is not a PDF",
  };
  for (const std::string& bytes : contents) {
    word.switches.pdf_bytes = bytes;
    std::string target = folder.file("Same.pdf");
    EXPECT_TRUE(linker.export_to_pdf_with_relative_links(target).ok());
    EXPECT_EQ(read_file(target), bytes);
  }
}

TEST_F(PdfExportTest, FailuresSayWhy) {
  struct Case {
    const char* what;
    std::deque<ExportAction> exports;
    bool rewrite_works;
    std::string reason;
  };
  // A link that needs rewriting, so that the replaced rewriter is really called and its false
  // result decides the second case.
  const std::string encoded = "file://" + folder.str() + "/Ex.%205.pdf%23page=3";
  const std::vector<Case> cases = {
      {"every route refused", {ExportAction::fail, ExportAction::fail}, true, "Word could not export the PDF (direct export: "},
      {"links left encoded", {ExportAction::write_at_path}, false, "its page links could not be made relative: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    word.switches.export_actions = c.exports;
    word.switches.pdf_bytes = pdf_with_links({encoded});
    linker.set_pdf_link_rewriter([&c](const std::string&) { return c.rewrite_works; });
    const Status exported = linker.export_to_pdf_with_relative_links(folder.file("Why.pdf"));
    EXPECT_FALSE(exported.ok());
    EXPECT_NE(exported.message().find(c.reason), std::string::npos) << exported.message();
    // The outcome kept by the linker must carry the same message as the returned status, and name
    // no output file, even where a PDF was written but its links stayed encoded.
    EXPECT_EQ(linker.outcome().pdf_status.message(), exported.message());
    EXPECT_FALSE(linker.outcome().pdf_output);
  }
}

TEST_F(PdfExportTest, UncreatableFolderEndsInFalse) {
  // A plain file stands where a folder is needed, so the target's folder cannot be created. The
  // empty export_paths shows that Word is not asked at all in that case.
  folder.touch("blocker");
  EXPECT_FALSE(linker.export_to_pdf_with_relative_links(folder.file("blocker/inside/Brief.pdf")).ok());
  EXPECT_TRUE(word.export_paths.empty());
}

}  // namespace
}  // namespace parvello::testing
