// Folder listings and when a kept listing is handed out again. The file times
// are the test's own (FakeFileTimes), so no test waits for the clock.
#include "core/folder_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fake_file_times.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace parvello {
namespace {

using testing::FakeFileTimes;
using testing::TempFolder;
using Names = std::vector<std::string>;

TEST(FolderListing, NamesInByteOrderWithFoldersAndHiddenEntries) {
  TempFolder folder{"b.pdf", "B.pdf", ".hidden", "a b.pdf"};
  folder.mkdir("Ex. 7 Attachments");
  EXPECT_EQ(list_folder(folder.str()), (Names{".hidden", "B.pdf", "Ex. 7 Attachments", "a b.pdf", "b.pdf"}));
  EXPECT_THROW(list_folder(folder.file("absent")), std::runtime_error);
}

// A listing is kept while the folder's identity and times stay as they were
// and its last change lies well back; otherwise the folder is read again.
// The cases add a file on disk after the first listing: whether the second
// listing shows it tells whether the kept one was handed out.
TEST(FolderListing, AKeptListingLastsAsLongAsTheFolderProvablyHasNotChanged) {
  struct Case {
    const char* what;
    bool report_change;        // the folder's times move on
    bool replace_folder;       // another folder takes its name
    std::chrono::seconds age;  // from the folder's last change to the listing
    bool sees_new_file;
  };
  const Case cases[] = {
      {"unchanged and settled: the kept listing, even though the disk has moved on", false, false, 1h, false},
      {"its times moved on", true, false, 1h, true},
      {"replaced by another folder", false, true, 1h, true},
      {"changed a moment ago: never kept", false, false, 1s, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder place;
    place.mkdir("Exhibits");
    place.touch("Exhibits/Ex. 1.pdf");
    const std::string folder = place.file("Exhibits");
    FakeFileTimes times;
    times.now_value = FileTime(c.age);  // the fake folder's times stand at 0

    EXPECT_EQ(list_folder(folder), Names{"Ex. 1.pdf"});
    if (c.replace_folder) {
      fs::rename(folder, place.file("Old exhibits"));
      fs::create_directory(folder);
      place.touch("Exhibits/Ex. 1.pdf");
    }
    place.touch("Exhibits/Ex. 2.pdf");
    if (c.report_change) times.folder_changed(folder);

    const Names expected = c.sees_new_file ? Names{"Ex. 1.pdf", "Ex. 2.pdf"} : Names{"Ex. 1.pdf"};
    EXPECT_EQ(list_folder(folder), expected);
  }
}

TEST(FolderListing, CreationTimesComeFromTheFileTimesInUse) {
  TempFolder folder{"Brief.pdf"};
  EXPECT_TRUE(file_creation_time(folder.file("Brief.pdf")).has_value());
  EXPECT_FALSE(file_creation_time(folder.file("absent.pdf")).has_value());
  FakeFileTimes times;
  times.created[folder.file("Brief.pdf")] = FileTime(42s);
  EXPECT_EQ(file_creation_time(folder.file("Brief.pdf")), FileTime(42s));
}

}  // namespace
}  // namespace parvello
