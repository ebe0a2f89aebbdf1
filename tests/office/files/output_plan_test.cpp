// The outputs of a run, checked before anything is written: the same file
// under another name is still the same file.
#include "office/files/output_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace parvello::office {
namespace {

using testing::TempFolder;

TEST(OutputPlanTest, TheUsersFilesUnderAnyNameAreRefused) {
  TempFolder folder;
  folder.mkdir("Exhibits");
  std::ofstream(folder.file("Brief.docx")) << "brief";
  std::ofstream(folder.file("Exhibits/Ex. 5.pdf")) << "exhibit";
  // A hard link is the same file under a second path, with no link to resolve, so comparing paths
  // cannot reveal it; the file's identity on disk has to be compared.
  fs::create_hard_link(folder.file("Brief.docx"), folder.file("Hard.docx"));
  fs::create_symlink(folder.file("Exhibits/Ex. 5.pdf"), folder.file("Soft.pdf"));
  struct Case {
    std::string output;
    std::string refusal;  // "" when the plan passes
  };
  // Folders that do not exist yet are no obstacle, but a regular file in a folder's place is. The
  // last name has 300 + 5 = 305 bytes, above the usual limit of 255.
  const Case cases[] = {
      {folder.file("Out.docx"), ""},
      {folder.file("New/Deeper/Out.docx"), ""},
      {folder.file("Hard.docx"), "Refusing to overwrite the input file with the output"},
      {folder.file("Exhibits/../Brief.docx"), "Refusing to overwrite the input file with the output"},
      {folder.file("Exhibits/./Ex. 5.pdf"), "Refusing to overwrite a file the document links to with the output"},
      {folder.file("Soft.pdf"), "Refusing to overwrite a file the document links to with the output"},
      {folder.file("Exhibits"), "is a folder"},
      {folder.file("Brief.docx/Out.docx"), folder.file("Brief.docx") + " is not a folder"},
      {folder.file(std::string(300, 'n') + ".docx"), "the name is too long for the file system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // The plan holds the input, the files it links to, and the outputs with their roles. The role
    // is the word that ends the refusals to overwrite, here "output".
    const OutputPlan plan{folder.file("Brief.docx"), {folder.file("Exhibits/Ex. 5.pdf")}, {{"output", c.output}}};
    const Status status = check_output_plan(plan);
    if (c.refusal.empty()) {
      EXPECT_TRUE(status.ok()) << status.message();
    } else {
      EXPECT_EQ(status.code(), Status::Code::refused);
      // Only a part of the message is looked for, so the cases need not spell out the rest.
      EXPECT_NE(status.message().find(c.refusal), std::string::npos) << status.message();
    }
  }
}

TEST(OutputPlanTest, TwoOutputsOfOneRunNeverShareAFile) {
  TempFolder folder;
  // Neither file exists, so there is no identity on disk to compare: "A.docx" and "./A.docx" must
  // be recognised as one from their paths alone.
  const OutputPlan plan{folder.file("Brief.docx"), {}, {{"output", folder.file("A.docx")}, {"PDF", folder.file("./A.docx")}}};
  // The message quotes the second path as it was given, with its "./" kept.
  EXPECT_EQ(check_output_plan(plan).message(), "The output and the PDF cannot be the same file: " + folder.file("./A.docx"));
}

TEST(OutputPlanTest, AnExistingOutputIsNamedEvenAsADanglingLink) {
  TempFolder folder;
  const OutputPlan plan{folder.file("Brief.docx"), {}, {{"output", folder.file("A.docx")}, {"PDF", folder.file("A.pdf")}}};
  EXPECT_FALSE(first_existing_output(plan));
  // A.docx is still absent, so the search has to pass over the first output and report the second,
  // although its link leads nowhere.
  fs::create_symlink(folder.file("gone"), folder.file("A.pdf"));
  // Stops the test when nothing is found, because the next line dereferences the result.
  ASSERT_TRUE(first_existing_output(plan));
  EXPECT_EQ(first_existing_output(plan)->role, "PDF");
}

}  // namespace
}  // namespace parvello::office
