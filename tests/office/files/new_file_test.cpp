// New files: created only where nothing is, under names nobody can guess,
// and free names that pass over every taken one.
#include "office/files/new_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace parvello::office {
namespace {

using testing::read_file;
using testing::TempFolder;

TEST(NewFileTest, NothingThatIsThereIsOpened) {
  struct Case {
    const char* what;
    // Puts something at `at` before the creation is tried. A plain function pointer is enough
    // because the lambdas capture nothing and receive the folder as an argument.
    void (*plant)(const TempFolder& folder, const std::string& at);
  };
  const Case cases[] = {
      {"a user's file", [](const TempFolder&, const std::string& at) { std::ofstream(at) << "keep"; }},
      {"a link to the user's document",
       [](const TempFolder& folder, const std::string& at) { fs::create_symlink(folder.file("Brief.docx"), at); }},
      {"a link to nowhere yet",
       [](const TempFolder& folder, const std::string& at) { fs::create_symlink(folder.file("absent"), at); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    std::ofstream(folder.file("Brief.docx")) << "the user's document";
    // A fixed name, unlike those of create_temporary, so that the test can occupy it beforehand.
    const std::string at = folder.file(".report.json.partial");
    c.plant(folder, at);
    Result<NewFile> file = NewFile::create(at);
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.status().code(), Status::Code::refused);
    EXPECT_EQ(read_file(folder.file("Brief.docx")), "the user's document");
    // For the link to nowhere, a creation that followed the link would have made this file, even
    // though the name itself was taken.
    EXPECT_FALSE(fs::exists(folder.file("absent")));
  }
}

TEST(NewFileTest, TemporaryFilesAreHiddenPrivateAndOfUnpredictableNames) {
  TempFolder folder;
  // A set drops duplicates, so a name handed out twice would leave fewer than three entries at the
  // end.
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) {
    Result<NewFile> file = NewFile::create_temporary(folder.str(), "report.json");
    ASSERT_TRUE(file.ok()) << file.status().message();
    const std::string name = fs::path(file->path()).filename().string();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The leading dot is what hides the file.
    EXPECT_EQ(name.rfind(".report.json.", 0), 0u) << name;
    struct stat info {};
    ASSERT_EQ(::stat(file->path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 3u);

  // A hint as long as a file name may be still leaves room for the rest.
  Result<NewFile> long_one = NewFile::create_temporary(folder.str(), std::string(255, 'x'));
  // 255 bytes is the usual limit for a single name, and the dots and the varying part come on top,
  // so this succeeds only if the hint is shortened.
  EXPECT_TRUE(long_one.ok()) << long_one.status().message();
}

TEST(NewFileTest, FreeNamesPassOverEveryTakenName) {
  struct Case {
    const char* what;
    std::vector<std::string> taken;
    bool dangling_link;  // "Brief.pdf.backup" is a link to nowhere
    std::string expected;
  };
  // The plain name is tried first and numbering starts at 1, so with the plain name and _1 taken
  // the answer is _2.
  const Case cases[] = {
      {"nothing taken", {}, false, "Brief.pdf.backup"},
      {"a user's backup", {"Brief.pdf.backup"}, false, "Brief.pdf.backup_1"},
      {"two taken", {"Brief.pdf.backup", "Brief.pdf.backup_1"}, false, "Brief.pdf.backup_2"},
      {"a dangling link counts", {}, true, "Brief.pdf.backup_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    for (const std::string& name : c.taken) std::ofstream(folder.file(name)) << "user's " << name;
    if (c.dangling_link) fs::create_symlink(folder.file("absent"), folder.file("Brief.pdf.backup"));

    // Asking must not create anything: if free_name left a file behind, the write that follows
    // would land one number further on and miss the expected name.
    EXPECT_EQ(free_name(folder.str(), "Brief.pdf.backup", ""), folder.file(c.expected));
    Result<std::string> written = write_file_at_free_name(folder.str(), "Brief.pdf.backup", "", "original");
    ASSERT_TRUE(written.ok()) << written.status().message();
    EXPECT_EQ(*written, folder.file(c.expected));
    EXPECT_EQ(read_file(*written), "original");
    // Each taken file holds its own name as content, so overwriting or swapping any of them would
    // show.
    for (const std::string& name : c.taken) EXPECT_EQ(read_file(folder.file(name)), "user's " + name);
    EXPECT_FALSE(fs::exists(folder.file("absent")));
  }
}

TEST(NewFileTest, FreeNamesNumberBeforeTheExtension) {
  TempFolder folder{"Brief_with_links.docx"};
  // The stem and the extension are passed apart so that the number goes between them and the file
  // keeps its type. With the empty extension used above, it simply ends the name.
  EXPECT_EQ(free_name(folder.str(), "Brief_with_links", ".docx"), folder.file("Brief_with_links_1.docx"));
}

}  // namespace
}  // namespace parvello::office
