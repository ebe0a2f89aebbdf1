// Saving the linked document: the choosers, the Word output with an empty
// hyperlink base, the PDF, and what happens when any of it goes wrong.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/word/linker_fixture.h"
#include "tests/word/pdf_fixture.h"
#include "tests/support/test_files.h"
#include "tests/word/recording_progress.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

// Runs save_document against a fake Word and scripted choosers, then checks the return value, the
// outcome, the progress events, the messages and the files on disk. Set-up leaves the linker with
// an open brief holding one finished link to an exhibit in the same folder. A test then queues two
// chooser answers, first the Word output and then the PDF, and may set switches on the fake Word
// to make a step fail. Tests that need another document, other prompts or no document build a
// second linker on a fake Word of their own.
class SaveTest : public LinkerTest {
 protected:
  RecordingProgress progress;

  void SetUp() override {
    // The exhibit has to exist before the document is processed, or the citation would have no
    // file to link to.
    folder.touch("Ex. 5.pdf");
    choose_document({"P See Ex. 5."});
    // Later checks count on exactly one link in the output; a failed assertion here keeps the test
    // body from running.
    ASSERT_EQ(linker.process_document(nullptr), 1);
  }
};

TEST_F(SaveTest, DefaultNamesFollowTheChosenDocumentAndMode) {
  FakeWord fresh;
  WordAutoLinkerCOM other(prompts, fresh.factory());
  other.set_bates_mode(true, "VORNA_");
  FakeWord::write_file(folder.file("Brief.doc"), {"P text"});
  prompts.open_file_answers.push_back(folder.file("Brief.doc"));
  ASSERT_TRUE(other.select_word_document());
  // The prompts are shared with the fixture's linker and have recorded the document choosers by
  // now; clearing them makes the Word chooser question 0 and the PDF chooser question 1.
  prompts.questions.clear();
  std::string word_out = folder.file("out/Linked.docx");
  // A name for the Word output and a cancelled PDF chooser: the save comes back false, yet both
  // questions have been asked and can be inspected.
  prompts.save_file_answers = {word_out, std::nullopt};

  EXPECT_FALSE(other.save_document(nullptr));
  ASSERT_EQ(prompts.questions.size(), 2u);
  const auto& w = prompts.questions[0];
  EXPECT_EQ(w.title, "Save Word Document with Links");
  EXPECT_EQ(w.default_extension, ".docx");
  EXPECT_EQ(w.initial_dir, folder.str());
  // The suffix follows Bates mode, and the proposed output is a .docx even though the chosen
  // document is a .doc.
  EXPECT_EQ(w.initial_file, "Brief_with_bates_links.docx");
  ASSERT_EQ(w.filters.size(), 2u);
  EXPECT_EQ(w.filters[0].label, "Word documents");
  EXPECT_EQ(w.filters[0].patterns, "*.docx *.doc");
  EXPECT_EQ(w.filters[1].label, "All files");
  const auto& p = prompts.questions[1];
  EXPECT_EQ(p.title, "Save PDF Export");
  EXPECT_EQ(p.default_extension, ".pdf");
  // The PDF chooser starts where the Word output was just placed, not in the folder of the chosen
  // document.
  EXPECT_EQ(p.initial_dir, folder.file("out"));
  EXPECT_EQ(p.initial_file, "Linked.pdf") << "the PDF is named after the chosen Word output";
  EXPECT_EQ(p.filters[0].label, "PDF files");
  EXPECT_EQ(p.filters[0].patterns, "*.pdf");
  other.cleanup();
}

TEST_F(SaveTest, CancellingEitherChooserWritesNothing) {
  // The second script names a Word output before cancelling the PDF, which shows that the Word
  // file is not written until both answers are in.
  const std::vector<std::deque<std::optional<std::string>>> answers = {
      {std::nullopt},
      {folder.file("Out.docx"), std::nullopt},
  };
  std::string working_copy = read_file(*linker.working_copy_path());
  for (const auto& script : answers) {
    progress.events.clear();
    prompts.save_file_answers = script;
    EXPECT_FALSE(linker.save_document(&progress));
    EXPECT_FALSE(fs::exists(folder.file("Out.docx")));
    // Both scripts give the same events: one hide and show pair encloses the choosers, however
    // many of them were answered.
    EXPECT_EQ(progress.events, (std::vector<std::string>{"hide", "show", "100 Saving files..."}));
    EXPECT_EQ(read_file(*linker.working_copy_path()), working_copy);
  }
}

TEST_F(SaveTest, SavesWordWithAnEmptyHyperlinkBaseThenThePdf) {
  std::string word_out = folder.file("Linked.docx");
  std::string pdf_out = folder.file("pdf/Linked.pdf");
  prompts.save_file_answers = {word_out, pdf_out};
  // Taken before the save, so that the comparison below shows the working copy is byte for byte
  // the same afterwards.
  std::string working_copy = read_file(*linker.working_copy_path());

  EXPECT_TRUE(linker.save_document(&progress));
  EXPECT_TRUE(linker.outcome().pdf_output);
  EXPECT_EQ(progress.events,
            (std::vector<std::string>{"hide", "show", "100 Saving files...", "100 Saving Word document...",
                                      "busy Exporting PDF…", "100 Save complete!"}));
  auto saved = FakeWord::load_state(word_out);
  EXPECT_EQ(saved->hyperlink_base, "");
  EXPECT_EQ(saved->links.size(), 1u);
  // The base is emptied in the output alone; the working copy still has the document folder as its
  // base.
  EXPECT_EQ(FakeWord::load_state(*linker.working_copy_path())->hyperlink_base, folder.str());
  EXPECT_EQ(read_file(*linker.working_copy_path()), working_copy);
  EXPECT_TRUE(fs::exists(pdf_out));
  // The open document now stands for the output.
  EXPECT_EQ(linker.doc()->name(), "Linked.docx");
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SaveTest, FailedPdfIsAPartialSuccess) {
  // Two failures are listed, so that a second export attempt would fail like the first.
  word.switches.export_actions = {ExportAction::fail, ExportAction::fail};
  std::string word_out = folder.file("Linked.docx");
  prompts.save_file_answers = {word_out, folder.file("Linked.pdf")};

  // The result follows the Word output: a failed PDF still returns true, and only pdf_output and
  // the warning tell the two cases apart.
  EXPECT_TRUE(linker.save_document(&progress));
  EXPECT_FALSE(linker.outcome().pdf_output);
  EXPECT_TRUE(fs::exists(word_out));
  EXPECT_EQ(progress.events.back(), "100 Word saved, PDF export failed");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].kind, MessageKind::warning);
  EXPECT_EQ(prompts.messages[0].title, "Partial Success");
  EXPECT_EQ(prompts.messages[0].text,
            "Word document saved successfully!\nPDF export failed (possibly due to OneDrive sync issues).\n"
            "The Word file has working hyperlinks.\n\nWord file: " + word_out +
                "\n\nTo create PDF manually:\n1. Open the Word file\n2. Go to File > Export > Create PDF/XPS\n"
                "3. Save as PDF");
}

// A PDF written with its page links still encoded is no working PDF: it used
// to count as exported, and the app then said the PDF was saved with links.
TEST_F(SaveTest, PdfWhoseLinksCannotBeRewrittenIsAPartialSuccess) {
  // In this URI %20 is a space and %23 an encoded "#", so "page=3" belongs to the file name
  // instead of being a fragment that selects the page.
  word.switches.pdf_bytes = pdf_with_links({"file://" + folder.str() + "/Ex.%205.pdf%23page=3"});
  // This rewriter reports failure whatever file it is given, so the export itself succeeds and
  // only the step after it fails.
  linker.set_pdf_link_rewriter([](const std::string&) { return false; });
  prompts.save_file_answers = {folder.file("Linked.docx"), folder.file("Linked.pdf")};

  EXPECT_TRUE(linker.save_document(&progress));
  EXPECT_FALSE(linker.outcome().pdf_output);
  // The reason is kept in the status; the progress line and the message title are the same as for
  // a failed export.
  EXPECT_NE(linker.outcome().pdf_status.message().find("page links could not be made relative"), std::string::npos)
      << linker.outcome().pdf_status.message();
  EXPECT_EQ(linker.outcome().document_output, folder.file("Linked.docx"));
  EXPECT_EQ(progress.events.back(), "100 Word saved, PDF export failed");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].title, "Partial Success");
}

TEST_F(SaveTest, FailuresWhileSaving) {
  struct Case {
    const char* what;
    void (*arrange)(FakeWord::Switches&);
    std::string answer_word;  // relative to the folder; "<chosen>" for the chosen document
    std::string answer_pdf;
    std::string error;
  };
  // The first row fails inside Word. The others are refused because of the chosen paths: the input
  // file, one path for both outputs, a linked exhibit, and a folder in place of a file.
  const std::vector<Case> cases = {
      {"SaveAs2 refused", [](FakeWord::Switches& s) { s.fail_save_as = true; }, "Out.docx", "Out.pdf",
       "SaveAs2 failed"},
      {"output over the chosen document", [](FakeWord::Switches&) {}, "Brief.docx", "Out.pdf",
       "Refusing to overwrite the input file with the Word document: <folder>/Brief.docx"},
      {"PDF over the Word output", [](FakeWord::Switches&) {}, "Out.docx", "Out.docx",
       "The Word document and the PDF cannot be the same file: <folder>/Out.docx"},
      {"PDF over the exhibit the document links to", [](FakeWord::Switches&) {}, "Out.docx", "Ex. 5.pdf",
       "Refusing to overwrite a file the document links to with the PDF: <folder>/Ex. 5.pdf"},
      {"output given as a folder", [](FakeWord::Switches&) {}, ".", "Out.pdf",
       "Cannot write the Word document: <folder>/. is a folder"},
  };
  std::string chosen = read_file(folder.file("Brief.docx"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one fake Word and one linker, so the switches are put back at the end of each
    // round; otherwise the SaveAs2 failure would hide the path errors of the later rows.
    FakeWord::Switches saved = word.switches;
    c.arrange(word.switches);
    prompts.messages.clear();
    progress.events.clear();
    prompts.save_file_answers = {folder.file(c.answer_word), folder.file(c.answer_pdf)};
    EXPECT_FALSE(linker.save_document(&progress));
    std::string error = c.error;
    // The temporary folder is known only at run time; 8 is the length of "<folder>", so
    // "<folder>/Out.docx" becomes the real path.
    if (auto at = error.find("<folder>"); at != std::string::npos) error.replace(at, 8, folder.str());
    EXPECT_EQ(progress.events.back(), "100 Error: " + error);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Error");
    EXPECT_EQ(prompts.messages[0].text, "Could not save documents: " + error);
    // Holds for the rows with a bad PDF path too: a valid Word name leaves no file behind when the
    // PDF name is refused.
    EXPECT_FALSE(fs::exists(folder.file("Out.docx")));
    EXPECT_EQ(read_file(folder.file("Brief.docx")), chosen);
    word.switches = saved;
  }
}

TEST_F(SaveTest, UnclearableHyperlinkBaseStillSaves) {
  // Clearing the hyperlink base is allowed to fail: the save goes on and still returns true.
  word.switches.fail_set_property = true;
  prompts.save_file_answers = {folder.file("Out.docx"), folder.file("Out.pdf")};
  EXPECT_TRUE(linker.save_document(nullptr));
  EXPECT_TRUE(fs::exists(folder.file("Out.docx")));
}

TEST_F(SaveTest, ChooserFailureShowsTheWindowAgainAndReachesTheCaller) {
  class BrokenPrompts : public ScriptedPrompts {
   public:
    std::optional<std::string> save_file(const std::string&, const std::string&, const std::vector<FileFilter>&,
                                         const std::string&, const std::string&) override {
      throw std::runtime_error("no display");
    }
  } broken;
  FakeWord fresh;
  WordAutoLinkerCOM other(broken, fresh.factory());
  FakeWord::write_file(folder.file("Other.docx"), {"P text"});
  broken.open_file_answers.push_back(folder.file("Other.docx"));
  ASSERT_TRUE(other.select_word_document());
  // An exception from the chooser passes through to the caller, unlike the errors in
  // FailuresWhileSaving, which become a message and a false result.
  EXPECT_THROW(other.save_document(&progress), std::runtime_error);
  // "show" is still recorded after the throw, so the progress window does not stay hidden.
  EXPECT_EQ(progress.events, (std::vector<std::string>{"hide", "show", "100 Saving files..."}));
  other.cleanup();
}

TEST_F(SaveTest, WithoutADocumentNothingIsAsked) {
  FakeWord fresh;
  WordAutoLinkerCOM other(prompts, fresh.factory());
  // Set-up has already asked for the fixture's document; without this the emptiness check below
  // would fail on that question.
  prompts.questions.clear();
  EXPECT_FALSE(other.save_document(&progress));
  EXPECT_TRUE(prompts.questions.empty());
  EXPECT_TRUE(progress.events.empty());
}

// The working copy's folder goes at clean-up, so an output there would go
// with it: it is refused, and the default name beside the chosen document
// is saved as any other.
TEST_F(SaveTest, OutputsNeverGoWhereCleanUpRemovesThem) {
  std::string working_copy = *linker.working_copy_path();
  prompts.save_file_answers = {working_copy, folder.file("Brief_with_links.pdf")};
  EXPECT_FALSE(linker.save_document(nullptr));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_NE(prompts.messages[0].text.find("removed at clean-up"), std::string::npos) << prompts.messages[0].text;

  // The proposed Word name is only a file name; joined to the brief's folder it lies outside the
  // private folder of the working copy.
  const std::string output = folder.file(linker.default_output_names().first);
  prompts.save_file_answers = {output, folder.file("Brief_with_links.pdf")};
  ASSERT_TRUE(linker.save_document(nullptr));
  linker.cleanup();
  EXPECT_FALSE(fs::exists(working_copy));
  // Read after clean-up, so it shows that the output outlives the working copy and keeps its link.
  EXPECT_EQ(FakeWord::load_state(output)->links.size(), 1u);
  EXPECT_TRUE(fs::exists(folder.file("Brief_with_links.pdf")));
}

TEST_F(SaveTest, OutputElsewhereLetsCleanUpDeleteTheWorkingCopy) {
  // Copied out before clean-up, so the test still has the path to look for afterwards.
  std::string working_copy = *linker.working_copy_path();
  prompts.save_file_answers = {folder.file("Final.docx"), folder.file("Final.pdf")};
  ASSERT_TRUE(linker.save_document(nullptr));
  linker.cleanup();
  EXPECT_FALSE(fs::exists(working_copy));
  EXPECT_TRUE(fs::exists(folder.file("Final.docx")));
}

}  // namespace
}  // namespace parvello::testing
