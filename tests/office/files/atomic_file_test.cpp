// Files put in place: whole or not at all, with the replaced file's
// permissions and owner, and never through a link planted at a name.
#include "office/files/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/unprivileged.h"

namespace fs = std::filesystem;

namespace parvello::office {
namespace {

using testing::holds_for_unprivileged_user;
using testing::kNobody;
using testing::read_file;
using testing::TempFolder;
using Names = std::vector<std::string>;

// The stream is a temporary, so the file is flushed and closed before the function returns and can
// be read at once. An existing file is emptied first.
void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Uses lstat, so a link is described as the link itself and not as the file it leads to. If the
// call fails the struct stays zeroed, and a missing file reads as mode 0.
struct stat stat_of(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

// The mask drops the file type but keeps the set-id and sticky bits beside the permissions: a
// regular file's 0100644 becomes 0644 and compares directly with the cases.
mode_t mode_of(const std::string& path) { return stat_of(path).st_mode & 07777; }

// The umask can only be read by setting another, so it is 0 for a moment and then put back. It
// belongs to the whole process: a file created by another thread in between would get its
// permissions unmasked.
mode_t current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Every entry of the folder, hidden ones included: no temporary file may stay.
Names entries(const TempFolder& folder) {
  Names names;
  for (const auto& entry : fs::directory_iterator(folder.str())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The three ways a file is put in place, each writing "new" at `target`.
struct Operation {
  const char* what;
  // The folder is where copy and move first write their source; replace takes its bytes directly
  // and ignores it. The returned status is that of the operation under test.
  std::function<Status(const TempFolder&, const std::string& target)> put;
};

// Built on the first call and shared by reference afterwards. The lambdas capture nothing, so one
// list serves each test with whatever folder it passes in.
const std::vector<Operation>& operations() {
  static const std::vector<Operation> all = {
      {"replace", [](const TempFolder&, const std::string& target) { return replace_file(target, "new"); }},
      {"copy",
       [](const TempFolder& folder, const std::string& target) {
         const std::string source = folder.file("source");
         write(source, "new");
         // The status is held back so that the source goes whether or not the copy succeeded. A
         // copy leaves its source, which would otherwise turn up in entries() beside the target.
         const Status status = copy_file_atomically(source, target);
         fs::remove(source);
         return status;
       }},
      {"move",
       [](const TempFolder& folder, const std::string& target) {
         const std::string source = folder.file("source");
         write(source, "new");
         // Nothing is removed here: a successful move takes the source away itself, and after a
         // failed one it may remain, which the failure test allows for.
         return move_file(source, target);
       }},
  };
  return all;
}

TEST(AtomicFileTest, AReplacedFileKeepsItsPermissions) {
  struct Case {
    const char* what;
    // Mode of the file already at the target, or nullopt when the name is still free.
    std::optional<mode_t> existing;
    mode_t expected;
  };
  // With no file to replace, a written file gets a new file's permissions,
  // and a copied or moved one keeps its source's: here a new file's too.
  const mode_t fresh = 0666 & ~current_umask();
  // Under a umask of 022, fresh is 0666 & ~022 = 0644. None of the three existing modes equals
  // that, so a replacement that merely got a new file's permissions would show.
  const Case cases[] = {
      {"no file yet", std::nullopt, fresh},
      {"private", 0600, 0600},
      {"read-only for all", 0444, 0444},
      {"group writable", 0664, 0664},
  };
  for (const Operation& operation : operations()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(operation.what) + ", " + c.what);
      TempFolder folder;
      const std::string target = folder.file("Brief.pdf");
      if (c.existing) {
        // Written before the chmod, because a 0444 file could no longer be opened for writing by
        // an ordinary user. Setting the mode by chmod also bypasses the umask, so 0664 arrives
        // whole.
        write(target, "old");
        ::chmod(target.c_str(), *c.existing);
      }
      ASSERT_TRUE(operation.put(folder, target).ok());
      EXPECT_EQ(read_file(target), "new");
      EXPECT_EQ(mode_of(target), c.expected);
      EXPECT_EQ(entries(folder), Names{"Brief.pdf"});
    }
  }
}

TEST(AtomicFileTest, AReplacedFileKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  for (const Operation& operation : operations()) {
    SCOPED_TRACE(operation.what);
    TempFolder folder;
    const std::string target = folder.file("Brief.pdf");
    write(target, "old");
    // kNobody serves as user and group id alike. A file newly made by root belongs to root, so the
    // checks below hold only if the operation hands the ownership on.
    ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(operation.put(folder, target).ok());
    const struct stat info = stat_of(target);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNobody);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
  }
}

TEST(AtomicFileTest, ALinkAtTheTargetIsReplacedNeverWrittenThrough) {
  for (const Operation& operation : operations()) {
    SCOPED_TRACE(operation.what);
    TempFolder folder;
    const std::string input = folder.file("Brief.docx");
    write(input, "the user's document");
    const std::string target = folder.file("report.json");
    // An operation that opened the target for writing would follow this link and put "new" into
    // Brief.docx. The checks below therefore look at both ends: the document unchanged, and the
    // name now a regular entry with the new bytes.
    fs::create_symlink(input, target);
    ASSERT_TRUE(operation.put(folder, target).ok());
    EXPECT_EQ(read_file(input), "the user's document");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(read_file(target), "new");
  }
}

TEST(AtomicFileTest, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
  for (const Operation& operation : operations()) {
    SCOPED_TRACE(operation.what);
    TempFolder folder;
    // A folder cannot be replaced by a file.
    folder.mkdir("Brief.pdf");
    // Keeps the folder from being empty, since an empty one could be removed without leaving a
    // trace, and shows afterwards that its content survived.
    folder.touch("Brief.pdf/inside");
    const Status status = operation.put(folder, folder.file("Brief.pdf"));
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find("Brief.pdf"), std::string::npos) << status.message();
    EXPECT_TRUE(fs::exists(folder.file("Brief.pdf/inside")));
    Names left = entries(folder);
    // Only the failed move can leave "source" behind, as the copy operation deletes its own. Where
    // the name is absent, this erases nothing.
    left.erase(std::remove(left.begin(), left.end(), "source"), left.end());
    EXPECT_EQ(left, Names{"Brief.pdf"});
  }
}

TEST(AtomicFileTest, AFolderWeMayNotWriteKeepsItsFile) {
  TempFolder folder;
  const std::string target = folder.file("Brief.pdf");
  write(target, "old");
  ::chmod(target.c_str(), 0666);
  // The file is open to all with 0666, so its own mode is no reason to fail: the refusal has to
  // come from the folder. The lambda returns true when the replacement fails.
  EXPECT_TRUE(holds_for_unprivileged_user([&] { return !replace_file(target, "new").ok(); }));
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(entries(folder), Names{"Brief.pdf"});
}

TEST(AtomicFileTest, CopyKeepsTheModificationTimeAndACopyToANewFileNeverReplaces) {
  TempFolder folder;
  const std::string source = folder.file("Book.xlsx");
  write(source, "workbook");
  // A year back, so a copy stamped with the present time could not match by chance. The comparison
  // below is exact, with no tolerance.
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  fs::last_write_time(source, long_ago);

  ASSERT_TRUE(copy_to_new_file(source, folder.file("Book_with_links.xlsx")).ok());
  EXPECT_EQ(read_file(folder.file("Book_with_links.xlsx")), "workbook");
  EXPECT_EQ(fs::last_write_time(folder.file("Book_with_links.xlsx")), long_ago);

  write(folder.file("Taken.xlsx"), "someone else's");
  const Status refused = copy_to_new_file(source, folder.file("Taken.xlsx"));
  EXPECT_EQ(refused.code(), Status::Code::refused) << refused.message();
  EXPECT_EQ(read_file(folder.file("Taken.xlsx")), "someone else's");
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  EXPECT_EQ(entries(folder), (Names{"Book.xlsx", "Book_with_links.xlsx", "Taken.xlsx"}));
}

TEST(AtomicFileTest, RenameNoReplaceRefusesAnyExistingName) {
  TempFolder folder;
  write(folder.file("a"), "a");
  write(folder.file("b"), "b");
  // A check that follows links would find nothing behind this name and call it free, yet the
  // rename must refuse it like any other entry.
  fs::create_symlink(folder.file("absent"), folder.file("dangling"));
  EXPECT_EQ(rename_no_replace(folder.file("a"), folder.file("b")).code(), Status::Code::refused);
  EXPECT_EQ(rename_no_replace(folder.file("a"), folder.file("dangling")).code(), Status::Code::refused);
  // Also shows that the two refusals left "a" in place, since it can still be renamed.
  EXPECT_TRUE(rename_no_replace(folder.file("a"), folder.file("c")).ok());
  EXPECT_EQ(read_file(folder.file("b")), "b");
  EXPECT_EQ(read_file(folder.file("c")), "a");
}

// A file is ours to rewrite when we may write it and a replacement keeps its
// owner; the check runs as a user without root's rights.
TEST(AtomicFileTest, MayReplaceOnlyAFileWeMayWriteAndWhoseOwnerStays) {
  struct Case {
    const char* what;
    mode_t mode;
    bool another_users;
    bool allowed;
  };
  const Case cases[] = {
      {"our writable file", 0644, false, true},
      {"our read-only file", 0444, false, false},
      {"another user's file that all may write", 0666, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.another_users && ::geteuid() != 0) continue;  // needs a file of another user
    TempFolder folder;
    ::chmod(folder.str().c_str(), 0777);
    // With the folder open to all, only the file's own mode and owner can decide the answer.
    const std::string pdf = folder.file("Brief.pdf");
    write(pdf, "%PDF");
    ::chmod(pdf.c_str(), c.mode);
    // Run as root, the check runs as nobody: "ours" is then nobody's file.
    if (::geteuid() == 0 && !c.another_users) {
      ASSERT_EQ(::chown(pdf.c_str(), kNobody, kNobody), 0);
    }
    // The lambda compares with the expected answer, so it returns true for a correct refusal as
    // well as for a correct permission.
    EXPECT_TRUE(holds_for_unprivileged_user([&] { return check_may_replace(pdf).ok() == c.allowed; }));
  }
}

}  // namespace
}  // namespace parvello::office
