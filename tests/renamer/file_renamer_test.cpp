/*
 * Tests the renaming of exhibit files, from the rule for a single name up to a pass over a whole
 * folder. A pass sorts what it finds into renames, failures and unchanged names; by default it
 * only previews, and it touches the disk when its last argument is false. Much of the testing
 * compares the two modes, because a preview is of use only if it foretells what the real pass
 * does, refusals included. For that, list_folder reads the folder independently of the renamer,
 * and described turns a result into lines that can be compared. Trouble with the folder itself is
 * thrown as a RenameError and does not appear among the failures.
 */
#include "renamer/file_renamer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "office/files/system_env.h"
#include "core/trace.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

namespace parvello {
namespace {

using testing::TempFolder;
using Names = std::vector<std::string>;

// The folder's entries as the disk has them, sorted.
Names list_folder(const std::string& folder) {
  Names names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives its entries in no fixed order, so they are sorted to make two
  // listings comparable.
  std::sort(names.begin(), names.end());
  return names;
}

class FileRenamerTest : public ::testing::Test {
 protected:
  void SetUp() override { set_trace_enabled(false); }
};

TEST_F(FileRenamerTest, NormalisingNames) {
  // A name changes only when "Ex" or a word such as "Exhibit" stands at its start, followed by a
  // space or, as in "Ex._5", by a period or underscore. Runs of separators then become one
  // underscore, and no-break spaces count as spaces. Only the period after "Ex" goes: "Ex. A.
  // Letter.pdf" keeps the one after "A". Letter case is kept, and names such as "Example 1.pdf"
  // keep even their spaces.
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
  // The folder's name has the form that is rewritten for files, but only files are renamed: it
  // stays as it is and is not listed among the unchanged names either.
  folder.mkdir("Ex. 7 Attachments");

  // The last argument is left out, which makes this a preview: the result reports the rename while
  // the folder stays as it was.
  RenameResult preview = FileRenamer::rename_files_in_folder(office::system_env(), folder.str());
  ASSERT_EQ(preview.renames.size(), 1u);
  EXPECT_EQ(preview.renames[0].old_name, "Ex. 5 Memo.pdf");
  EXPECT_EQ(preview.renames[0].new_name, "Ex_5_Memo.pdf");
  EXPECT_TRUE(preview.failures.empty());
  EXPECT_EQ(preview.unchanged, (Names{"Brief.docx", "Ex_6.pdf"}));
  EXPECT_EQ(list_folder(folder.str()), (Names{"Brief.docx", "Ex. 5 Memo.pdf", "Ex. 7 Attachments", "Ex_6.pdf"}));

  RenameResult done = FileRenamer::rename_files_in_folder(office::system_env(), folder.str(), false);
  EXPECT_EQ(done.renames.size(), 1u);
  EXPECT_EQ(list_folder(folder.str()), (Names{"Brief.docx", "Ex. 7 Attachments", "Ex_5_Memo.pdf", "Ex_6.pdf"}));
}

TEST_F(FileRenamerTest, ClashesNeverOverwrite) {
  TempFolder folder;
  {
    // The two files get different contents so that the end of the test can tell which one bears
    // the name.
    std::ofstream(folder.file("Ex. 5.pdf")) << "new";
    std::ofstream(folder.file("Ex_5.pdf")) << "existing";
  }
  // The preview and the real pass must refuse alike. Neither changes the folder, so the second
  // turn starts from the same files as the first.
  for (bool dry_run : {true, false}) {
    RenameResult result = FileRenamer::rename_files_in_folder(office::system_env(), folder.str(), dry_run);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].message, "Target file already exists: Ex_5.pdf");
    EXPECT_TRUE(result.renames.empty());
  }
  // A plain POSIX rename silently replaces an existing target, so the content is checked as well
  // as the name.
  std::ifstream kept(folder.file("Ex_5.pdf"));
  std::string content((std::istreambuf_iterator<char>(kept)), {});
  EXPECT_EQ(content, "existing");
  EXPECT_TRUE(std::filesystem::exists(folder.file("Ex. 5.pdf")));
}

// What a pass reports, one line per entry, to compare a preview with the
// real pass.
Names described(const RenameResult& result) {
  // The lines come grouped as renames, failures and unchanged names, not in the order of the
  // folder, and the expected lists in the tests follow that grouping.
  Names lines;
  for (const auto& r : result.renames) lines.push_back(r.old_name + " -> " + r.new_name);
  for (const auto& f : result.failures) lines.push_back(f.old_name + " -> " + f.new_name + ": " + f.message);
  for (const auto& u : result.unchanged) lines.push_back(u + " unchanged");
  return lines;
}

// The preview lists exactly what the real pass then does, including where
// the file system alone would only find out while renaming.
TEST_F(FileRenamerTest, PreviewAndRealPassAgree) {
  struct Case {
    const char* what;
    void (*make)(const TempFolder& folder);
    Names expected;
  };
  // In the first case no Ex_5.pdf is on disk during the preview, so the preview must take into
  // account the name it has just given to "Ex 5.pdf"; a space sorts before a period, which puts
  // that file first. In the last case Ex_7.pdf blocks both other files although it sorts after
  // them. A link to nowhere blocks a name just as a file does.
  const Case cases[] = {
      {"two names with one normal form: the first in listing order wins",
       [](const TempFolder& folder) {
         folder.touch("Ex 5.pdf");
         folder.touch("Ex. 5.pdf");
       },
       {"Ex 5.pdf -> Ex_5.pdf", "Ex. 5.pdf -> Ex_5.pdf: Target file already exists: Ex_5.pdf"}},
      {"the new name is a sub-folder",
       [](const TempFolder& folder) {
         folder.touch("Ex 5.pdf");
         folder.mkdir("Ex_5.pdf");
       },
       {"Ex 5.pdf -> Ex_5.pdf: Target file already exists: Ex_5.pdf"}},
      {"the new name is a link to nowhere",
       [](const TempFolder& folder) {
         folder.touch("Ex 5.pdf");
         std::filesystem::create_symlink(folder.file("absent"), folder.file("Ex_5.pdf"));
       },
       {"Ex 5.pdf -> Ex_5.pdf: Target file already exists: Ex_5.pdf", "Ex_5.pdf unchanged"}},
      {"a link is renamed like a file",
       [](const TempFolder& folder) {
         folder.touch("Brief.docx");
         std::filesystem::create_symlink(folder.file("Brief.docx"), folder.file("Ex 6.pdf"));
       },
       {"Ex 6.pdf -> Ex_6.pdf", "Brief.docx unchanged"}},
      {"three names with one normal form and one that is already normal",
       [](const TempFolder& folder) {
         folder.touch("Ex  7.pdf");
         folder.touch("Ex 7.pdf");
         folder.touch("Ex_7.pdf");
       },
       {"Ex  7.pdf -> Ex_7.pdf: Target file already exists: Ex_7.pdf",
        "Ex 7.pdf -> Ex_7.pdf: Target file already exists: Ex_7.pdf", "Ex_7.pdf unchanged"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    c.make(folder);
    const Names before = list_folder(folder.str());
    // The preview has to run first and leave the folder alone, or the real pass would start from
    // other files and the comparison would prove nothing.
    const RenameResult preview = FileRenamer::rename_files_in_folder(office::system_env(), folder.str());
    EXPECT_EQ(list_folder(folder.str()), before);
    const RenameResult done = FileRenamer::rename_files_in_folder(office::system_env(), folder.str(), false);
    EXPECT_EQ(described(preview), c.expected);
    EXPECT_EQ(described(done), described(preview));
    for (const auto& r : done.renames) {
      // symlink_status looks at the link itself and does not follow it, so a renamed link is
      // checked by its own name, whatever it points to.
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(folder.file(r.new_name))));
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder.file(r.old_name))));
    }
  }
}

// A folder we may not change, and another user's file in a folder with the
// sticky bit (like /tmp): the preview already shows the refusal that the
// real pass meets, and nothing is renamed. Checked as a user without root's
// rights.
TEST_F(FileRenamerTest, RefusalsOfTheFileSystemShowInThePreview) {
  // Mode 0555 takes away the right to change the folder's entries. Mode 01777 lets anyone write,
  // but the sticky bit allows a file to be renamed only by its owner, the folder's owner or root,
  // hence the different message.
  struct Case {
    const char* what;
    mode_t folder_mode;
    const char* message;
  };
  const Case cases[] = {
      {"read-only folder", 0555, "Permission denied"},
      {"sticky folder, another user's file", 01777, "Operation not permitted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without root the test's files belong to the very user who renames them, and the sticky bit
    // would not stop that user.
    if (c.folder_mode == 01777 && geteuid() != 0) continue;  // needs a file of another user
    TempFolder folder{"Ex. 5.pdf", "Brief.docx"};
    // The mode is set only after the files have been made, since a read-only folder would not take
    // them.
    chmod(folder.str().c_str(), c.folder_mode);
    const Names expected = {std::string("Ex. 5.pdf -> Ex_5.pdf: ") + c.message, "Brief.docx unchanged"};
    // Root is not bound by these permission bits, so both passes run with an ordinary user's
    // rights, and the comparison inside comes back as a single yes or no.
    EXPECT_TRUE(testing::holds_for_unprivileged_user([&] {
      const RenameResult preview = FileRenamer::rename_files_in_folder(office::system_env(), folder.str());
      const RenameResult done = FileRenamer::rename_files_in_folder(office::system_env(), folder.str(), false);
      return described(preview) == expected && described(done) == expected;
    }));
    EXPECT_TRUE(std::filesystem::exists(folder.file("Ex. 5.pdf")));
    // Gives back the right to change the folder, so that its files can be removed when the test is
    // done with it.
    chmod(folder.str().c_str(), 0700);
  }
}

TEST_F(FileRenamerTest, FolderFailures) {
  try {
    // This is a preview, and it throws as well: a folder that cannot be listed leaves no entries
    // to report on.
    FileRenamer::rename_files_in_folder(office::system_env(), "/nonexistent/parvello");
    FAIL() << "expected RenameError";
  } catch (const RenameError& e) {
    EXPECT_STREQ(e.what(), "Folder does not exist: /nonexistent/parvello");
  }
  if (geteuid() != 0) {  // root reads any folder
    TempFolder folder{"Ex. 5.pdf"};
    chmod(folder.str().c_str(), 0);
    EXPECT_THROW(FileRenamer::rename_files_in_folder(office::system_env(), folder.str()), RenameError);
    // Restores access before the temporary folder goes out of scope, since its contents cannot be
    // listed or removed under mode 0.
    chmod(folder.str().c_str(), 0700);
  }
}

}  // namespace
}  // namespace parvello
