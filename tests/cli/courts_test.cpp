// parvello-cli courts and check --court, run as a user runs them: the list
// of profiles, the preflight's lines and exit codes on PDFs the test
// writes, and the usage errors of the options.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/office/pdf/preflight_pdfs.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace parvello::testing {
namespace {

using nlohmann::json;

TEST(CliCourts, ListsEveryProfileWithItsRulesAndSource) {
  const CommandResult result = run_cli({"courts"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  for (const char* name : {"generic", "cacd", "cand", "gand", "ca9-er", "cafc", "ca2", "cal-8.74", "ny-1245", "tx"}) {
    // The newline before the name and the space after it tie the match to the start of a line and
    // to the whole name, so "tx" or "ca2" inside other text does not count.
    EXPECT_NE(result.out.find("\n" + std::string(name) + " "), std::string::npos) << name;
  }
  EXPECT_NE(result.out.find("25 MB a file; searchable text; a bookmark per exhibit"), std::string::npos);
  EXPECT_NE(result.out.find("Cal. Rules of Court, rule 8.74"), std::string::npos);
  // The program's help, which its man pages are made from, names it.
  EXPECT_NE(run_cli({"--help"}).out.find("courts"), std::string::npos);
  EXPECT_NE(run_cli({"check", "--help"}).out.find("--court"), std::string::npos);
}

// Two PDFs built from the same seed, one left as it is and one with pages turned into bare images.
// The folder is declared first because members are initialized in that order and both paths are
// made from it; it is also destroyed last.
struct Files {
  TempFolder folder;
  std::string meets = folder.file("Meets.pdf");
  std::string scanned = folder.file("Scanned.pdf");
  Files() {
    write_seeded_pdf(meets, filing_for_every_court());
    SeededPdf scan = filing_for_every_court();
    // These two neighbouring pages are what the preflight later reports as one range, "pages 2-3".
    scan.image_only = {2, 3};
    write_seeded_pdf(scanned, scan);
  }
};

TEST(CliCourts, CheckPrintsOneLinePerProblemAndExitsOneWhenAnyFileFails) {
  Files f;
  // One failing file is enough for exit 1, and the file that passes still gets its own line. The
  // output is compared whole, so the lines must come in the order of the arguments, with nothing
  // added.
  CommandResult result = run_cli({"check", "--court", "ca2", f.meets, f.scanned});
  EXPECT_EQ(result.exit_code, 1) << result.err;
  EXPECT_EQ(result.out, f.meets + ": meets ca2\n" + f.scanned +
                            ": pages 2-3 show an image but no text (not searchable)\n");
  result = run_cli({"check", "--court", "ny-1245", f.meets});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, f.meets + ": meets ny-1245\n");

  result = run_cli({"check", "--court", "ca2", "--json", f.scanned});
  EXPECT_EQ(result.exit_code, 1);
  const json report = json::parse(result.out);
  EXPECT_EQ(report["court"], "ca2");
  EXPECT_EQ(report["files"][0]["file"], f.scanned);
  EXPECT_EQ(report["files"][0]["problems"], json::array({"pages 2-3 show an image but no text (not searchable)"}));
}

TEST(CliCourts, WrongUseIsAUsageError) {
  Files f;
  // The same ten names as in the first test, here in alphabetical order with digits before
  // letters, as the message must list them.
  const std::string known = "known profiles: ca2, ca9-er, cacd, cafc, cal-8.74, cand, gand, generic, ny-1245, tx";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The file is put in place so that the third case is refused for its kind and not for being
  // absent.
  f.folder.touch("Brief.docx");
  const std::vector<Case> cases = {
      {{"check", "--court", "calif", f.meets}, "Unknown court profile 'calif'; " + known},
      {{"check", "--court", "", f.meets}, "Unknown court profile ''; " + known},
      {{"check", "--court", "ca2", f.folder.file("Brief.docx")},
       "--court checks PDF files; not a PDF file: " + f.folder.file("Brief.docx")},
      {{"check", "--court", "ca2", "--portable", f.meets}, "--portable checks links; it cannot be used with --court"},
      {{"check", f.meets, f.scanned}, "check takes one FILE; several PDFs only with --court"},
  };
  // Standard error must be exactly the message and one newline, and standard output must stay
  // empty, so a refusal may not leave half a result behind.
  for (const Case& c : cases) {
    const CommandResult result = run_cli(c.args);
    EXPECT_EQ(result.exit_code, 2) << c.err;
    EXPECT_EQ(result.err, c.err + "\n");
    EXPECT_EQ(result.out, "");
  }
  // A missing PDF is a correct use that fails, so it gives 1 where the cases above give 2.
  const CommandResult missing = run_cli({"check", "--court", "ca2", f.folder.file("Nowhere.pdf")});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "File does not exist: " + f.folder.file("Nowhere.pdf") + "\n");
}

// Without --court, check is the link check it always was.
TEST(CliCourts, CheckWithoutCourtChecksLinks) {
  Files f;
  const CommandResult result = run_cli({"check", f.meets});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The seeded PDF has no links to check, and finding none is a success.
  EXPECT_EQ(result.out, f.meets + ": 0 links\n0 sound, 0 with problems\n");
}

}  // namespace
}  // namespace parvello::testing
