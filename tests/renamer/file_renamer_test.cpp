#include "renamer/file_renamer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/folder_listing.h"
#include "core/trace.h"
#include "tests/support/temp_folder.h"

namespace parvello {
namespace {

using testing::TempFolder;
using Names = std::vector<std::string>;

class FileRenamerTest : public ::testing::Test {
 protected:
  void SetUp() override { set_trace_enabled(false); }
};

TEST_F(FileRenamerTest, NormalisingNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"Ex. A Letter.pdf", "Ex_A_Letter.pdf"},
      {"Ex. 55 Email.docx", "Ex_55_Email.docx"},
      {"Exhibit 12 Memo.pdf", "Exhibit_12_Memo.pdf"},
      {"EX  7 .pdf", "EX_7.pdf"},
      {"Ex_5 Memo.pdf", "Ex_5_Memo.pdf"},
      {"Ex._5.pdf", "Ex_5.pdf"},
      {"Ex__5.pdf", "Ex_5.pdf"},
      {"Ex. A. Letter.pdf", "Ex_A._Letter.pdf"},
      {"Ex. 5 (Letter).pdf", "Ex_5_(Letter).pdf"},
      {"Ex 5.PDF", "Ex_5.PDF"},
      {"Exhibits list.pdf", "Exhibits_list.pdf"},
      {"Exhibitor list.pdf", "Exhibitor_list.pdf"},
      {"ex.5.pdf", "ex_5.pdf"},
      {"EX. 5 Memo.pdf", "EX_5_Memo.pdf"},
      {"Ex.\u00a05\u00a0Memo.pdf", "Ex_5_Memo.pdf"},
      {"Exhibit.5.pdf", "Exhibit.5.pdf"},
      {"Example 1.pdf", "Example 1.pdf"},
      {"Ex5.pdf", "Ex5.pdf"},
      {"Ex-5 memo.pdf", "Ex-5 memo.pdf"},
      {"Ex. 5", "Ex. 5"},
      {".pdf", ".pdf"},
      {"Brief.docx", "Brief.docx"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(FileRenamer::normalize_filename(name), expected) << name;
    // Normalising is idempotent.
    EXPECT_EQ(FileRenamer::normalize_filename(expected), expected) << expected;
  }
}

TEST_F(FileRenamerTest, DryRunChangesNothingAndRealPassRenames) {
  TempFolder folder{"Ex. 5 Memo.pdf", "Brief.docx", "Ex_6.pdf"};
  folder.mkdir("Ex. 7 Attachments");

  RenameResult preview = FileRenamer::rename_files_in_folder(folder.str());
  ASSERT_EQ(preview.renames.size(), 1u);
  EXPECT_EQ(preview.renames[0].old_name, "Ex. 5 Memo.pdf");
  EXPECT_EQ(preview.renames[0].new_name, "Ex_5_Memo.pdf");
  EXPECT_TRUE(preview.failures.empty());
  EXPECT_EQ(preview.unchanged, (Names{"Brief.docx", "Ex_6.pdf"}));
  EXPECT_EQ(list_folder(folder.str()), (Names{"Brief.docx", "Ex. 5 Memo.pdf", "Ex. 7 Attachments", "Ex_6.pdf"}));

  RenameResult done = FileRenamer::rename_files_in_folder(folder.str(), false);
  EXPECT_EQ(done.renames.size(), 1u);
  EXPECT_EQ(list_folder(folder.str()), (Names{"Brief.docx", "Ex. 7 Attachments", "Ex_5_Memo.pdf", "Ex_6.pdf"}));
}

TEST_F(FileRenamerTest, ClashesNeverOverwrite) {
  TempFolder folder;
  {
    std::ofstream(folder.file("Ex. 5.pdf")) << "new";
    std::ofstream(folder.file("Ex_5.pdf")) << "existing";
  }
  for (bool dry_run : {true, false}) {
    RenameResult result = FileRenamer::rename_files_in_folder(folder.str(), dry_run);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].message, "Target file already exists: Ex_5.pdf");
    EXPECT_TRUE(result.renames.empty());
  }
  std::ifstream kept(folder.file("Ex_5.pdf"));
  std::string content((std::istreambuf_iterator<char>(kept)), {});
  EXPECT_EQ(content, "existing");
  EXPECT_TRUE(std::filesystem::exists(folder.file("Ex. 5.pdf")));
}

TEST_F(FileRenamerTest, TwoNamesWithOneNormalFormRenameOnlyTheFirst) {
  TempFolder folder{"Ex 5.pdf", "Ex. 5.pdf"};
  RenameResult preview = FileRenamer::rename_files_in_folder(folder.str());
  EXPECT_EQ(preview.renames.size(), 2u);

  RenameResult done = FileRenamer::rename_files_in_folder(folder.str(), false);
  ASSERT_EQ(done.renames.size(), 1u);
  EXPECT_EQ(done.renames[0].old_name, "Ex 5.pdf");
  ASSERT_EQ(done.failures.size(), 1u);
  EXPECT_EQ(done.failures[0].old_name, "Ex. 5.pdf");
  EXPECT_EQ(done.failures[0].message, "Target file already exists: Ex_5.pdf");
}

TEST_F(FileRenamerTest, FolderFailures) {
  try {
    FileRenamer::rename_files_in_folder("/nonexistent/parvello");
    FAIL() << "expected RenameError";
  } catch (const RenameError& e) {
    EXPECT_STREQ(e.what(), "Folder does not exist: /nonexistent/parvello");
  }
  if (geteuid() != 0) {  // root reads any folder
    TempFolder folder{"Ex. 5.pdf"};
    chmod(folder.str().c_str(), 0);
    EXPECT_THROW(FileRenamer::rename_files_in_folder(folder.str()), RenameError);
    chmod(folder.str().c_str(), 0700);
  }
}

}  // namespace
}  // namespace parvello
