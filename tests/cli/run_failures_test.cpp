// What a run leaves when it fails or is killed: a document whose notes
// cannot be read is refused with the reason and nothing is written; the
// private folders of a run killed outright are removed by the next run, at
// once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "office/files/private_folder.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/workbook_files.h"
#include "tests/word/docx_brief.h"

namespace fs = std::filesystem;

namespace parvello {
namespace {

using testing::run_command;
using testing::TempFolder;

std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A brief whose footnotes part is not well-formed XML: its notes cannot be
// read, so it is not linked without them.
TEST(CliRunFailures, ADocumentWhoseNotesCannotBeReadIsRefusedWithTheReason) {
  TempFolder folder;
  folder.mkdir("Exhibits");
  folder.touch("Exhibits/Ex. 5.pdf");
  const std::string input = testing::make_docx(
      folder.file("Brief.docx"), {{"paragraphs", {"See Ex. 5."}}, {"footnotes", {"Accord Ex. 5."}}});
  std::map<std::string, std::string> parts = testing::package_parts(input);
  ASSERT_EQ(parts.count("word/footnotes.xml"), 1u);
  parts["word/footnotes.xml"] = "<w:footnotes><w:footnote>";
  testing::write_package(input, {parts.begin(), parts.end()});
  const std::string input_bytes = testing::read_file(input);
  const std::vector<std::string> before = entries(folder.str());

  const testing::CommandResult result =
      testing::run_cli({"word", input, "--folder", folder.file("Exhibits"), "--report", folder.file("report.json")});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err.rfind("Could not open document: The part word/footnotes.xml is not well-formed XML", 0), 0u)
      << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(entries(folder.str()), before);
  EXPECT_EQ(testing::read_file(input), input_bytes);
}

// A run killed with kill -9 runs no clean-up and leaves its private folders
// in the temporary folder; the next run removes them at once (a live run's
// folders are locked, these are not), and leaves none of its own.
TEST(CliRunFailures, FoldersOfARunKilledOutrightGoWithTheNextRun) {
  TempFolder temporary;
  TempFolder folder;
  const std::string input = testing::make_docx(folder.file("Brief.docx"), {{"paragraphs", {"No citation."}}});

  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t killed = ::fork();
  if (killed == 0) {
    ::close(pipe_ends[0]);
    ::setenv("TMPDIR", temporary.str().c_str(), 1);
    for (const char* purpose : {"word-copy", "soffice"}) {
      Result<std::string> made = office::create_private_folder(purpose);
      if (!made.ok()) ::_exit(3);
      std::ofstream(*made + "/working.docx") << "a working copy";
    }
    if (::write(pipe_ends[1], "x", 1) != 1) ::_exit(4);
    for (;;) ::pause();
  }
  ::close(pipe_ends[1]);
  char ready = 0;
  ASSERT_EQ(::read(pipe_ends[0], &ready, 1), 1);
  ::close(pipe_ends[0]);
  ASSERT_EQ(::kill(killed, SIGKILL), 0);
  ASSERT_EQ(::waitpid(killed, nullptr, 0), killed);
  ASSERT_EQ(entries(temporary.str()).size(), 2u) << "the killed run left its folders";

  const testing::CommandResult next = run_command({"/usr/bin/env", "TMPDIR=" + temporary.str(), PARVELLO_CLI, "word",
                                                   input, "--folder", folder.str(), "--no-pdf"});
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_TRUE(entries(temporary.str()).empty()) << "the next run removed them and left none of its own";
}

}  // namespace
}  // namespace parvello
