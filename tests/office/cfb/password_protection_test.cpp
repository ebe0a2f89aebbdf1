// Password protection read from compound files marked as protected and not,
// and from damaged copies of them: a damaged file is an error, never a
// crash, a hang or a guess.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "office/cfb/compound_file.h"
#include "office/cfb/password_protection.h"
#include "office/files/office_error.h"
#include "tests/support/protected_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace parvello::office {
namespace {

using testing::protected_files;

// The path is a pointer to a member, not a string, so the table of cases can be built when the
// tests are registered without calling protected_files(). The path is looked up only when a test
// runs.
struct ProtectionCase {
  const char* name;
  std::string testing::ProtectedFiles::*file;
  bool locked;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProtectionCase. A failure then shows the case's name instead of the struct's raw bytes.
void PrintTo(const ProtectionCase& c, std::ostream* out) { *out << c.name; }

class PasswordProtectionTest : public ::testing::TestWithParam<ProtectionCase> {};

TEST_P(PasswordProtectionTest, IsReadFromTheFile) {
  // The member selection in GetParam().file binds tighter than ".*", so the pointer is fetched
  // first and then applied to the set of files.
  const Result<bool> locked = is_password_protected(protected_files().*GetParam().file);
  ASSERT_TRUE(locked.ok()) << locked.status().message();
  EXPECT_EQ(*locked, GetParam().locked);
}

INSTANTIATE_TEST_SUITE_P(Files, PasswordProtectionTest,
                         ::testing::Values(ProtectionCase{"Word 97 with a password", &testing::ProtectedFiles::locked_doc, true},
                                           ProtectionCase{"Excel 97 with a password", &testing::ProtectedFiles::locked_xls, true},
                                           ProtectionCase{"docx with a password", &testing::ProtectedFiles::locked_docx, true},
                                           ProtectionCase{"Word 97", &testing::ProtectedFiles::plain_doc, false},
                                           ProtectionCase{"Excel 97", &testing::ProtectedFiles::plain_xls, false}));

TEST(CompoundFile, ReadsStreamsFromTheSectorsAndTheMiniStream) {
  // A document's WordDocument stream is longer than the mini stream's
  // cutoff; a one-cell workbook's Workbook stream is shorter.
  for (const auto& [path, stream, magic] :
       {std::tuple{protected_files().plain_doc, "WordDocument", std::string("\xEC\xA5", 2)},
        std::tuple{protected_files().plain_xls, "workbook", std::string("\x09\x08", 2)}}) {
    // The second case asks for "workbook" in lower case though the stream is named Workbook, so
    // the lookup has to ignore case.
    const Result<CompoundFile> file = CompoundFile::open(path);
    ASSERT_TRUE(file.ok()) << file.status().message();
    EXPECT_TRUE(file->has_stream(stream)) << path;
    // The 2 caps what is read: the result must equal the two magic bytes exactly, however long the
    // stream is.
    const Result<std::string> start = file->read_stream(stream, 2);
    ASSERT_TRUE(start.ok()) << start.status().message();
    EXPECT_EQ(*start, magic) << path;
    // A stream that is absent has its own code, so a caller can tell it from a damaged file.
    EXPECT_EQ(file->read_stream("NoSuchStream", 2).status().code(), Status::Code::not_found);
  }
}

TEST(PasswordProtection, OtherFilesAreNotProtected) {
  testing::TempFolder folder;
  std::ofstream(folder.file("notes.doc")) << "plain text named .doc";
  EXPECT_FALSE(is_compound_file(folder.file("notes.doc")));
  // Text, an empty file and a path with no file must each give a successful "no", not an error.
  // The empty file is made inside the loop; missing.doc is never made.
  for (const std::string& path : {folder.file("notes.doc"), folder.file("empty.xls"), folder.file("missing.doc")}) {
    if (path.find("empty") != std::string::npos) folder.touch("empty.xls");
    const Result<bool> locked = is_password_protected(path);
    ASSERT_TRUE(locked.ok()) << path;
    EXPECT_FALSE(*locked) << path;
  }
}

// Header fields that point past the file or into a loop.
TEST(PasswordProtection, ADamagedCompoundFileIsAnErrorNotAGuess) {
  // The copies come from a locked file, so an answer of "not protected" would be a wrong guess and
  // not luck.
  const std::string original = testing::read_file(protected_files().locked_doc);
  testing::TempFolder folder;
  // The file is first cut to its first `keep` bytes, then `bytes` is written over it at `offset`.
  // A case that only cuts has no bytes to write.
  struct Damage {
    const char* name;
    std::size_t offset;
    std::string bytes;
    std::size_t keep;  // bytes of the file kept
  };
  // Lengths are passed with the bytes because a plain literal would end at its first NUL. The
  // fields are little-endian: 00 00 10 00 names sector 0x100000, far past the end of the file.
  const Damage damages[] = {
      {"cut after the header", 0, "", 512},
      {"only the signature", 0, "", 8},
      {"directory past the end", 0x30, std::string("\x00\x00\x10\x00", 4), original.size()},
      {"odd sector size", 0x1E, std::string("\x07\x00", 2), original.size()},
      {"FAT sector past the end", 0x4C, std::string("\xF0\xFF\xFF\x0F", 4), original.size()},
  };
  for (const Damage& damage : damages) {
    std::string bytes = original.substr(0, damage.keep);
    // As many bytes go in as come out, so a patched copy keeps its size and the fields after the
    // patch stay in place. The offset must lie within the kept part, or replace throws.
    bytes.replace(damage.offset, damage.bytes.size(), damage.bytes);
    const std::string path = folder.file(std::string(damage.name) + ".doc");
    std::ofstream(path, std::ios::binary) << bytes;
    const Result<bool> locked = is_password_protected(path);
    ASSERT_FALSE(locked.ok()) << damage.name;
    // The code must be corrupt, as any other failure, such as one to open the file, would not show
    // that the damage was noticed.
    EXPECT_EQ(locked.status().code(), Status::Code::corrupt) << damage.name;
    EXPECT_NE(locked.status().message().find(path), std::string::npos) << locked.status().message();
    // Left to the reader that opens it, which says what it finds.
    EXPECT_NO_THROW(refuse_password_protected(path, "Word")) << damage.name;
  }
}

TEST(PasswordProtection, ARefusalNamesTheFileAndWhatToDo) {
  try {
    refuse_password_protected(protected_files().locked_xls, "Excel");
    ADD_FAILURE() << "no refusal";
  } catch (const OfficeError& e) {
    EXPECT_EQ(std::string(e.what()), protected_files().locked_xls +
                                         " is password-protected; open it in Excel, remove the password and choose it again");
  }
  // A file without a password passes with no exception, so callers can call this before every
  // open.
  EXPECT_NO_THROW(refuse_password_protected(protected_files().plain_xls, "Excel"));
}

}  // namespace
}  // namespace parvello::office
