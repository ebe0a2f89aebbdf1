// Our outputs opened by independent readers: python-docx loads them and sees
// the text unchanged, LibreOffice exports them to PDF with one link per
// hyperlink carrying the relative target the document holds, and a .doc is
// read through LibreOffice. The LibreOffice runs are shared by the suite.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/text.h"
#include "office/convert/libreoffice.h"
#include "office/files/system_env.h"
#include "tests/office/docx/docx_fixtures.h"

namespace parvello::testing {
namespace {

// A brief with what real briefs hold around their citations.
DocxLayout brief() {
  // Text and properties go into the XML as given, with no escaping, so a caller must pass text
  // free of "<" and "&". The xml:space attribute keeps the blanks at the ends of a run: without it
  // the one in front of "at 3." could be dropped and the sentence would close up.
  auto run = [](const std::string& text, const std::string& properties = "") {
    return "<w:r>" + (properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>") +
           "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
  };
  DocxLayout layout;
  // Each number from 5 to 13 is cited once across the body and notes, and
  // EveryCitationGetsItsTarget builds its list on that; a new citation here needs an entry there.
  // "Ex. 1" stands only in deleted text and must get no link. Citations 5 to 11 lie in the body,
  // each beside something that could upset the offsets: a change of formatting, a note mark, a
  // link, a field, an insertion, a table cell.
  layout.body =
      // Curly quotes, an em dash, and a citation split across formatting.
      "<w:p>" + run("\u201CPlaintiff\u2019s claim\u201D\u2014see ") + run("Ex", "<w:b/>") + run(". 5", "<w:i/>") +
      run(" at 3.") + "</w:p>" +
      // Next to a footnote reference mark, and with a no-break space.
      "<w:p>" + run("The contract, Ex. 6") + "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>"
      "<w:footnoteReference w:id=\"1\"/></w:r>" + run(" and Ex.\u00A07.") + "<w:r><w:endnoteReference w:id=\"1\"/></w:r></w:p>" +
      // A paragraph that already holds a hyperlink.
      "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"facts\"/>" + run("Already linked: ") +
      "<w:hyperlink w:anchor=\"facts\">" + run("the facts") + "</w:hyperlink>" + run(", and Ex. 8.") +
      "<w:bookmarkEnd w:id=\"0\"/></w:p>" +
      // Fields, simple and complex.
      "<w:p>" + run("Page ") + "<w:fldSimple w:instr=\" PAGE \">" + run("1") + "</w:fldSimple>" + run(" of Ex. 9; ") +
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> DATE </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("today") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>" +
      // Tracked changes.
      "<w:p>" + run("Revised: ") + "<w:del w:id=\"20\" w:author=\"Counsel\" w:date=\"2024-01-01T00:00:00Z\">"
      "<w:r><w:delText>Ex. 1</w:delText></w:r></w:del><w:ins w:id=\"21\" w:author=\"Counsel\" w:date=\"2024-01-01T00:00:00Z\">" +
      run("Ex. 10") + "</w:ins>" + run(".") + "</w:p>" +
      // A table.
      "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid>"
      "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr><w:p>" + run("See Ex. 11.") + "</w:p></w:tc></w:tr></w:tbl>" +
      "<w:p/><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" "
      "w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
  // A separator note holds the rule drawn above the notes, not a note of the author's. It has its
  // own type and id -1, so the notes that the body refers to start at id 1.
  const std::string separator = "<w:p><w:r><w:separator/></w:r></w:p>";
  // The citation sits behind the note's own reference mark, which also takes a position in the
  // note's text. An offset that left the mark out would put the link one character too early.
  layout.footnotes = "<w:footnote w:type=\"separator\" w:id=\"-1\">" + separator + "</w:footnote>"
                   "<w:footnote w:id=\"1\"><w:p><w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteRef/></w:r>" +
                   run(" See Ex. 12.") + "</w:p></w:footnote>";
  layout.endnotes = "<w:endnote w:type=\"separator\" w:id=\"-1\">" + separator + "</w:endnote>"
                  "<w:endnote w:id=\"1\"><w:p><w:r><w:endnoteRef/></w:r>" + run(" Compare Ex. 13.") + "</w:p></w:endnote>";
  return layout;
}

// Where the exhibit of a citation lies, and its page where one is known.
std::pair<std::string, std::optional<std::string>> target_of(const std::string& number) {
  // Only exhibit 5 has a page, so both shapes of target occur. The file name for exhibit 6 holds a
  // blank and a "#"; left as it is, that "#" would read as the start of a fragment and cut the
  // name short.
  if (number == "5") return {"Exhibits/Ex. 5.pdf", "page=3"};
  if (number == "6") return {"Exhibits/Ex. 6 #A.pdf", std::nullopt};
  return {"Exhibits/Ex. " + number + ".pdf", std::nullopt};
}

// The paragraphs or notes of a story, counted from 0.
long item_count(const office::DocxDocument& document, office::Story story) {
  // The main story is divided into paragraphs and the other stories into whole notes, so a note of
  // several paragraphs counts as one item.
  return story == office::Story::main ? document.paragraph_count() : document.note_count(story);
}

// The index counts from 0 for both kinds, unlike paragraph_text in the fixtures, which counts
// paragraphs from 1. It must be below item_count for the same story.
office::Span item_span(const office::DocxDocument& document, office::Story story, long index) {
  return story == office::Story::main ? document.paragraph(index) : document.note(story, index);
}

// Links every citation "Ex. N" of a paragraph or note, the last first, as
// the scan does; returns the targets written.
std::vector<std::string> link_citations(office::DocxDocument& document, office::Story story, long index) {
  // The no-break space is two bytes in UTF-8, so it has to be an alternative in a group; inside
  // square brackets each byte would match by itself. The group does not capture, which leaves the
  // number as group 1.
  static const std::regex citation("Ex\\.(?: |\xC2\xA0)(\\d+)");
  const office::Span span = item_span(document, story, index);
  std::string text = document.text(story, span);
  // The matches hold iterators into the text, not copies, so the string must stay alive and
  // unchanged until the loop below is done.
  std::vector<std::smatch> found(std::sregex_iterator(text.begin(), text.end(), citation), std::sregex_iterator());
  std::vector<std::string> targets;
  // Offsets come from the text as it was before any link was added. Working backwards, each offset
  // still to be used lies in front of the links already made, so they cannot shift it.
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    // The match position counts bytes while a span counts characters. In the brief's first
    // paragraph four marks of three bytes each stand before "Ex. 5", so byte 32 becomes character
    // 24.
    long offset = static_cast<long>(utf8_length(text.substr(0, it->position())));
    // The length is converted too: "Ex. 7" with its no-break space is six bytes but five
    // characters, and a byte count would take in the full stop after it.
    const office::Span anchor{span.start + offset, span.start + offset + static_cast<long>(utf8_length(it->str()))};
    auto [address, page] = target_of((*it)[1]);
    const office::HyperlinkRef hyperlink =
        document.add_hyperlink(story, anchor, address, page, it->str(), "Link to " + address);
    document.set_color(story, document.hyperlink_span(hyperlink), 16711680);
    document.set_underline(story, document.hyperlink_span(hyperlink), true);
    // Recorded from the document rather than from target_of, so the list holds the address in its
    // escaped form. The page is kept apart from the address and is joined to it here, giving
    // "Exhibits/Ex.%205.pdf#page=3".
    targets.push_back(document.hyperlink_address(hyperlink) + (page ? "#" + *page : ""));
  }
  return targets;
}

// Collects the URI of each link annotation, page by page. A link without a URI action is passed
// over, which leaves out a jump inside the document such as the brief's link to its "facts"
// bookmark.
std::vector<std::string> link_uris(const std::string& pdf_path) {
  QPDF pdf;
  pdf.processFile(pdf_path.c_str());
  std::vector<std::string> uris;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    for (QPDFAnnotationObjectHelper& annotation : page.getAnnotations("/Link")) {
      QPDFObjectHandle action = annotation.getObjectHandle().getKey("/A");
      // The type of the action is tested first because an annotation may have no "/A" key, and
      // only a dictionary can be asked for "/URI".
      if (action.isDictionary() && action.getKey("/URI").isString()) {
        uris.push_back(action.getKey("/URI").getUTF8Value());
      }
    }
  }
  return uris;
}

// Prints one JSON array with an object per path, in the order given. Paragraphs are gathered by
// walking the whole tree, so those in table cells and insertions count, while text under a
// deletion is left out. The notes are reached through the relationships of the main part; the type
// is checked before target_part is touched, because an external relationship, as a link to a file
// has, does not have one.
constexpr const char* kReadTexts = R"(
import json, sys, docx
from docx.oxml.ns import qn
from lxml import etree

def texts(element):
    out = []
    for p in element.iter(qn('w:p')):
        out.append(''.join(t.text or '' for t in p.iter(qn('w:t'))
                           if not any(a.tag == qn('w:del') for a in t.iterancestors())))
    return out

result = []
for path in sys.argv[1:]:
    document = docx.Document(path)
    notes = []
    for rel in document.part.rels.values():
        if rel.reltype.endswith('/footnotes') or rel.reltype.endswith('/endnotes'):
            notes += texts(etree.fromstring(rel.target_part.blob))
    result.append({'body': texts(document.element.body), 'notes': notes,
                   'tables': len(document.tables), 'styles': len(document.styles)})
print(json.dumps(result))
)";

// The files and the target list are made once and shared, so a test must not change them. One test
// compares the folder's whole contents, and a file added here by another would make it fail; tests
// that write use a ScratchFolder of their own.
class Readers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new ScratchFolder();
    input = write_docx(folder->file("Brief.docx"), brief());
    // Opened read-only and then saved under a new name, so the links go to the copy. The input
    // stays without links and serves as the reference for the text comparison.
    auto document = open_docx(input, true);
    document->save_as(folder->file("Brief_with_links.docx"));
    targets = new std::vector<std::string>();
    // The index starts again at 0 in each story, so a span means something only together with the
    // story it was taken from.
    for (office::Story story : {office::Story::main, office::Story::footnotes, office::Story::endnotes}) {
      for (long i = 0; i < item_count(*document, story); ++i) {
        auto found = link_citations(*document, story, i);
        targets->insert(targets->end(), found.begin(), found.end());
      }
    }
    // The first save_as wrote the copy before any link existed; this save puts the links into the
    // file that python-docx reads later.
    document->save();
    output = folder->file("Brief_with_links.docx");
    document->export_pdf(folder->file("Brief_with_links.pdf"));
  }
  static void TearDownTestSuite() {
    // If the setup stops early, a pointer may still be null here, and deleting null does nothing.
    delete targets;
    delete folder;
  }

  // Held by pointer so that the folder is made when the suite starts and destroyed when it ends,
  // not during the program's static initialisation.
  static ScratchFolder* folder;
  static std::string input;
  static std::string output;
  static std::vector<std::string>* targets;
};

ScratchFolder* Readers::folder = nullptr;
std::string Readers::input;
std::string Readers::output;
std::vector<std::string>* Readers::targets = nullptr;

// The result has one entry per path in the same order, so index 0 belongs to the first path.
// Output that is not JSON makes the parse throw, which fails the test.
nlohmann::json read_with_python_docx(const std::vector<std::string>& paths) {
  return nlohmann::json::parse(run_python(kReadTexts, paths));
}

// Compares whole lists, so a missing link, a doubled one, or one on the deleted "Ex. 1" each fail
// it.
TEST_F(Readers, EveryCitationGetsItsTarget) {
  // A blank turns into %20 and the "#" of a file name into %23, while the "#" before the page
  // stays plain because it does start a fragment.
  std::vector<std::string> expected = {"Exhibits/Ex.%205.pdf#page=3", "Exhibits/Ex.%206%20%23A.pdf"};
  for (int n = 7; n <= 13; ++n) expected.push_back("Exhibits/Ex.%20" + std::to_string(n) + ".pdf");
  // Sorted as a copy because the list is shared by the suite. Sorting is needed since
  // link_citations returns the targets of an item last first.
  std::vector<std::string> got = *targets;
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
}

TEST_F(Readers, PythonDocxLoadsTheOutputAndSeesTheSameText) {
  nlohmann::json documents = read_with_python_docx({input, output});
  // Stops the test here if an entry is missing, before the lines below index into the array.
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(documents[1]["body"], documents[0]["body"]);
  EXPECT_EQ(documents[1]["notes"], documents[0]["notes"]);
  EXPECT_EQ(documents[1]["tables"], documents[0]["tables"]);
  // Two empty texts would also be equal, so this shows that the comparison had something to
  // compare. It also shows that the two runs "Ex" and ". 5" are read as one citation.
  EXPECT_NE(documents[0]["body"].dump().find("Ex. 5"), std::string::npos);
}

TEST_F(Readers, PythonDocxLoadsOutputsMadeWithoutStylesOrProperties) {
  ScratchFolder scratch;
  std::vector<std::string> outputs;

  DocxLayout bare = brief();
  // The optional parts are emptied, so linking has no style sheet to build on and setting the
  // hyperlink base has no application properties, where Open XML keeps that value.
  bare.styles.reset();
  bare.app_properties.reset();
  auto document = open_docx(write_docx(scratch.file("bare.docx"), bare), true);
  // Item 0 is the paragraph with "Ex. 5", so the link made here has a page as well as a file.
  link_citations(*document, office::Story::main, 0);
  document->set_hyperlink_base("/case/folder");
  outputs.push_back(scratch.file("bare_with_links.docx"));
  document->save_as(outputs.back());

  auto blank = office::DocxDocument::create_blank(office::system_env());
  outputs.push_back(scratch.file("blank.docx"));
  blank->save_as(outputs.back());

  nlohmann::json documents = read_with_python_docx(outputs);
  ASSERT_EQ(documents.size(), 2u);
  // There is no paragraph mark at the end, unlike in the text our own model returns, because the
  // script joins only the text elements.
  EXPECT_EQ(documents[0]["body"][0], "\u201CPlaintiff\u2019s claim\u201D\u2014see Ex. 5 at 3.");
  EXPECT_EQ(documents[1]["body"], nlohmann::json::array({""}));
}

// The URIs must equal the targets recorded from the document, so a path that the export made
// absolute would fail, as would a link that was lost or doubled.
TEST_F(Readers, ThePdfHasOneLinkPerHyperlinkWithTheRelativeTarget) {
  std::vector<std::string> uris = link_uris(folder->file("Brief_with_links.pdf"));
  std::vector<std::string> expected = *targets;
  std::sort(uris.begin(), uris.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(uris, expected);
  EXPECT_EQ(folder->entries(), (std::vector<std::string>{"Brief.docx", "Brief_with_links.docx", "Brief_with_links.pdf"}))
      << "the export leaves nothing else behind";
}

std::vector<std::string> conversion_folders() {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // test for the prefix.
    if (entry.path().filename().string().rfind("parvello-doc-", 0) == 0) found.push_back(entry.path().string());
  }
  return found;
}

TEST_F(Readers, AWord97DocumentIsReadThroughLibreOffice) {
  ScratchFolder scratch;
  office::Conversion conversion;
  conversion.input = input;
  conversion.output_dir = scratch.path();
  conversion.target = "doc";
  std::string doc = office::convert_with_libreoffice(conversion);
  // Kept to show at the end that reading, linking and saving elsewhere leave the .doc itself byte
  // for byte as it was.
  std::string original = read_file(doc);
  // Taken after the test's own conversion and before the document is opened, so a difference at
  // the end comes from the opening.
  std::vector<std::string> folders_before = conversion_folders();

  auto document = open_docx(doc, true);
  EXPECT_EQ(document->name(), "Brief.doc");
  std::string all;
  // Counts from 1 because paragraph_text does, whereas the note index below counts from 0.
  for (long i = 1; i <= document->paragraph_count(); ++i) all += paragraph_text(*document, i);
  EXPECT_NE(all.find("See Ex. 11."), std::string::npos) << all;
  EXPECT_NE(document->text(office::Story::footnotes, document->note(office::Story::footnotes, 0)).find("See Ex. 12."),
            std::string::npos);
  // A document opened read-only from a .doc has no file it may write to until save_as gives it
  // one.
  EXPECT_THROW(document->save(), std::exception);

  // The package LibreOffice wrote is linked like any other.
  for (office::Story story : {office::Story::main, office::Story::footnotes}) {
    for (long i = 0; i < item_count(*document, story); ++i) {
      std::string before = document->text(story, item_span(*document, story, i));
      link_citations(*document, story, i);
      // The span is asked for again instead of being kept from before the links, so the comparison
      // does not rely on old positions.
      EXPECT_EQ(document->text(story, item_span(*document, story, i)), before);
    }
  }
  std::string converted = scratch.file("Brief_from_doc.docx");
  document->save_as(converted);
  // The document is destroyed first, so the checks below see what remains once nothing holds the
  // converted package.
  document.reset();
  EXPECT_EQ(read_file(doc), original);
  EXPECT_EQ(conversion_folders(), folders_before) << "the conversion's folder is gone";
  nlohmann::json read_back = read_with_python_docx({converted});
  ASSERT_EQ(read_back.size(), 1u);
  EXPECT_NE(read_back[0]["body"].dump().find("See Ex. 11."), std::string::npos) << read_back[0]["body"].dump();
  EXPECT_NE(read_part(converted, "word/document.xml").find("hyperlink"), std::string::npos);
}

}  // namespace
}  // namespace parvello::testing
