// Files are read only when they are regular files: a FIFO, a device or a
// folder is refused at once with its reason, never waited on.
#include "office/files/readable_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace parvello::office {
namespace {

using testing::TempFolder;

TEST(ReadableFile, ReadsARegularFileThroughALink) {
  TempFolder folder;
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the link is made and the file is read.
  std::ofstream(folder.file("notes.txt"), std::ios::binary) << "Ex. 5 at p. 2";
  std::filesystem::create_symlink(folder.file("notes.txt"), folder.file("link.txt"));
  for (const char* name : {"notes.txt", "link.txt"}) {
    EXPECT_TRUE(check_regular_file(folder.file(name)).ok()) << name;
    Result<ReadableFile> file = ReadableFile::open(folder.file(name));
    ASSERT_TRUE(file.ok()) << file.status().message();
    EXPECT_EQ(file->size(), 13);
    // The order matters: read_all after read_head must still give all 13 bytes, so reading the
    // head may not use up the start of the file.
    EXPECT_EQ(file->read_head(5).value(), "Ex. 5");
    EXPECT_EQ(file->read_all().value(), "Ex. 5 at p. 2");
  }
  EXPECT_EQ(read_regular_file(folder.file("notes.txt")).value(), "Ex. 5 at p. 2");
}

TEST(ReadableFile, WhatIsNotARegularFileSaysWhyAtOnce) {
  TempFolder folder;
  folder.mkdir("Exhibits");
  // Mode 0600 lets the owner read and write the FIFO, so the refusal has to come from its type and
  // not from its permissions.
  ASSERT_EQ(::mkfifo(folder.file("Ex. 5.pdf").c_str(), 0600), 0);
  struct Case {
    std::string path;
    Status::Code code;
    std::string message;
  };
  // The last name has 6 + 300 + 4 = 310 characters, past the 255 bytes that common file systems
  // allow for one name. A missing parent folder counts as a missing file.
  const std::vector<Case> cases = {
      {folder.file("Gone.pdf"), Status::Code::not_found, "the file does not exist"},
      {folder.file("Gone/Ex. 1.pdf"), Status::Code::not_found, "the file does not exist"},
      {folder.file("Exhibits"), Status::Code::io_error, "it is a folder, not a file"},
      {folder.file("Ex. 5.pdf"), Status::Code::io_error, "not a regular file"},  // a FIFO nobody writes to
      {"/dev/zero", Status::Code::io_error, "not a regular file"},               // a device that never ends
      {folder.file("Ex. 6 " + std::string(300, 'x') + ".pdf"), Status::Code::io_error,
       "the file name is too long for the file system"},
  };
  // Checking, opening and reading in one go must give the same message for the same path.
  for (const Case& c : cases) {
    Status checked = check_regular_file(c.path);
    EXPECT_EQ(checked.code(), c.code) << c.path;
    EXPECT_EQ(checked.message(), c.message) << c.path;
    Result<ReadableFile> opened = ReadableFile::open(c.path);
    ASSERT_FALSE(opened.ok()) << c.path;
    EXPECT_EQ(opened.status().message(), c.message) << c.path;
    EXPECT_EQ(read_regular_file(c.path).status().message(), c.message) << c.path;
  }
}

}  // namespace
}  // namespace parvello::office
