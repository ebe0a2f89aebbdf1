// Folder listings and when a kept listing is handed out again. The folders'
// stamps and the clock are the test's own, so no test waits for the clock.
#include "office/files/folder_listings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "office/files/system_env.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace parvello::office {
namespace {

using testing::TempFolder;
using Names = std::vector<std::string>;

// Stamps that keep a folder's identity (device and inode) from the disk but
// whose times change only when the test says so, at the start of the clock.
struct FakeStamps {
  std::map<std::string, int> changes;

  FolderListings::StampReader reader() {
    return [this](const std::string& folder) -> std::optional<FolderStamp> {
      std::optional<FolderStamp> stamp = disk_folder_stamp(folder);
      if (!stamp) return std::nullopt;
      const auto found = changes.find(folder);
      stamp->modified = stamp->changed = FileTime(std::chrono::seconds(found == changes.end() ? 0 : found->second));
      return stamp;
    };
  }
};

Names names_of(const Result<FolderListing>& listing) {
  EXPECT_TRUE(listing.ok()) << listing.status().message();
  return listing.ok() ? **listing : Names{};
}

TEST(FolderListing, NamesInByteOrderWithFoldersAndHiddenEntries) {
  TempFolder folder{"b.pdf", "B.pdf", ".hidden", "a b.pdf"};
  folder.mkdir("Ex. 7 Attachments");
  EXPECT_EQ(names_of(system_env().list_folder(folder.str())),
            (Names{".hidden", "B.pdf", "Ex. 7 Attachments", "a b.pdf", "b.pdf"}));
  Result<FolderListing> absent = system_env().list_folder(folder.file("absent"));
  EXPECT_EQ(absent.status().code(), Status::Code::io_error);
  EXPECT_NE(absent.status().message().find(folder.file("absent")), std::string::npos) << absent.status().message();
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
    FakeStamps stamps;
    const FileTime now = FileTime(c.age);  // the fake folder's times stand at 0
    FolderListings listings(stamps.reader(), [now] { return now; });

    EXPECT_EQ(names_of(listings.list(folder)), Names{"Ex. 1.pdf"});
    if (c.replace_folder) {
      fs::rename(folder, place.file("Old exhibits"));
      fs::create_directory(folder);
      place.touch("Exhibits/Ex. 1.pdf");
    }
    place.touch("Exhibits/Ex. 2.pdf");
    if (c.report_change) ++stamps.changes[folder];

    const Names expected = c.sees_new_file ? Names{"Ex. 1.pdf", "Ex. 2.pdf"} : Names{"Ex. 1.pdf"};
    EXPECT_EQ(names_of(listings.list(folder)), expected);
  }
}

}  // namespace
}  // namespace parvello::office
