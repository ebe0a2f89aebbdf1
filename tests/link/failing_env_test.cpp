// Runs whose file operations fail: an Env that fails one chosen operation
// (the commit of the document, the PDF's temporary file, a folder) makes the
// run fail with the reason, and leaves no output and no temporary file
// behind.
#include <filesystem>
#include <functional>

#include "excel/xlsx_linkable.h"
#include "tests/link/run_fixture.h"
#include "tests/support/forwarding_env.h"
#include "tests/support/test_files.h"
#include "tests/support/workbook_files.h"
#include "tests/word/pdf_fixture.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

using ::testing::HasSubstr;

// An output whose commit fails with `failure`; dropped, it takes its
// temporary file with it.
class FailingOutput : public OutputFile {
 public:
  // Takes over the real output, which is then destroyed together with this wrapper.
  FailingOutput(std::unique_ptr<OutputFile> inner, Status failure)
      : inner_(std::move(inner)), failure_(std::move(failure)) {}
  const std::string& target() const override { return inner_->target(); }
  const std::string& temporary_path() const override { return inner_->temporary_path(); }
  // Bytes still reach the real temporary file, so the run gets as far as the commit with something
  // on disk to clean up.
  Status append(std::string_view bytes) override { return inner_->append(bytes); }
  // The real commit is never called, so nothing is put in place at the target, whichever Replace
  // is asked for.
  Status commit(Replace) override { return failure_; }

 private:
  std::unique_ptr<OutputFile> inner_;
  Status failure_;
};

// The disk, except for the operations on paths the test names.
class FailingEnv : public ForwardingEnv {
 public:
  // Each test sets one of these four, and the unset ones match no path. The comparison is of the
  // whole string, so a test must spell the path just as the run passes it.
  std::string fail_commit_of;        // the commit of this target
  std::string fail_begin_output_of;  // a temporary file beside this target
  std::string fail_copy_to;          // a copy to this target
  std::string fail_folder;           // making this folder

  // Can fail at two points: at once, before a temporary file exists, or later, by handing back an
  // output that refuses to commit.
  Result<std::unique_ptr<OutputFile>> begin_output(const std::string& target) override {
    if (target == fail_begin_output_of) {
      return Status::io_error("Could not create a temporary file beside " + target + ": No space left on device");
    }
    // The real output is begun first, so that a failing commit leaves a real temporary file to be
    // removed. Its own errors, and outputs for other targets, pass through unchanged.
    Result<std::unique_ptr<OutputFile>> file = ForwardingEnv::begin_output(target);
    if (!file.ok() || target != fail_commit_of) return file;
    // Converted to a pointer to the base by name, which leaves only the conversion to Result to
    // happen implicitly.
    return std::unique_ptr<OutputFile>(std::make_unique<FailingOutput>(
        std::move(file).value(), Status::io_error("Could not write " + target + ": No space left on device")));
  }
  // Only the destination decides, so copies made to other places on the way still work.
  Status copy_file(const std::string& from, const std::string& to, Replace replace) override {
    if (to == fail_copy_to) return Status::io_error("Could not copy " + from + " to " + to + ": Disk quota exceeded");
    return ForwardingEnv::copy_file(from, to, replace);
  }
  Status create_folders(const std::string& path) override {
    if (path == fail_folder) return Status::io_error("Could not create the folder " + path + ": Read-only file system");
    return ForwardingEnv::create_folders(path);
  }
};

class FailingEnvTest : public RunTest {
 protected:
  // Gives the citation of exhibit 5 a file to link to; it also appears in every listing of the
  // folder below.
  void SetUp() override { folder.touch("Ex. 5.pdf"); }
};

TEST_F(FailingEnvTest, AFailedWriteOfTheDocumentFailsTheRunAndLeavesNothing) {
  FailingEnv env;
  env.fail_commit_of = folder.file("Linked.docx");
  auto opened = open_brief({"P See Ex. 5."}, env);
  ExportedAs document(*opened, pdf_with_links({"Ex.%205.pdf"}));
  // Taken after the brief is made, so Brief.docx is part of what must remain, and any output or
  // temporary file the run left would show as a difference.
  const std::vector<std::string> before = tree_of(folder.str());
  const RunResult result = run(document, options(), outputs("Linked.docx", "Linked.pdf"), env);
  EXPECT_EQ(result.outcome.status.code(), Status::Code::io_error);
  EXPECT_THAT(result.outcome.status.message(), HasSubstr("Could not write " + folder.file("Linked.docx")));
  EXPECT_THAT(result.outcome.status.message(), HasSubstr("No space left on device"));
  EXPECT_FALSE(result.outcome.document_output);
  EXPECT_FALSE(result.outcome.pdf_output);
  EXPECT_FALSE(document.exported_to) << "nothing is exported after the document failed";
  EXPECT_EQ(tree_of(folder.str()), before);
}

// The document is written before the PDF, so here the run itself succeeds and Linked.docx stays.
// The failure is told in pdf_status alone, not in the run's status.
TEST_F(FailingEnvTest, AFailedTemporaryFileOfThePdfFailsThePdfAndLeavesNoPdf) {
  FailingEnv env;
  env.fail_begin_output_of = folder.file("Linked.pdf");
  auto opened = open_brief({"P See Ex. 5."}, env);
  ExportedAs document(*opened, pdf_with_links({"Ex.%205.pdf"}));
  const RunResult result = run(document, options(), outputs("Linked.docx", "Linked.pdf"), env);
  EXPECT_TRUE(result.outcome.ok()) << result.outcome.status.message();
  EXPECT_EQ(result.outcome.document_output, folder.file("Linked.docx"));
  EXPECT_FALSE(result.outcome.pdf_output);
  EXPECT_THAT(result.outcome.pdf_status.message(), HasSubstr("No space left on device"));
  // The full listing of the folder, so a leftover temporary file of any name fails the test.
  EXPECT_EQ(tree_of(folder.str()), (std::vector<std::string>{"Brief.docx", "Ex. 5.pdf", "Linked.docx"}));
}

// Unlike the test before, the PDF's temporary file has really been begun when the failure comes,
// so the listing at the end also shows that it was removed.
TEST_F(FailingEnvTest, AFailedCommitOfThePdfLeavesNoPdf) {
  FailingEnv env;
  env.fail_commit_of = folder.file("Linked.pdf");
  auto opened = open_brief({"P See Ex. 5."}, env);
  ExportedAs document(*opened, pdf_with_links({"Ex.%205.pdf"}));
  const RunResult result = run(document, options(), outputs("Linked.docx", "Linked.pdf"), env);
  EXPECT_FALSE(result.outcome.pdf_output);
  EXPECT_THAT(result.outcome.pdf_status.message(), HasSubstr("No space left on device"));
  EXPECT_EQ(tree_of(folder.str()), (std::vector<std::string>{"Brief.docx", "Ex. 5.pdf", "Linked.docx"}));
}

TEST_F(FailingEnvTest, AFolderThatCannotBeMadeFailsTheRun) {
  FailingEnv env;
  // The parent of the document's path below, which the run has to make because it does not exist
  // yet.
  env.fail_folder = folder.file("out");
  auto document = open_brief({"P See Ex. 5."}, env);
  const std::vector<std::string> before = tree_of(folder.str());
  OutputPaths paths;
  paths.document = folder.file("out/Linked.docx");
  const RunResult result = run(*document, options(), paths, env);
  // Compared whole, not by a part: the reason from the Env must reach the outcome with nothing
  // added.
  EXPECT_EQ(result.outcome.status.message(),
            "Could not create the folder " + folder.file("out") + ": Read-only file system");
  EXPECT_EQ(tree_of(folder.str()), before);
}

// The workbook is written by a copy of its finished snapshot: a copy that
// fails fails the run, and leaves nothing.
TEST_F(FailingEnvTest, AFailedWriteOfTheWorkbookFailsTheRunAndLeavesNothing) {
  // One cell, A2, holding 5, the number of the one exhibit in the folder.
  write_package(folder.file("Book.xlsx"),
                one_sheet_package("<sheetData><row r=\"2\"><c r=\"A2\"><v>5</v></c></row></sheetData>", "", true));
  FailingEnv env;
  env.fail_copy_to = folder.file("Linked.xlsx");
  // The workbook is opened through the failing Env too, which does no harm at this stage as only a
  // copy to Linked.xlsx fails.
  Result<std::unique_ptr<XlsxLinkable>> workbook = XlsxLinkable::open(env, folder.file("Book.xlsx"), LinkMode::exhibit);
  ASSERT_TRUE(workbook.ok()) << workbook.status().message();
  // Column 1 is A, where the 5 stands.
  ASSERT_TRUE((*workbook)->choose_column(1).ok());
  const std::vector<std::string> before = tree_of(folder.str());
  OutputPaths paths;
  paths.document = folder.file("Linked.xlsx");
  const RunResult result = run(**workbook, options(), paths, env);
  // The link found is still counted although the write failed, which shows that the run got past
  // matching and failed at the copy.
  EXPECT_EQ(result.outcome.links(), 1);
  EXPECT_EQ(result.outcome.status.code(), Status::Code::io_error);
  EXPECT_THAT(result.outcome.status.message(), HasSubstr(folder.file("Linked.xlsx")));
  EXPECT_THAT(result.outcome.status.message(), HasSubstr("Disk quota exceeded"));
  EXPECT_EQ(tree_of(folder.str()), before);
}

}  // namespace
}  // namespace parvello::testing
