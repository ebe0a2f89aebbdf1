// Saving: untouched parts byte for byte, atomic writes, the document standing
// for the file it was saved as, read-only documents, blank documents and
// macro-enabled documents saved as .docx.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "office/files/system_env.h"
#include "tests/office/docx/docx_fixtures.h"

namespace parvello::testing {
namespace {

// A document as python-docx writes it from its template: settings, theme,
// numbering, font table, core properties, custom XML, and a picture.
constexpr const char* kMakeRealisticDocument = R"(
import base64, io, sys, docx
png = base64.b64decode('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==')
d = docx.Document()
d.add_heading('Brief', 1)
p = d.add_paragraph('As shown in ')
p.add_run('Ex').bold = True
p.add_run('. 5, the parties agreed.')
t = d.add_table(rows=1, cols=2)
t.cell(0, 0).text = 'See Ex. 6'
d.add_picture(io.BytesIO(png))
d.save(sys.argv[1])
)";

// A fixture object is made for each test, so every test starts with an empty folder and can use
// the same file names.
class Saving : public ::testing::Test {
 protected:
  std::string realistic_document() {
    std::string path = folder.file("in.docx");
    // The script receives the path as its only argument and writes the file itself. Running it
    // again in the same test would replace in.docx.
    run_python(kMakeRealisticDocument, {path});
    return path;
  }
  void link_first_citation(office::DocxDocument& document) {
    // Paragraphs count from 1 here: the heading is 1 and the sentence with the citation is 2. The
    // citation spans two runs, since "Ex" is bold and ". 5" is not.
    link_citation(document, 2, "Ex. 5", "Ex. 5.pdf", std::nullopt, "Link to Ex. 5.pdf");
  }
  // Looks only at the names in the second package: a part is reported if it is new there or its
  // bytes differ. A part that the second package lost is not reported, so a caller that cares must
  // compare the part names as well.
  std::set<std::string> parts_that_differ(const std::string& a, const std::string& b) {
    std::set<std::string> differ;
    for (const std::string& name : part_names(b)) {
      std::vector<std::string> in_a = part_names(a);
      // Whether the name exists is tested first, so a part that the first package lacks is not
      // read from it.
      if (std::find(in_a.begin(), in_a.end(), name) == in_a.end() ||
          read_raw_part(a, name) != read_raw_part(b, name)) {
        differ.insert(name);
      }
    }
    return differ;
  }

  ScratchFolder folder;
};

TEST_F(Saving, OnlyThePartsThatChangedAreRewritten) {
  std::string input = realistic_document();
  std::string original = read_file(input);
  auto document = open_docx(input, false);

  document->save_as(folder.file("unchanged.docx"));
  // An empty set alone would also fit a save that dropped parts, which is why the names are
  // compared next.
  EXPECT_EQ(parts_that_differ(input, folder.file("unchanged.docx")), std::set<std::string>{});
  EXPECT_EQ(part_names(folder.file("unchanged.docx")), part_names(input));

  link_first_citation(*document);
  document->save_as(folder.file("linked.docx"));
  // A link touches the body, the relationships that hold its target, and the styles. Everything
  // else the template brought, such as theme, settings, numbering and the picture, must come
  // through with the same bytes.
  EXPECT_EQ(parts_that_differ(input, folder.file("linked.docx")),
            (std::set<std::string>{"word/document.xml", "word/_rels/document.xml.rels", "word/styles.xml"}));
  EXPECT_EQ(read_file(input), original);
}

TEST_F(Saving, TheDocumentStandsForTheFileItWasSavedAs) {
  std::string input = realistic_document();
  std::string original = read_file(input);
  // Opened writable on purpose: a save could go back to the input here, so finding it unchanged
  // shows that save_as moved the document to the copy.
  auto document = open_docx(input, false);
  document->save_as(folder.file("copy.docx"));
  EXPECT_EQ(document->name(), "copy.docx");

  link_first_citation(*document);
  document->save();
  EXPECT_EQ(read_file(input), original) << "Save writes the new file, not the one opened";
  auto reopened = open_docx(folder.file("copy.docx"), true);
  // Compares the file on disk with the document in memory, which shows that the save after the
  // link reached the copy.
  EXPECT_EQ(paragraph_text(*reopened, 2), paragraph_text(*document, 2));
  EXPECT_NE(read_part(folder.file("copy.docx"), "word/document.xml").find("w:hyperlink"), std::string::npos);
}

TEST_F(Saving, SaveReplacesTheFileAtomically) {
  std::string input = write_docx(folder.file("in.docx"), {.body = paragraph("See Ex. 5.")});
  // Something must already be in the way, so that save_as has to replace a file and not merely
  // create one.
  write_file(folder.file("out.docx"), "an older file");
  auto document = open_docx(input, false);
  document->save_as(folder.file("out.docx"));
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.docx", "out.docx"})) << "no temporary file is left";
  // The older content was plain text, so reading part names from this path shows that it was
  // replaced as a whole.
  EXPECT_EQ(part_names(folder.file("out.docx")), part_names(input));

  // A target that cannot be written: an existing folder, a missing folder.
  std::filesystem::create_directory(folder.file("taken.docx"));
  EXPECT_THROW(document->save_as(folder.file("taken.docx")), std::exception);
  EXPECT_THROW(document->save_as(folder.file("missing/out.docx")), std::exception);
  // Checked after both failures, so a temporary file left by either would show up as an extra
  // entry.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.docx", "out.docx", "taken.docx"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder.file("taken.docx")));
  // The name changes only when a save succeeds. Otherwise a later save would go to a path that
  // could not be written.
  EXPECT_EQ(document->name(), "out.docx") << "a failed save changes nothing";
}

TEST_F(Saving, ReadOnlyDocumentIsNeverWrittenBack) {
  std::string input = write_docx(folder.file("in.docx"), {.body = paragraph("See Ex. 5.")});
  std::string original = read_file(input);
  auto document = open_docx(input, true);
  // Gives the document a change that is waiting to be saved, so the refusals below are not just a
  // case of nothing to write.
  document->set_hyperlink_base("/somewhere");
  // Both ways back to the input are tried: a plain save, and save_as with the document's own path.
  // The plus sign turns each lambda into a function pointer; without it the two would have
  // different types and could not share one list.
  for (auto attempt : {+[](office::DocxDocument& d, const std::string&) { d.save(); },
                       +[](office::DocxDocument& d, const std::string& path) { d.save_as(path); }}) {
    try {
      attempt(*document, input);
      ADD_FAILURE() << "a read-only document was saved onto itself";
    } catch (const std::exception& e) {
      // The message is checked because any other failure, such as a bad path, would throw as well
      // and look like the refusal.
      EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(read_file(input), original);

  // Saved elsewhere, it becomes the new, writable file (the working copy).
  document->save_as(folder.file("copy.docx"));
  // Works now because the document stands for copy.docx; the same call was refused while it stood
  // for the input.
  document->save();
  EXPECT_EQ(read_file(input), original);
}

TEST_F(Saving, AWorkingCopyNamedDocHoldsOpenXmlAndOpensAgain) {
  // The working copy of a .doc keeps the .doc extension; what we write is
  // always the Open XML format, which readers recognise by content.
  std::string input = write_docx(folder.file("in.docx"), {.body = paragraph("See Ex. 5.")});
  // The source is a .docx, so only the name given to the copy has the older extension.
  auto document = open_docx(input, true);
  document->save_as(folder.file("Brief_with_links.doc"));
  document.reset();
  // Opened writable, so the save below writes over the file with the .doc name. A real .doc
  // refuses that, as the readers test shows.
  auto copy = open_docx(folder.file("Brief_with_links.doc"), false);
  EXPECT_EQ(paragraph_text(*copy, 1), "See Ex. 5.\r");
  copy->save();
  EXPECT_EQ(part_names(folder.file("Brief_with_links.doc")), part_names(input));
}

TEST_F(Saving, BlankDocumentsLiveInMemoryUntilSaved) {
  auto document = office::DocxDocument::create_blank(office::system_env());
  EXPECT_EQ(document->paragraph_count(), 1);
  // A blank document is not without paragraphs: it has one, whose text is just the paragraph mark.
  EXPECT_EQ(paragraph_text(*document, 1), "\r");
  // There is no file behind the document yet, so a save has nowhere to go until save_as names one.
  EXPECT_THROW(document->save(), std::exception);
  document->save_as(folder.file("blank.docx"));
  EXPECT_EQ(document->name(), "blank.docx");
  EXPECT_EQ(paragraph_text(*open_docx(folder.file("blank.docx"), true), 1), "\r");
}

TEST_F(Saving, MacroEnabledDocumentSavedAsDocxLeavesItsMacrosOut) {
  const char* macro_main = "application/vnd.ms-word.document.macroEnabled.main+xml";
  std::string input = folder.file("in.docm");
  // The macros hang on a chain: the document's relationships lead to vbaProject.bin, whose own
  // relationships lead to vbaData.xml. To leave them out, a save has to follow the chain to its
  // end and also clear the content types, where one part is covered by a default for its extension
  // and the other by an override.
  write_zip(input,
            {{"[Content_Types].xml",
              std::string("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                          "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
                          "<Override PartName=\"/word/document.xml\" ContentType=\"") + macro_main + "\"/>"
                          "<Override PartName=\"/word/vbaData.xml\" ContentType=\"application/vnd.ms-word.vbaData+xml\"/></Types>"},
             {"_rels/.rels",
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
             {"word/_rels/document.xml.rels",
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" Target=\"vbaProject.bin\"/></Relationships>"},
             {"word/document.xml", std::string("<w:document ") + kWordNamespaces + "><w:body>" + paragraph("See Ex. 5.") + "</w:body></w:document>"},
             {"word/vbaProject.bin", "not really a macro project"},
             {"word/_rels/vbaProject.bin.rels",
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.microsoft.com/office/2006/relationships/wordVbaData\" Target=\"vbaData.xml\"/></Relationships>"},
             {"word/vbaData.xml", "<wne:vbaSuppData xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\"/>"}});
  auto document = open_docx(input, true);
  document->save_as(folder.file("copy.docm"));
  // Saved as .docm before .docx from the same document, so all seven parts must still be there at
  // this point.
  EXPECT_EQ(part_names(folder.file("copy.docm")), part_names(input)) << "a .docm keeps its macros";
  document->save_as(folder.file("out.docx"));

  std::string output = folder.file("out.docx");
  // Four parts are left. The relationships part of the document stays although its only entry
  // pointed to the macros.
  EXPECT_EQ(part_names(output), (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels",
                                                           "word/_rels/document.xml.rels", "word/document.xml"}));
  std::string types = read_part(output, "[Content_Types].xml");
  // The main part must change its content type along with the extension, since the old type still
  // declares a document with macros.
  EXPECT_EQ(types.find("macroEnabled"), std::string::npos) << types;
  EXPECT_EQ(types.find("vbaData.xml"), std::string::npos) << types;
  EXPECT_NE(types.find("wordprocessingml.document.main+xml"), std::string::npos) << types;
  // A relationship left behind would point to a part that is no longer in the package.
  EXPECT_EQ(read_part(output, "word/_rels/document.xml.rels").find("vbaProject"), std::string::npos);
}

}  // namespace
}  // namespace parvello::testing
