// parvello-cli word and fix-pdf, run as a user runs them, on documents made
// with python-docx.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/run_command.h"
#include "tests/support/test_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"
#include "tests/word/docx_brief.h"
#include "tests/word/pdf_fixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello {
namespace {

using testing::read_file;

using testing::run_cli;
using testing::TempFolder;

// Sorted because a directory is listed in no fixed order. Folders are not entered, so a change
// inside `Exhibits` would not show in a before-and-after comparison.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A brief beside an exhibit folder.
struct Case {
  TempFolder folder;
  std::string input;
  Case() {
    folder.mkdir("Exhibits");
    // Two kinds of exhibit serve the two modes. Nothing is made for Ex. 9, and the production
    // files start at numbers 1 and 11, so number 12 falls inside the second. They are empty files,
    // so their pages cannot be read.
    for (const char* name : {"Ex. 5.pdf", "Ex. 7.pdf", "VORNA_000001.pdf", "VORNA_000011.pdf"}) {
      folder.touch(std::string("Exhibits/") + name);
    }
    // An exhibit run finds four citations here, Ex. 5 twice, Ex. 7 and Ex. 9, and links three. A
    // Bates run finds just `VORNA_000012`.
    input = testing::make_docx(folder.file("Brief.docx"),
                               {{"paragraphs", {"See Ex. 5 at p. 12 and Ex. 9.", "Ex. 7; VORNA_000012."}},
                                {"footnotes", {"Accord Ex. 5."}}});
  }
  // The extra options go last, after the sub-command and the input, so the list can be handed to
  // `run_cli` or appended to a longer command.
  std::vector<std::string> with(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"word", input, "--folder", folder.file("Exhibits")};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

// Settings that cannot be used are usage errors (2); outputs that would
// harm a file are processing errors (1).
TEST(CliWord, BadSettingsAndPathsStopBeforeAnythingIsWritten) {
  struct Bad {
    std::vector<std::string> extra;
    int exit_code;
    std::string message;
  };
  // Made before the table, whose messages contain its paths.
  Case c;
  // The messages are fragments, looked up in the error output. The report path with `/./` names
  // the brief in another spelling, so the check has to compare the files meant and not the text
  // typed. The page example fails in different ways: half of it missing, a page that is no
  // integer, one that the example does not contain, and a text without an exhibit.
  const std::vector<Bad> cases = {
      {{"--bates", "  "}, 2, "Please enter a Bates prefix for Bates mode"},
      {{"--page-example", "Ex. 5 at p. 12", "--page", "12a"}, 2, "Page number must be a valid integer"},
      {{"--page-example", "Ex. 5 at p. 12"}, 2,
       "Please enter both exemplary citation and page number for page automation"},
      {{"--page", "12"}, 2, "Please enter both exemplary citation and page number for page automation"},
      // An example that teaches no page style stops the run.
      {{"--page-example", "Ex. 5 at p. 12", "--page", "13"}, 2,
       "Could not learn the page-citation style: page 13 does not appear in 'Ex. 5 at p. 12'"},
      {{"--page-example", "Ex. 5 at p. 12", "--page", "0"}, 2, "Could not learn the page-citation style"},
      {{"--page-example", "Ex. 5 at p. 12", "--page", "-12"}, 2, "Could not learn the page-citation style"},
      {{"--page-example", "at p. 3", "--page", "3"}, 2, "Could not learn the page-citation style"},
      {{"--bates", "VORNA\xff_"}, 2, "The Bates prefix is not valid UTF-8 text"},
      {{"--output", c.input}, 1, "Refusing to overwrite the input file with the output: " + c.input},
      {{"--no-pdf", "--report", c.folder.str() + "/./Brief.docx"}, 1,
       "Refusing to overwrite the input file with the report: " + c.input},
      {{"--output", c.folder.file("Out.docx"), "--pdf", c.folder.file("Out.docx")}, 1,
       "The output and the PDF cannot be the same file: " + c.folder.file("Out.docx")},
      {{"--pdf", c.folder.file("Out.pdf"), "--no-pdf"}, 2, "excludes"},
      {{"--ocr"}, 2, "--ocr requires --filing-pdf"},
      {{"--pdfa"}, 2, "--pdfa requires --filing-pdf"},
  };
  // Both snapshots are taken before the first run. The listing would miss a brief rewritten in
  // place, and the bytes would miss a stray new file.
  const std::string input_bytes = read_file(c.input);
  const auto before = entries(c.folder.str());
  for (const Bad& bad : cases) {
    auto result = run_cli(c.with(bad.extra));
    EXPECT_EQ(result.exit_code, bad.exit_code) << bad.message;
    EXPECT_NE(result.err.find(bad.message), std::string::npos) << result.err;
    EXPECT_EQ(entries(c.folder.str()), before) << bad.message;
  }
  // A missing input or folder is a failure of the work, code 1, though it too stops the run before
  // anything is written.
  auto missing = run_cli({"word", c.folder.file("Gone.docx"), "--folder", c.folder.str()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("File does not exist: " + c.folder.file("Gone.docx")), std::string::npos);
  auto no_folder = run_cli({"word", c.input, "--folder", c.folder.file("Nowhere")});
  EXPECT_EQ(no_folder.exit_code, 1);
  EXPECT_NE(no_folder.err.find("Folder does not exist: " + c.folder.file("Nowhere")), std::string::npos);
  EXPECT_EQ(entries(c.folder.str()), before);
  EXPECT_EQ(read_file(c.input), input_bytes);
}

// Without OCRmyPDF and Tesseract, --ocr stops the run before anything is
// written, and says what to install.
TEST(CliWord, OcrWithoutItsToolsIsAUsageErrorNamingThePackages) {
  Case c;
  // An empty folder as the whole PATH hides installed tools from the command. It is made before
  // the listing below, so it counts as already there.
  c.folder.mkdir("No programs");
  const auto before = entries(c.folder.str());
  // `env` is called by its full path and changes PATH for the command alone, not for the test
  // process.
  std::vector<std::string> argv = {"/usr/bin/env", "PATH=" + c.folder.file("No programs"), PARVELLO_CLI};
  for (const std::string& arg : c.with({"--filing-pdf", c.folder.file("Filing.pdf"), "--ocr"})) argv.push_back(arg);
  auto result = testing::run_command(argv);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find("OCR needs ocrmypdf and tesseract-ocr (Debian packages ocrmypdf, tesseract-ocr-eng): "
                            "ocrmypdf and tesseract not found on the PATH"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(entries(c.folder.str()), before);
}

TEST(CliWord, ExhibitRunWritesOutputAndReport) {
  Case c;
  const std::string input_bytes = read_file(c.input);
  // The example pairs a citation with its page number, which teaches the run how the brief cites
  // pages. Ex. 5 in paragraph 1 therefore links to page 12.
  auto result = run_cli(c.with({"--page-example", "Ex. 5 at p. 12", "--page", "12", "--no-pdf", "--report",
                                c.folder.file("report.json")}));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string output = c.folder.file("Brief_with_links.docx");
  // The three links are Ex. 5 and Ex. 7 in the text and Ex. 5 in the footnote. Ex. 9 is the
  // citation without a file, and the Bates number is not counted in this mode.
  EXPECT_EQ(result.out, "3 links added; 1 citation without a file; output: " + output + "\n");
  // The exhibits are empty files: their pages cannot be checked, and the run says so.
  EXPECT_EQ(result.err.rfind("Warning: Could not read PDF " + c.folder.file("Exhibits/Ex. 5.pdf"), 0),
            0u)
      << result.err;
  // One line in all: Ex. 5 is linked twice, but its unreadable file is reported once.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;

  json report = json::parse(read_file(c.folder.file("report.json")));
  EXPECT_EQ(report["input"], c.input);
  EXPECT_EQ(report["output"], output);
  EXPECT_EQ(report["mode"], "exhibit");
  // The footnote comes after both paragraphs. A link without a cited page has no fragment and a
  // null page, as with the footnote's Ex. 5. Targets are relative to the output's folder, while
  // `file` is the full path.
  EXPECT_EQ(report["links"],
            json::parse(R"([
              {"location": "Paragraph 1", "text": "Ex. 5", "target": "Exhibits/Ex. 5.pdf#page=12",
               "file": ")" + c.folder.file("Exhibits/Ex. 5.pdf") + R"(", "page": 12},
              {"location": "Paragraph 2", "text": "Ex. 7", "target": "Exhibits/Ex. 7.pdf",
               "file": ")" + c.folder.file("Exhibits/Ex. 7.pdf") + R"(", "page": null},
              {"location": "Footnote 1", "text": "Ex. 5", "target": "Exhibits/Ex. 5.pdf",
               "file": ")" + c.folder.file("Exhibits/Ex. 5.pdf") + R"(", "page": null}])"));
  EXPECT_EQ(report["unmatched"], json::parse(R"([{"location": "Paragraph 1", "text": "Ex. 9"}])"));
  // The list holds linked and unlinked citations together, 3 + 1, in document order, so Ex. 9
  // stands second.
  ASSERT_EQ(report["citations"].size(), 4u);
  // The objects are compared whole, so a key added to the report's citations has to be added here
  // too.
  EXPECT_EQ(report["citations"][1],
            json::parse(R"({"kind": "exhibit", "location": "Paragraph 1", "text": "Ex. 9", "identifier": "9",
                            "bates_number": null,
                            "outcome": "no_file", "target": null, "file": null, "page": null, "page_count": null,
                            "reason": null, "note": null, "style": null, "volume": null, "line": null})"));
  EXPECT_EQ(report["citations"][0]["outcome"], "linked");
  EXPECT_EQ(report["citations"][0]["page"], 12);
  EXPECT_TRUE(report["pdf"].is_null());
  EXPECT_TRUE(report["pdf_links"].is_null());

  json dump = testing::dump_docx(output);
  // Paragraph 1 cites two exhibits, but Ex. 9 must stay plain text.
  EXPECT_EQ(testing::links_at(dump, "Paragraph 1").size(), 1u);
  EXPECT_EQ(read_file(c.input), input_bytes);
  // The output took the working copy's name, so no other file was left.
  EXPECT_EQ(entries(c.folder.str()), (std::vector<std::string>{"Brief.docx", "Brief_with_links.docx", "Exhibits",
                                                               "report.json"}));

  // A second run refuses to replace the output unless told to; with --force
  // the working copy needs a counter, the output is replaced, and the
  // working copy is gone afterwards.
  auto refused = run_cli(c.with({"--no-pdf"}));
  EXPECT_EQ(refused.exit_code, 1);
  // Compared whole: the refusal comes without the warning about Ex. 5 that a full run prints.
  EXPECT_EQ(refused.err, output + " exists; use --force to replace it\n");
  auto again = run_cli(c.with({"--no-pdf", "--force"}));
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(entries(c.folder.str()), (std::vector<std::string>{"Brief.docx", "Brief_with_links.docx", "Exhibits",
                                                               "report.json"}));
}

TEST(CliWord, BatesRunWithHiddenLinksIntoANewFolder) {
  Case c;
  const std::string output = c.folder.file("out/deeper/Linked.docx");
  // The blanks around the prefix must be trimmed, or no citation would match. The page example is
  // of no use in this mode and is answered with a warning, not an error.
  auto result = run_cli(c.with({"--bates", " VORNA_ ", "--page-example", "Ex. 5 at p. 12", "--page", "12",
                                "--hidden-links", "--output", output, "--no-pdf"}));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The exhibit citations, Ex. 9 among them, are not counted in Bates mode, hence 0 without a
  // file.
  EXPECT_EQ(result.out, "1 link added; 0 citations without a file; output: " + output + "\n");
  EXPECT_NE(result.err.find("page citations are not used in Bates mode"), std::string::npos);
  json dump = testing::dump_docx(output);
  // Item 1 is the second paragraph, which holds the Bates citation.
  auto links = dump["items"][1]["links"];
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0]["text"], "VORNA_000012");
  // Relative to the output's own folder, two levels below the input's.
  EXPECT_EQ(links[0]["target"], "../../Exhibits/VORNA_000011.pdf#page=2");
  // The link text is black, so it does not stand out from the words around it.
  EXPECT_EQ(links[0]["color"], "000000");
  // The run made `out` and `deeper` itself, and left nothing beside the input.
  EXPECT_EQ(entries(c.folder.str()), (std::vector<std::string>{"Brief.docx", "Exhibits", "out"}));
}

TEST(CliWord, PdfBesideTheOutput) {
  Case c;
  auto result = run_cli(c.with({"--report", c.folder.file("report.json")}));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  json report = json::parse(read_file(c.folder.file("report.json")));
  // Without `--pdf` the PDF takes the output's name with another extension.
  EXPECT_EQ(report["pdf"], c.folder.file("Brief_with_links.pdf"));
  // The same three links that the linked document has, so the export lost none.
  EXPECT_EQ(report["pdf_links"], 3);
  EXPECT_TRUE(fs::exists(c.folder.file("Brief_with_links.pdf")));
}

TEST(CliWord, FailedPdfStillSavesTheWordOutput) {
  Case c;
  // Without LibreOffice on the PATH there is no export.
  auto result = testing::run_command({"/usr/bin/env", "PATH=/nonexistent", PARVELLO_CLI, "word", c.input,
                                      "--folder", c.folder.file("Exhibits"), "--report", c.folder.file("r.json")});
  // A failure, with the reason, and the document kept.
  ASSERT_EQ(result.exit_code, 1) << result.err;
  // The message is built up from the outside in: which PDF failed, at which step, and on which
  // document. The cause is checked separately below.
  EXPECT_NE(result.err.find("Could not write PDF " + c.folder.file("Brief_with_links.pdf") +
                            ": Could not export the PDF: LibreOffice could not convert " +
                            c.folder.file("Brief_with_links.docx")),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("LibreOffice (soffice) is not installed or not on the PATH"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("The linked document was kept: " + c.folder.file("Brief_with_links.docx")),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(fs::exists(c.folder.file("Brief_with_links.docx")));
  EXPECT_FALSE(fs::exists(c.folder.file("Brief_with_links.pdf")));
  // The report is written even though the run failed, and carries the reason in `pdf_error` with
  // `pdf` left null.
  const json report = json::parse(read_file(c.folder.file("r.json")));
  EXPECT_TRUE(report["pdf"].is_null());
  EXPECT_NE(report["pdf_error"].get<std::string>().find("Could not export the PDF"), std::string::npos);
  EXPECT_NE(report["pdf_error"].get<std::string>().find("LibreOffice (soffice) is not installed"), std::string::npos);
}

// An exhibit folder that exists but cannot be listed stops the run with the
// reason, and nothing is written: it used to pass for a folder without the
// exhibits, and the command succeeded. (Root lists every folder, so as root
// the command runs as "nobody".)
TEST(CliWord, UnlistableExhibitFolderFailsWithTheReason) {
  Case c;
  // The other user may write here, so if nothing appears it is because the run stopped, not
  // because it lacked the right. The input is made readable for the same reason.
  fs::permissions(c.folder.str(), fs::perms::all);
  fs::permissions(c.input, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // With no rights at all the folder still exists, so it must not be reported as missing or taken
  // for empty.
  fs::permissions(c.folder.file("Exhibits"), fs::perms::none);
  const std::vector<std::string> as_nobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                              "--clear-groups"};
  const auto before = entries(c.folder.str());
  // Both modes are run, exhibit first and then Bates, as either one has to list the folder.
  for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {"--bates", "VORNA_"}}) {
    // Root could list the folder in spite of its mode, so its rights are dropped first.
    std::vector<std::string> argv = geteuid() == 0 ? as_nobody : std::vector<std::string>{};
    argv.push_back(PARVELLO_CLI);
    for (const std::string& arg : c.with({"--no-pdf"})) argv.push_back(arg);
    argv.insert(argv.end(), mode.begin(), mode.end());
    auto result = testing::run_command(argv);
    EXPECT_EQ(result.exit_code, 1) << result.out;
    EXPECT_NE(result.err.find(c.folder.file("Exhibits") + ": Permission denied"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(entries(c.folder.str()), before);
  }
  // Gives the owner access again so the folder can be cleared away. The checks in the loop are
  // EXPECTs, so a failed one does not skip this line.
  fs::permissions(c.folder.file("Exhibits"), fs::perms::owner_all);
}

TEST(CliFixPdf, RewritesWordStyleLinksAndLeavesOthersAlone) {
  TempFolder folder;
  folder.mkdir("Out");
  // In a URI `%23` is an escaped `#`, so a reader takes `#page=3` for part of the file name and
  // finds no such file.
  const std::string encoded = "file://" + folder.str() + "/Exhibits/Ex.%205.pdf%23page=3";
  struct Fix {
    const char* what;
    std::string bytes;
    int exit_code;
    std::string printed;
    // Whether the PDF must keep its exact bytes.
    bool unchanged;
  };
  // The PDF lies in `Out`, so the rewritten link climbs one level to reach `Exhibits`. That folder
  // is not created here: the link is rewritten whether or not its target exists.
  const std::vector<Fix> cases = {
      {"Word-style link", testing::pdf_with_links({encoded}), 0,
       encoded + " -> ../Exhibits/Ex.%205.pdf#page=3", false},
      {"relative link already", testing::pdf_with_links({"../Exhibits/Ex.%205.pdf#page=3"}), 0,
       "No change needed", true},
      {"no links", testing::pdf_with_links({}), 0, "0 links, 0 with an encoded page", true},
      {"not a PDF", "plain text", 1, "", true},
  };
  for (const Fix& fix : cases) {
    SCOPED_TRACE(fix.what);
    std::string pdf = folder.file("Out/Brief.pdf");
    // Opening the stream truncates the file, so each case starts from its own bytes and not from
    // what the last run left.
    std::ofstream(pdf, std::ios::binary) << fix.bytes;
    auto result = run_cli({"fix-pdf", pdf});
    EXPECT_EQ(result.exit_code, fix.exit_code) << result.err;
    EXPECT_NE(result.out.find(fix.printed), std::string::npos) << result.out;
    // Checks both ways: a PDF with nothing to fix keeps its bytes, and one with an encoded page
    // must differ.
    EXPECT_EQ(read_file(pdf) == fix.bytes, fix.unchanged);
    // No temporary or backup file may stay beside the PDF.
    EXPECT_EQ(entries(folder.file("Out")), std::vector<std::string>{"Brief.pdf"});
  }
  EXPECT_EQ(run_cli({"fix-pdf", folder.file("Gone.pdf")}).exit_code, 1);
}

// A link planted at a name the report might be written through (its old
// fixed temporary name) sends nothing into the file it points at.
TEST(CliWord, AReportNeverGoesThroughALinkPlantedBesideIt) {
  Case c;
  const std::string input_bytes = read_file(c.input);
  // The link points at the brief, so a report written through this name would replace the brief's
  // contents.
  fs::create_symlink(c.input, c.folder.file(".report.json.partial"));
  auto result = run_cli(c.with({"--no-pdf", "--report", c.folder.file("report.json")}));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(read_file(c.input), input_bytes);
  // The link itself is left in place, neither followed nor removed.
  EXPECT_TRUE(fs::is_symlink(c.folder.file(".report.json.partial")));
  EXPECT_EQ(json::parse(read_file(c.folder.file("report.json")))["input"], c.input);
}

// fix-pdf run by a user without root's rights.
testing::CommandResult fix_pdf_as_unprivileged_user(const std::string& pdf) {
  // An ordinary user runs the command directly. Root has to drop its rights first, as it could
  // write the file whatever its mode.
  if (::geteuid() != 0) return run_cli({"fix-pdf", pdf});
  const std::string nobody = std::to_string(testing::kNobody);
  return testing::run_command(
      {"/usr/bin/setpriv", "--reuid=" + nobody, "--regid=" + nobody, "--clear-groups", PARVELLO_CLI, "fix-pdf", pdf});
}

TEST(CliFixPdf, TheRewriteKeepsPermissionsOwnerAndAUsersBackup) {
  TempFolder folder;
  const std::string pdf = folder.file("Brief.pdf");
  // An encoded page makes sure that the file is rewritten; without a change the checks on mode and
  // owner would prove nothing.
  const std::string bytes = testing::pdf_with_links({"file://" + folder.str() + "/Ex.%205.pdf%23page=3"});
  std::ofstream(pdf, std::ios::binary) << bytes;
  ::chmod(pdf.c_str(), 0640);
  // Giving a file away takes root's rights. Run by another user, the test checks the mode and the
  // backup but not the owner.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(pdf.c_str(), testing::kNobody, testing::kNobody), 0);
  }
  // The name a tool might pick for its own backup is already taken by the user.
  std::ofstream(folder.file("Brief.pdf.backup")) << "the user's own backup";

  // Run with the test's own rights. As root, a newly made file would belong to root, so the owner
  // has to be set back to "nobody".
  auto result = run_cli({"fix-pdf", pdf});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(read_file(pdf), bytes);
  EXPECT_EQ(read_file(folder.file("Brief.pdf.backup")), "the user's own backup");
  EXPECT_EQ(entries(folder.str()), (std::vector<std::string>{"Brief.pdf", "Brief.pdf.backup"}));
  struct stat info {};
  ASSERT_EQ(::stat(pdf.c_str(), &info), 0);
  // The mask drops the file type, which `st_mode` also holds, and keeps the permission bits with
  // setuid, setgid and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (::geteuid() == 0) {
    EXPECT_EQ(info.st_uid, testing::kNobody);
    EXPECT_EQ(info.st_gid, testing::kNobody);
  }
}

TEST(CliFixPdf, AFileWeMayNotWriteOrWhoseOwnerWouldChangeIsRefused) {
  struct Refusal {
    const char* what;
    mode_t mode;
    // True when the file is to belong to someone other than the user who runs the command.
    bool another_users;
    std::string message;
  };
  // The second file may be written by everybody, so its mode is no obstacle. It is refused because
  // a rewrite by this user would change its owner.
  const Refusal cases[] = {
      {"read-only", 0444, false, "You may not change"},
      {"another user's, writable by all", 0666, true, "belongs to another user"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.another_users && ::geteuid() != 0) continue;  // needs a file of another user
    // A new folder for each case, opened to everybody just below. The refusal must then come from
    // the file: a user who may write in the folder could otherwise replace a read-only file by
    // renaming another over it.
    TempFolder folder;
    ::chmod(folder.str().c_str(), 0777);
    const std::string pdf = folder.file("Brief.pdf");
    const std::string bytes = testing::pdf_with_links({"file://" + folder.str() + "/Ex.%205.pdf%23page=3"});
    std::ofstream(pdf, std::ios::binary) << bytes;
    ::chmod(pdf.c_str(), c.mode);
    // In the read-only case the file goes to the user who will run the command, so that its mode
    // is the reason for the refusal. In the other case it stays root's.
    if (::geteuid() == 0 && !c.another_users) {
      ASSERT_EQ(::chown(pdf.c_str(), testing::kNobody, testing::kNobody), 0);
    }
    auto result = fix_pdf_as_unprivileged_user(pdf);
    EXPECT_EQ(result.exit_code, 1) << result.out;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // A refused file keeps its bytes, and the listing below shows that no half-made copy stays
    // beside it.
    EXPECT_EQ(read_file(pdf), bytes);
    EXPECT_EQ(entries(folder.str()), std::vector<std::string>{"Brief.pdf"});
  }
}

}  // namespace
}  // namespace parvello
