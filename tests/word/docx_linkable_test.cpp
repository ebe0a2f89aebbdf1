// The Word adapter: the working copy in a private folder and its name, the
// chosen file only ever read, the documents it refuses and why, its text
// units, and where it may be written.
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/test_files.h"
#include "tests/word/word_fixture.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

using DocxLinkableTest = WordTest;

// The private folders of the Word adapter in the temporary folder.
std::vector<std::string> working_copy_folders() {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
    if (entry.path().filename().string().rfind("parvello-word-copy-", 0) == 0) found.push_back(entry.path().string());
  }
  return found;
}

// The working copy lies in a private temporary folder, never beside the
// chosen document, and goes with that folder when the document goes.
TEST_F(DocxLinkableTest, WorksOnACopyInAPrivateFolderThatGoesWithTheDocument) {
  auto document = open_brief({"P See Ex. 5."});
  const std::string chosen = folder.file("Brief.docx");
  const std::string chosen_bytes = read_file(chosen);
  const std::string copy = document->working_copy_path();
  EXPECT_EQ(fs::path(copy).filename(), "Brief_with_links.docx");
  EXPECT_EQ(fs::path(copy).parent_path().filename().string().rfind("parvello-word-copy-", 0), 0u) << copy;
  EXPECT_TRUE(fs::exists(copy));
  struct stat info {};
  ASSERT_EQ(::stat(fs::path(copy).parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.str()), fs::directory_iterator{}), 1) << "only the brief";
  EXPECT_EQ(document->chosen_path(), chosen);
  EXPECT_EQ(document->kind(), LinkerKind::word);

  document.reset();
  EXPECT_FALSE(fs::exists(fs::path(copy).parent_path()));
  EXPECT_EQ(read_file(chosen), chosen_bytes);
}

TEST_F(DocxLinkableTest, TheChosenPathIsTakenAbsoluteAndPlain) {
  write_brief(folder.file("Brief.docx"), {"P text"});
  Result<std::unique_ptr<DocxLinkable>> document =
      DocxLinkable::open(office::system_env(), folder.str() + "/./Brief.docx", LinkMode::exhibit);
  ASSERT_TRUE(document.ok()) << document.status().message();
  EXPECT_EQ((*document)->chosen_path(), folder.file("Brief.docx"));
}

TEST_F(DocxLinkableTest, WorkingCopyNames) {
  struct Case {
    LinkMode mode;
    std::string chosen;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {LinkMode::exhibit, "Brief.docx", "Brief_with_links.docx"},
      {LinkMode::bates, "Brief.docx", "Brief_with_bates_links.docx"},
      {LinkMode::exhibit, "Old Brief.doc", "Old Brief_with_links.doc"},
      {LinkMode::exhibit, "README", "README_with_links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    // Every name holds a .docx package: a .doc is converted on opening only
    // when it is no package.
    auto document = open_brief({"P text"}, c.chosen, c.mode);
    ASSERT_TRUE(document);
    EXPECT_EQ(fs::path(document->working_copy_path()).filename(), c.expected);
  }
}

// A document that cannot be opened says why, names the file the user chose
// (never the working copy), and leaves nothing behind.
TEST_F(DocxLinkableTest, RefusedDocumentsSayWhyAndLeaveNothing) {
  write_file(folder.file("Letter.docx"), "This is a letter, not a document.");
  write_brief(folder.file("Notes.docx"), {"P See Ex. 5.", "F Note cites Ex. 6."});
  {
    // The footnotes part is not well-formed: the notes cannot be read, so
    // the document is not taken at all rather than scanned without them.
    std::vector<std::pair<std::string, std::string>> parts;
    for (const std::string& name : part_names(folder.file("Notes.docx"))) {
      parts.emplace_back(name, name == "word/footnotes.xml" ? "<w:footnotes><w:footnote>"
                                                           : read_part(folder.file("Notes.docx"), name));
    }
    write_zip(folder.file("Notes.docx"), parts);
  }
  struct Case {
    std::string chosen;
    std::string message;
  };
  const std::vector<Case> cases = {
      {folder.file("Gone.docx"), "Could not open document: File does not exist: " + folder.file("Gone.docx")},
      {folder.file("Letter.docx"), "Could not open document: The file is not a valid Office Open XML package"},
      {folder.file("Notes.docx"), "Could not open document: The part word/footnotes.xml is not well-formed XML"},
  };
  const std::vector<std::string> folders_before = working_copy_folders();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    const std::string before = read_file(c.chosen);
    Result<std::unique_ptr<DocxLinkable>> document = DocxLinkable::open(office::system_env(), c.chosen, LinkMode::exhibit);
    ASSERT_FALSE(document.ok());
    EXPECT_EQ(document.status().message().rfind(c.message, 0), 0u) << document.status().message();
    EXPECT_EQ(document.status().message().find("_with_links"), std::string::npos) << document.status().message();
    EXPECT_EQ(read_file(c.chosen), before);
  }
  EXPECT_EQ(working_copy_folders(), folders_before) << "no working copy is left";
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder.str())) entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"Letter.docx", "Notes.docx"}));
}

TEST_F(DocxLinkableTest, TextUnitsAreParagraphsThenFootnotesThenEndnotes) {
  auto document = open_brief({"P First.", "P Second.", "F A note.", "E An end."});
  Result<std::vector<TextUnit>> units = document->text_units();
  ASSERT_TRUE(units.ok()) << units.status().message();
  std::vector<std::pair<std::string, std::string>> seen;
  for (const TextUnit& unit : *units) seen.emplace_back(unit.location, unit.text);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"Paragraph 1", "First.\r"},
                                                                    {"Paragraph 2", "Second.\r"},
                                                                    {"Footnote 1", "A note."},
                                                                    {"Endnote 1", "An end."}}));
}

// The working copy's folder goes at clean-up, so an output there would go
// with it: it is refused, and a name beside the chosen document is written
// as any other.
TEST_F(DocxLinkableTest, TheDocumentIsNeverWrittenWhereCleanUpRemovesIt) {
  auto document = open_brief({"P See Ex. 5."});
  const Status refused = document->save_as(document->working_copy_path(), Replace::yes);
  EXPECT_EQ(refused.code(), Status::Code::refused);
  EXPECT_NE(refused.message().find("removed at clean-up"), std::string::npos) << refused.message();
  EXPECT_TRUE(document->save_as(folder.file("Brief_with_links.docx"), Replace::no).ok());
  // Without Replace, a file that is there stays.
  const Status taken = document->save_as(folder.file("Brief_with_links.docx"), Replace::no);
  EXPECT_FALSE(taken.ok());
  EXPECT_EQ(read_part(folder.file("Brief_with_links.docx"), "word/document.xml"),
            read_part(folder.file("Brief.docx"), "word/document.xml"));
}

}  // namespace
}  // namespace parvello::testing
