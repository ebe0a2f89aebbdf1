/*
 * Checks how a target file becomes the link written into a document or workbook, for Windows and
 * POSIX paths alike. The calls are handed their path flavour, and where needed a current folder,
 * as arguments, so both sets of rules can be tested on one machine with plain strings. The tables
 * take a reference folder and a target and expect a relative link with forward slashes, or a
 * fallback where no relative path exists. The later tests cover the steps beneath: making paths
 * absolute, splitting them, rebasing finished links and telling relative links from addresses.
 */
#include "core/link_paths.h"

#include <gtest/gtest.h>

#include "core/trace.h"

namespace parvello {
namespace {

// The second member is the current folder, against which relative inputs are resolved. It is fixed
// here so that results do not depend on where the tests are started.
const PathStyle kWindows{PathFlavour::windows, "C:\\Work"};
const PathStyle kPosix{PathFlavour::posix, "/work"};

struct LinkCase {
  std::string target;
  std::string word_link;
  std::string excel_link;
};

class LinkPathTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so tracing switched on elsewhere in the same process
  // does not carry over into these tests.
  void SetUp() override { set_trace_enabled(false); }
};

// Folders are compared without regard to case, but the link keeps the target's own spelling:
// "c:\cases\matter\exhibits" lies under the document's folder and gives "exhibits/Ex. 5.pdf". Dot
// segments are resolved before the comparison, so "Sub\.." leaves no trace in the link.
TEST_F(LinkPathTest, WindowsReferenceFolderTable) {
  const std::optional<std::string> document = "C:\\Cases\\Matter\\Brief.docx";
  const LinkCase cases[] = {
      {"C:\\Cases\\Matter\\Ex. 5.pdf", "Ex. 5.pdf", "Ex. 5.pdf"},
      {"C:\\Cases\\Matter\\Exhibits\\Ex. 5.pdf", "Exhibits/Ex. 5.pdf", "Exhibits/Ex. 5.pdf"},
      {"C:\\Cases\\Other\\Ex. 5.pdf", "../Other/Ex. 5.pdf", "../Other/Ex. 5.pdf"},
      {"c:\\cases\\matter\\exhibits\\Ex. 5.pdf", "exhibits/Ex. 5.pdf", "exhibits/Ex. 5.pdf"},
      {"D:\\Exhibits\\Ex. 5.pdf", "Ex. 5.pdf", "file:///D:/Exhibits/Ex. 5.pdf"},
      // A folder from a folder chooser ("/") joined with a listed name ("\").
      {"C:/Cases/Matter/Exhibits\\Ex. 5.pdf", "Exhibits/Ex. 5.pdf", "Exhibits/Ex. 5.pdf"},
      {"C:\\Cases\\Matter\\.\\Sub\\..\\Ex. 5.pdf", "Ex. 5.pdf", "Ex. 5.pdf"},
      {"\\\\server\\share\\Ex. 5.pdf", "Ex. 5.pdf", "file:///\\\\server\\share\\Ex. 5.pdf"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(word_link_path(document, std::nullopt, c.target, kWindows), c.word_link);
  }
  for (const LinkCase& c : cases) {
    if (c.target.rfind("\\\\", 0) == 0) continue;
    SCOPED_TRACE(c.target);
    // Both workbook paths lie in the same folder, so these rows do not depend on which of the two
    // is the reference. FallbacksWithoutReference settles that.
    EXPECT_EQ(excel_link_path("C:\\Cases\\Matter\\Book.xlsx", "C:\\Cases\\Matter\\Book_with_exhibit_links.xlsx",
                              c.target, kWindows),
              c.excel_link);
  }
}

// From /cases/matter a file in the root takes one ".." for each of the two folders, hence
// "../../Ex. 5.pdf". Doubled slashes and "x/.." vanish first, or they would add steps to that
// count.
TEST_F(LinkPathTest, PosixReferenceFolderTable) {
  const std::optional<std::string> document = "/cases/matter/Brief.docx";
  const LinkCase cases[] = {
      {"/cases/matter/Ex. 5.pdf", "Ex. 5.pdf", "Ex. 5.pdf"},
      {"/cases/matter/Exhibits/Ex. 5.pdf", "Exhibits/Ex. 5.pdf", "Exhibits/Ex. 5.pdf"},
      {"/cases/other/Ex. 5.pdf", "../other/Ex. 5.pdf", "../other/Ex. 5.pdf"},
      // Case counts on POSIX: a differently spelt folder is another folder.
      {"/cases/Matter/Ex. 5.pdf", "../Matter/Ex. 5.pdf", "../Matter/Ex. 5.pdf"},
      {"/cases//matter/./x/../Ex. 5.pdf", "Ex. 5.pdf", "Ex. 5.pdf"},
      {"/Ex. 5.pdf", "../../Ex. 5.pdf", "../../Ex. 5.pdf"},
      // A backslash is part of a POSIX name, not a separator.
      {"/cases/matter/a\\b.pdf", "a\\b.pdf", "a\\b.pdf"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(word_link_path(document, std::nullopt, c.target, kPosix), c.word_link);
    EXPECT_EQ(excel_link_path("/cases/matter/Book.xlsx", "/cases/matter/Book_with_exhibit_links.xlsx",
                              c.target, kPosix),
              c.excel_link);
  }
}

TEST_F(LinkPathTest, FallbacksWithoutReference) {
  // Word: no document at all gives the bare name; the folder serves otherwise.
  EXPECT_EQ(word_link_path(std::nullopt, std::nullopt, "/x/y/Ex. 5.pdf", kPosix), "Ex. 5.pdf");
  // An empty string counts as missing, for the document and for the folder alike.
  EXPECT_EQ(word_link_path(std::string(""), std::string(""), "/x/y/Ex. 5.pdf", kPosix), "Ex. 5.pdf");
  EXPECT_EQ(word_link_path(std::nullopt, std::string("/x"), "/x/y/Ex. 5.pdf", kPosix), "y/Ex. 5.pdf");
  // Excel: no workbook open gives the target unchanged; the working copy
  // stands in for a missing chosen path.
  EXPECT_EQ(excel_link_path(std::nullopt, std::nullopt, "/x/y/Ex. 5.pdf", kPosix), "/x/y/Ex. 5.pdf");
  EXPECT_EQ(excel_link_path(std::nullopt, std::string("/x/Book.xlsx"), "/x/y/Ex. 5.pdf", kPosix),
            "y/Ex. 5.pdf");
  // An empty chosen path must fall through to the second one in the same way. Taken at face value
  // it would have no folder to start from.
  EXPECT_EQ(excel_link_path(std::string(""), std::string("/x/Book.xlsx"), "/x/y/Ex. 5.pdf", kPosix),
            "y/Ex. 5.pdf");
}

// Both arguments are made absolute before they are compared: "b/Ex. 5.pdf" becomes /work/b/Ex.
// 5.pdf, which is one step up and down again from /work/a. Equal paths give "." and not an empty
// string. Different drives give nullopt, so a caller has to bring its own fallback. On a network
// path the server and share names are compared without regard to case.
TEST_F(LinkPathTest, RelativeInputsResolveAgainstTheCurrentFolder) {
  EXPECT_EQ(relative_path("Cases", "Cases\\Ex. 5.pdf", kWindows), "Ex. 5.pdf");
  EXPECT_EQ(relative_path("C:\\Work", "Ex. 5.pdf", kWindows), "Ex. 5.pdf");
  EXPECT_EQ(relative_path("/work/a", "b/Ex. 5.pdf", kPosix), "../b/Ex. 5.pdf");
  EXPECT_EQ(relative_path("/work", "/work", kPosix), ".");
  EXPECT_EQ(relative_path("C:\\A", "D:\\A\\x.pdf", kWindows), std::nullopt);
  EXPECT_EQ(relative_path("\\\\srv\\share\\a", "\\\\SRV\\Share\\b\\x.pdf", kWindows), "../b/x.pdf");
}

// A drive letter is raised to a capital, and a path that starts with a separator but has no drive
// takes the drive of the current folder. A ".." at the root goes nowhere: "/a/../../b/" climbs to
// the root, stays there and ends as "/b". The folder of a file in the root keeps its separator,
// because "C:" alone means the current folder of that drive. A bare name has the empty string as
// its folder.
TEST_F(LinkPathTest, PathPieces) {
  EXPECT_EQ(absolute_path("C:/Cases//Matter/./x/..", kWindows), "C:\\Cases\\Matter");
  EXPECT_EQ(absolute_path("c:\\", kWindows), "C:\\");
  EXPECT_EQ(absolute_path("\\Cases", kWindows), "C:\\Cases");
  EXPECT_EQ(absolute_path("/a/../../b/", kPosix), "/b");
  EXPECT_EQ(absolute_path("x", kPosix), "/work/x");
  EXPECT_EQ(folder_of("C:\\Cases\\Brief.docx", PathFlavour::windows), "C:\\Cases");
  EXPECT_EQ(folder_of("C:\\Brief.docx", PathFlavour::windows), "C:\\");
  EXPECT_EQ(folder_of("/Brief.docx", PathFlavour::posix), "/");
  EXPECT_EQ(folder_of("Brief.docx", PathFlavour::posix), "");
  EXPECT_EQ(file_name_of("C:/Cases\\Ex. 5.pdf", PathFlavour::windows), "Ex. 5.pdf");
  EXPECT_EQ(file_name_of("/a/b\\c.pdf", PathFlavour::posix), "b\\c.pdf");
}

// A link is resolved against the folder it was written for and then expressed from the new one.
// "../Ex. 5.pdf" written for C:\Cases\Matter means C:\Cases\Ex. 5.pdf, which from Matter\A\B is
// three steps up.
TEST_F(LinkPathTest, LinksRebasedOntoTheOutputFolder) {
  struct Rebase {
    std::string link, from, to;
    const PathStyle* style;
    std::optional<std::string> expected;
  };
  const Rebase cases[] = {
      {"Exhibits/Ex. 5.pdf", "/cases/matter", "/cases/matter/Filing", &kPosix, "../Exhibits/Ex. 5.pdf"},
      {"../Filing/Ex. 5.pdf", "/cases/matter/Other", "/cases/matter/Filing", &kPosix, "Ex. 5.pdf"},
      {"Ex. 5.pdf", "/cases/matter", "/elsewhere", &kPosix, "../cases/matter/Ex. 5.pdf"},
      {"Ex. 5.pdf", "/cases/matter", "/cases/matter", &kPosix, "Ex. 5.pdf"},
      {"Exhibits/Ex. 5.pdf", "C:\\Cases", "c:/cases/Filing", &kWindows, "../Exhibits/Ex. 5.pdf"},
      {"../Ex. 5.pdf", "C:\\Cases\\Matter", "C:\\Cases\\Matter\\A\\B", &kWindows, "../../../Ex. 5.pdf"},
      // Another drive: no relative path leads there.
      {"Exhibits/Ex. 5.pdf", "C:\\Cases", "D:\\Filing", &kWindows, std::nullopt},
  };
  for (const Rebase& c : cases) {
    SCOPED_TRACE(c.link + " from " + c.from + " to " + c.to);
    EXPECT_EQ(rebase_link_path(c.link, c.from, c.to, *c.style), c.expected);
  }
}

// A colon alone does not make an address. In "./a:b.pdf" a slash comes before it, and in "Ex 5
// (a:b).pdf/x" the space and bracket can't belong to a scheme. The empty link and "#intro" name no
// file, so they are not relative links either.
TEST_F(LinkPathTest, RelativeLinksAreToldFromAddresses) {
  for (const char* relative : {"Ex.%205.pdf", "Exhibits/Ex. 5.pdf", "../Ex. 5.pdf", "./a:b.pdf", "Ex 5 (a:b).pdf/x"}) {
    EXPECT_TRUE(is_relative_link(relative, PathFlavour::windows)) << relative;
    EXPECT_TRUE(is_relative_link(relative, PathFlavour::posix)) << relative;
  }
  for (const char* other : {"", "#intro", "https://example.com/a", "file:///C:/x.pdf", "mailto:a@b.c", "/abs/x.pdf"}) {
    EXPECT_FALSE(is_relative_link(other, PathFlavour::windows)) << other;
    EXPECT_FALSE(is_relative_link(other, PathFlavour::posix)) << other;
  }
  // Drive and network paths are asked about under the Windows flavour alone, since a backslash is
  // an ordinary character of a POSIX name.
  EXPECT_FALSE(is_relative_link("C:\\x.pdf", PathFlavour::windows));
  EXPECT_FALSE(is_relative_link("\\\\server\\share\\x.pdf", PathFlavour::windows));
}

}  // namespace
}  // namespace parvello
