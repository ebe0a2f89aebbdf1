// The outputs of a run: their default names, the checks they pass before
// anything is written, the document written once with an empty hyperlink
// base, its PDF beside it, what a failed PDF leaves, and that a run never
// replaces a file it was not allowed to.
#include <filesystem>

#include "link/outputs.h"
#include "tests/link/run_fixture.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/recording_progress.h"
#include "tests/support/test_files.h"
#include "tests/word/docx_brief.h"
#include "tests/word/pdf_fixture.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

using ::testing::HasSubstr;

TEST(OutputNames, DefaultNamesFollowTheChosenDocumentAndMode) {
  struct Case {
    LinkerKind kind;
    LinkMode mode;
    std::string chosen;
    std::string document;
  };
  // A workbook is written as an Open XML workbook without macros whatever
  // the input was, so it is named .xlsx.
  const Case cases[] = {
      {LinkerKind::word, LinkMode::exhibit, "/case/Brief.docx", "Brief_with_links.docx"},
      {LinkerKind::word, LinkMode::bates, "/case/Brief.doc", "Brief_with_bates_links.docx"},
      {LinkerKind::excel, LinkMode::exhibit, "/case/Book.xlsx", "Book_with_exhibit_links.xlsx"},
      {LinkerKind::excel, LinkMode::bates, "/case/Book.xlsx", "Book_with_bates_links.xlsx"},
      {LinkerKind::excel, LinkMode::exhibit, "/case/Book.xlsm", "Book_with_exhibit_links.xlsx"},
      {LinkerKind::excel, LinkMode::exhibit, "/case/Book.xls", "Book_with_exhibit_links.xlsx"},
      {LinkerKind::word, LinkMode::exhibit, "/case/.hidden", ".hidden_with_links.docx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(default_document_name(c.kind, c.mode, c.chosen), c.document) << c.chosen;
  }
  // The PDF is named after the chosen document output.
  EXPECT_EQ(default_pdf_name("/case/out/Linked.docx"), "Linked.pdf");
  EXPECT_EQ(default_pdf_name("/case/out/Linked.v2.xlsx"), "Linked.v2.pdf");
}

// A chooser the user cancels, or that fails, ends the run with its reason
// and nothing is written.
TEST_F(RunTest, ACancelledOrFailedChoiceWritesNothing) {
  class Refusing : public OutputChooser {
   public:
    explicit Refusing(Status answer) : answer_(std::move(answer)) {}
    Result<OutputPaths> choose(const RunOutcome&) override { return answer_; }

   private:
    Status answer_;
  };
  folder.touch("Ex. 5.pdf");
  for (const Status& answer : {Status::cancelled(), Status::failed("no display")}) {
    SCOPED_TRACE(answer.message());
    auto document = open_brief({"P See Ex. 5."});
    const std::vector<std::string> before = tree_of(folder.str());
    const std::string copy = read_file(document->working_copy_path());
    Result<LinkSettings> settings = LinkSettings::check(options());
    ASSERT_TRUE(settings.ok());
    Refusing chooser(answer);
    NoProgress quiet;
    const RunResult result = run_linking({*settings, *document, chooser, office::system_env(), quiet, {}});
    EXPECT_EQ(result.outcome.status.code(), answer.code());
    EXPECT_EQ(result.outcome.status.message(), answer.message());
    EXPECT_EQ(result.outcome.links(), 1) << "the scan's records stay";
    EXPECT_FALSE(result.outcome.document_output);
    EXPECT_EQ(tree_of(folder.str()), before);
    EXPECT_EQ(read_file(document->working_copy_path()), copy);
  }
}

// The document is written once, with an empty hyperlink base so that its
// relative links resolve against its own folder; then its PDF, in a folder
// made for it. The progress shows both steps.
TEST_F(RunTest, WritesTheDocumentWithAnEmptyHyperlinkBaseThenThePdf) {
  folder.touch("Ex. 5.pdf");
  auto opened = open_brief({"P See Ex. 5."});
  const std::string copy = read_file(opened->working_copy_path());
  ExportedAs document(*opened, pdf_with_links({"../Ex.%205.pdf"}));
  RecordingProgress progress;
  const RunResult result =
      run(document, options(), outputs("Linked.docx", "pdf/Linked.pdf"), office::system_env(), &progress);
  ASSERT_TRUE(result.outcome.ok()) << result.outcome.status.message();
  EXPECT_EQ(result.outcome.document_output, folder.file("Linked.docx"));
  EXPECT_EQ(result.outcome.pdf_output, folder.file("pdf/Linked.pdf"));
  EXPECT_TRUE(result.outcome.pdf_status.ok());
  const std::vector<std::string>& events = progress.events;
  const auto saving = std::find(events.begin(), events.end(), "100 Saving Word document...");
  ASSERT_NE(saving, events.end());
  EXPECT_NE(std::find(saving, events.end(), "busy Exporting PDF…"), events.end()) << "the PDF after the document";

  const nlohmann::json dump = dump_docx(folder.file("Linked.docx"));
  EXPECT_TRUE(dump["hyperlink_base"].is_null() || dump["hyperlink_base"] == "");
  EXPECT_EQ(links_at(dump, "Paragraph 1").size(), 1u);
  EXPECT_EQ(read_file(opened->working_copy_path()), copy) << "the working copy is never written";
  // The export was made beside the PDF's place, so that its relative links
  // are judged from the folder where it lies.
  ASSERT_TRUE(document.exported_to);
  EXPECT_EQ(fs::path(*document.exported_to).parent_path(), fs::path(folder.file("pdf")));
  EXPECT_EQ(tree_of(folder.str()),
            (std::vector<std::string>{"Brief.docx", "Ex. 5.pdf", "Linked.docx", "pdf", "pdf/Linked.pdf"}));
}

// A PDF that could not be made is the run's partial success: the document
// is written, the reason is given, and a file already at the PDF's place
// stays as it was, even when outputs may be replaced.
TEST_F(RunTest, AFailedPdfKeepsTheDocumentAndTheEarlierPdf) {
  folder.touch("Ex. 5.pdf");
  write_bytes(folder.file("Linked.pdf"), "an earlier PDF");
  auto opened = open_brief({"P See Ex. 5."});
  ExportedAs document(*opened, Status::failed("LibreOffice could not export the document"));
  OutputPaths paths = outputs("Linked.docx", "Linked.pdf");
  paths.replace = Replace::yes;
  const RunResult result = run(document, options(), paths);
  EXPECT_TRUE(result.outcome.ok()) << result.outcome.status.message();
  EXPECT_EQ(result.outcome.document_output, folder.file("Linked.docx"));
  EXPECT_FALSE(result.outcome.pdf_output);
  EXPECT_THAT(result.outcome.pdf_status.message(), HasSubstr("LibreOffice could not export the document"));
  EXPECT_EQ(read_file(folder.file("Linked.pdf")), "an earlier PDF");
  EXPECT_EQ(tree_of(folder.str()), (std::vector<std::string>{"Brief.docx", "Ex. 5.pdf", "Linked.docx", "Linked.pdf"}))
      << "no temporary file is left";
}

// Every output is checked against the chosen document, the files the
// document links to and the other outputs before anything is written.
TEST_F(RunTest, OutputsAreCheckedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::string document;  // relative to the folder
    std::string pdf;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"output over the chosen document", "Brief.docx", "Out.pdf",
       "Refusing to overwrite the input file with the Word document: <folder>/Brief.docx"},
      {"PDF over the Word output", "Out.docx", "Out.docx",
       "The Word document and the PDF cannot be the same file: <folder>/Out.docx"},
      {"PDF over the exhibit the document links to", "Out.docx", "Ex. 5.pdf",
       "Refusing to overwrite a file the document links to with the PDF: <folder>/Ex. 5.pdf"},
      {"output given as a folder", ".", "Out.pdf", "Cannot write the Word document: <folder>/. is a folder"},
  };
  folder.touch("Ex. 5.pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto opened = open_brief({"P See Ex. 5."});
    const std::vector<std::string> before = tree_of(folder.str());
    const std::string chosen = read_file(folder.file("Brief.docx"));
    ExportedAs document(*opened, pdf_with_links({}));
    OutputPaths paths = outputs(c.document, c.pdf);
    paths.replace = Replace::yes;
    const RunResult result = run(document, options(), paths);
    std::string error = c.error;
    error.replace(error.find("<folder>"), 8, folder.str());
    EXPECT_EQ(result.outcome.status.message(), error);
    EXPECT_FALSE(document.exported_to);
    EXPECT_EQ(tree_of(folder.str()), before);
    EXPECT_EQ(read_file(folder.file("Brief.docx")), chosen);
  }
}

// The working copy's folder goes at clean-up, so an output there would go
// with it: it is refused, and the default name beside the chosen document
// is written as any other. The working copy goes with the document.
TEST_F(RunTest, OutputsNeverGoWhereCleanUpRemovesThem) {
  folder.touch("Ex. 5.pdf");
  auto document = open_brief({"P See Ex. 5."});
  const std::string working_copy = document->working_copy_path();
  OutputPaths into_copy;
  into_copy.document = working_copy;
  into_copy.replace = Replace::yes;
  const RunResult refused = run(*document, options(), into_copy);
  EXPECT_THAT(refused.outcome.status.message(), HasSubstr("removed at clean-up"));

  const std::string output = folder.file(default_document_name(LinkerKind::word, LinkMode::exhibit, "Brief.docx"));
  auto fresh = open_brief({"P See Ex. 5."});
  OutputPaths beside;
  beside.document = output;
  ASSERT_TRUE(run(*fresh, options(), beside).outcome.ok());
  document.reset();
  fresh.reset();
  EXPECT_FALSE(fs::exists(working_copy));
  EXPECT_EQ(links_of_docx(output).size(), 1u);
}

// Without leave to replace, an output is published so that it never
// replaces a file that appeared while the run worked (another run writing
// the same outputs): the run fails saying so, and that file stays.
TEST_F(RunTest, PublishingNeverReplacesAFileThatAppearedMeanwhile) {
  // Outputs chosen; then another process puts its own file at one of them.
  class Overtaken : public OutputChooser {
   public:
    Overtaken(OutputPaths paths, std::string appears) : paths_(std::move(paths)), appears_(std::move(appears)) {}
    Result<OutputPaths> choose(const RunOutcome&) override {
      write_bytes(appears_, "another run's file");
      return paths_;
    }

   private:
    OutputPaths paths_;
    std::string appears_;
  };
  folder.touch("Ex. 5.pdf");
  Result<LinkSettings> settings = LinkSettings::check(options());
  ASSERT_TRUE(settings.ok());
  NoProgress quiet;
  {
    SCOPED_TRACE("the document");
    auto document = open_brief({"P See Ex. 5."});
    Overtaken chooser(outputs("Linked.docx"), folder.file("Linked.docx"));
    const RunResult result = run_linking({*settings, *document, chooser, office::system_env(), quiet, {}});
    EXPECT_THAT(result.outcome.status.message(), HasSubstr("Could not write " + folder.file("Linked.docx")));
    EXPECT_THAT(result.outcome.status.message(), HasSubstr("exists"));
    EXPECT_FALSE(result.outcome.document_output);
    EXPECT_EQ(read_file(folder.file("Linked.docx")), "another run's file");
  }
  {
    SCOPED_TRACE("the PDF");
    auto opened = open_brief({"P See Ex. 5."}, office::system_env(), "Second.docx");
    ExportedAs document(*opened, pdf_with_links({"Ex.%205.pdf"}));
    Overtaken chooser(outputs("Second_linked.docx", "Second.pdf"), folder.file("Second.pdf"));
    const RunResult result = run_linking({*settings, document, chooser, office::system_env(), quiet, {}});
    EXPECT_TRUE(result.outcome.ok()) << result.outcome.status.message();
    EXPECT_EQ(result.outcome.document_output, folder.file("Second_linked.docx"));
    EXPECT_FALSE(result.outcome.pdf_output);
    EXPECT_THAT(result.outcome.pdf_status.message(), HasSubstr("exists"));
    EXPECT_EQ(read_file(folder.file("Second.pdf")), "another run's file");
  }
}

// With leave to replace, a run holds a lock on its outputs while it writes
// them; a run that finds them locked writes nothing and says why.
TEST_F(RunTest, ReplacingOutputsLocksThemAgainstAnotherRun) {
  folder.touch("Ex. 5.pdf");
  OutputPaths paths = outputs("Linked.docx", "Linked.pdf");
  paths.replace = Replace::yes;
  Result<std::unique_ptr<OutputLock>> held = office::system_env().lock_outputs({folder.file("Linked.pdf")});
  ASSERT_TRUE(held.ok()) << held.status().message();
  auto opened = open_brief({"P See Ex. 5."});
  ExportedAs document(*opened, pdf_with_links({"Ex.%205.pdf"}));
  const std::vector<std::string> before = tree_of(folder.str());
  const RunResult locked = run(document, options(), paths);
  EXPECT_EQ(locked.outcome.status.message(), "another run is writing " + folder.file("Linked.pdf"));
  EXPECT_EQ(tree_of(folder.str()), before);

  held->reset();
  auto reopened = open_brief({"P See Ex. 5."});
  ExportedAs again(*reopened, pdf_with_links({"Ex.%205.pdf"}));
  const RunResult free = run(again, options(), paths);
  EXPECT_TRUE(free.outcome.ok()) << free.outcome.status.message();
  EXPECT_TRUE(free.outcome.pdf_output) << free.outcome.pdf_status.message();
}

}  // namespace
}  // namespace parvello::testing
