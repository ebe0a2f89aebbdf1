// The text model: the text of the paragraphs, footnotes and endnotes of
// real-world documents as Word shows it, and that a unit's start plus an
// offset into its text addresses that character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "tests/office/docx/docx_fixtures.h"

namespace parvello::testing {
namespace {

using office::Span;
using office::Story;

// The texts of a story's paragraphs or notes, in order.
std::vector<std::string> texts_of(const office::DocxDocument& document, Story story) {
  std::vector<std::string> texts;
  // Separators are not in the note count, so index 0 is the first real note whatever its id in the
  // XML.
  const long count = story == Story::main ? document.paragraph_count() : document.note_count(story);
  for (long i = 0; i < count; ++i) {
    texts.push_back(document.text(story, story == Story::main ? document.paragraph(i) : document.note(story, i)));
  }
  return texts;
}

class TextModel : public ::testing::Test {
 protected:
  // Writes to the same in.docx on each call, so a test that opens a second layout replaces the
  // file of the first. Opening read-only is enough because these tests only read.
  std::unique_ptr<office::DocxDocument> open(const DocxLayout& layout) {
    return open_docx(write_docx(folder.file("in.docx"), layout), true);
  }
  // The opened document is a temporary that lives until the end of the statement, and the text is
  // returned by value, so nothing refers to it afterwards. Only the first paragraph is read,
  // counted from 1.
  std::string text_of_body(const std::string& body) { return paragraph_text(*open({.body = body}), 1); }

  ScratchFolder folder;
};

// The XML is a complete paragraph element, and the expected text includes the mark that ends it.
// The description appears only when a case fails.
struct TextCase {
  const char* what;
  const char* paragraph_xml;
  const char* text;
};

// Each expected text ends in "\r", the paragraph mark. A line break and a carriage return element
// both give "\v", a page break "\f", a note reference "\x02", and a picture or an equation "\x01"
// whatever it contains, so "x+y" takes one position.
TEST_F(TextModel, ParagraphTextShowsWhatWordShows) {
  // Two expected texts are split in front of "b" because a hex escape takes in every hex digit
  // that follows: written together, "\x01b" would be a single character.
  const TextCase cases[] = {
      {"runs with different formatting",
       "<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>Ex</w:t></w:r>"
       "<w:r><w:rPr><w:i/></w:rPr><w:t>. 5</w:t></w:r></w:p>",
       "See Ex. 5\r"},
      {"tabs and breaks",
       "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:br w:type=\"page\"/><w:cr/></w:r></w:p>",
       "a\tb\vc\f\v\r"},
      {"complex field shows its result, not its code",
       "<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
       "<w:r><w:instrText> REF Exhibit5 \\h </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
       "<w:r><w:t>Ex. 5</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
       "See Ex. 5\r"},
      {"field nested in a field's code shows nothing",
       "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>IF </w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>9</w:t></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:instrText> = 9 yes</w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>yes</w:t></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
       "yes\r"},
      {"simple field shows its result",
       "<w:p><w:fldSimple w:instr=\" PAGE \"><w:r><w:t>12</w:t></w:r></w:fldSimple></w:p>", "12\r"},
      {"tracked insertion counts, deletion does not",
       "<w:p><w:r><w:t xml:space=\"preserve\">Ex. </w:t></w:r>"
       "<w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>4</w:delText></w:r></w:del>"
       "<w:ins w:id=\"2\" w:author=\"A\"><w:r><w:t>5</w:t></w:r></w:ins></w:p>",
       "Ex. 5\r"},
      {"existing hyperlink, smart tag and content control count",
       "<w:p><w:hyperlink r:id=\"rId9\"><w:r><w:t>a</w:t></w:r></w:hyperlink>"
       "<w:smartTag w:uri=\"u\" w:element=\"e\"><w:r><w:t>b</w:t></w:r></w:smartTag>"
       "<w:sdt><w:sdtPr><w:id w:val=\"3\"/></w:sdtPr><w:sdtContent><w:r><w:t>c</w:t></w:r></w:sdtContent></w:sdt>"
       "<w:customXml w:element=\"x\"><w:r><w:t>d</w:t></w:r></w:customXml></w:p>",
       "abcd\r"},
      {"note reference, symbol, picture and equation are one character each",
       "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
       "<w:r><w:sym w:font=\"Symbol\" w:char=\"F0B7\"/></w:r><w:r><w:drawing/></w:r>"
       "<m:oMath><m:r><m:t>x+y</m:t></m:r></m:oMath><w:r><w:t>b</w:t></w:r></w:p>",
       "a\x02\uF0B7\x01\x01" "b\r"},
      {"curly quotes, em dash and no-break space pass through",
       "<w:p><w:r><w:t>\u201CSee\u201D\u2014Ex.\u00A05</w:t></w:r></w:p>", "\u201CSee\u201D\u2014Ex.\u00A05\r"},
      {"comments, bookmarks and proofing marks are not characters",
       "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:commentRangeStart w:id=\"1\"/><w:proofErr w:type=\"spellStart\"/>"
       "<w:r><w:t>Ex. 5</w:t></w:r><w:proofErr w:type=\"spellEnd\"/><w:commentRangeEnd w:id=\"1\"/>"
       "<w:r><w:commentReference w:id=\"1\"/></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>",
       "Ex. 5\r"},
      {"text box content belongs to its own story",
       "<w:p><w:r><w:t>a</w:t></w:r><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing>"
       "<wps:txbx><w:txbxContent><w:p><w:r><w:t>inside</w:t></w:r></w:p></w:txbxContent></wps:txbx>"
       "</w:drawing></mc:Choice><mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent></w:r>"
       "<w:r><w:t>b</w:t></w:r></w:p>",
       "a\x01" "b\r"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(text_of_body(c.paragraph_xml), c.text) << c.what;
  }
}

TEST_F(TextModel, StartPlusOffsetAddressesTheCharacter) {
  // A reference mark, a symbol and a field stand before the citation.
  auto document = open({.body = "<w:p><w:r><w:t>\u201CA\u201D</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
                                "<w:r><w:sym w:font=\"Wingdings\" w:char=\"F0E0\"/></w:r>"
                                "<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>3</w:t></w:r></w:fldSimple>"
                                "<w:r><w:t xml:space=\"preserve\"> see Ex</w:t></w:r>"
                                "<w:r><w:rPr><w:b/></w:rPr><w:t>. 12</w:t></w:r><w:r><w:t>, here</w:t></w:r></w:p>"});
  const Span paragraph_span = document->paragraph(0);
  std::string text = document->text(Story::main, paragraph_span);
  std::size_t bytes = text.find("Ex. 12");
  ASSERT_NE(bytes, std::string::npos);
  // The search returns a byte index, but positions count characters. Three characters for the
  // quoted A, then the mark, the symbol, the field's "3" and the five characters of " see " put
  // the citation at offset 11, while the curly quotes alone take three bytes each.
  long offset = static_cast<long>(utf8_length(text.substr(0, bytes)));

  // The citation is six characters long and starts in one run and ends in the next, so the span
  // crosses a change of formatting.
  const Span anchor{paragraph_span.start + offset, paragraph_span.start + offset + 6};
  EXPECT_EQ(document->text(Story::main, anchor), "Ex. 12");
}

TEST_F(TextModel, ParagraphsFollowOneAnotherInDocumentOrderWithTableCells) {
  auto document = open({.body = paragraph("before") +
                                "<w:tbl><w:tblPr/><w:tr><w:tc><w:tcPr/>" + paragraph("cell 1") + paragraph("cell 1b") +
                                "</w:tc><w:tc>" + paragraph("cell 2") + "</w:tc></w:tr></w:tbl>"
                                "<w:sdt><w:sdtPr/><w:sdtContent>" + paragraph("in a control") +
                                "</w:sdtContent></w:sdt>" + paragraph("after") + "<w:sectPr/>"});
  // Cells are read row by row among the other paragraphs, and a content control adds its
  // paragraphs in place. Neither a cell nor a row adds a character of its own.
  EXPECT_EQ(texts_of(*document, Story::main),
            (std::vector<std::string>{"before\r", "cell 1\r", "cell 1b\r", "cell 2\r", "in a control\r", "after\r"}));
  const Span second = document->paragraph(1);
  // "before" and its mark fill positions 0 to 6, so the next paragraph starts at 7. "cell 1" with
  // its mark is seven long as well, and since the end is exclusive it is 14.
  EXPECT_EQ(second.start, 7);
  EXPECT_EQ(second.end, 14);
}

TEST_F(TextModel, FootnotesAndEndnotesAreItemsWithoutTheSeparators) {
  // Both kinds of separator carry a type attribute, and the second has id 0, so an id cannot be
  // used as an index.
  const std::string separators =
      "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
      "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>";
  const std::string endnote_separators =
      "<w:endnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:endnote>"
      "<w:endnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:endnote>";
  // The kind is used for the opening and the closing tag, so the same helper builds footnotes and
  // endnotes.
  auto note = [](const char* kind, int id, const std::string& paragraphs) {
    return std::string("<w:") + kind + " w:id=\"" + std::to_string(id) + "\">" + paragraphs + "</w:" + kind + ">";
  };
  auto note_paragraph = [](const char* ref, const std::string& text) {
    return std::string("<w:p><w:r><w:") + ref + "/></w:r><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
  };
  auto document = open(
      {.body = paragraph("Body"),
       .footnotes = separators + note("footnote", 1, note_paragraph("footnoteRef", " See Ex. 1.")) +
                    note("footnote", 2, note_paragraph("footnoteRef", " First.") + paragraph("Second, Ex. 2.")),
       .endnotes = endnote_separators + note("endnote", 1, note_paragraph("endnoteRef", " Ex. 3."))});

  // The note's own reference mark counts as one character. Paragraphs inside a note are divided by
  // "\r", but the last one has no mark at its end, unlike a paragraph of the body.
  EXPECT_EQ(texts_of(*document, Story::footnotes),
            (std::vector<std::string>{"\x02 See Ex. 1.", "\x02 First.\rSecond, Ex. 2."}));
  EXPECT_EQ(texts_of(*document, Story::endnotes), (std::vector<std::string>{"\x02 Ex. 3."}));

  // Index 1 is the second real note, the one with id 2. With the last argument false the search
  // ignores case, so "ex. 2" finds "Ex. 2" in the note's second paragraph.
  const std::optional<Span> citation =
      document->find(Story::footnotes, document->note(Story::footnotes, 1), "ex. 2", false);
  ASSERT_TRUE(citation);
  EXPECT_EQ(document->text(Story::footnotes, *citation), "Ex. 2");
}

TEST_F(TextModel, AFieldMaySpanParagraphs) {
  // A table of contents: the field begins in the first paragraph and ends in
  // the last; only its result shows.
  auto document = open({.body = "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>TOC \\o</w:instrText></w:r>"
                                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>Entry one</w:t></w:r></w:p>"
                                "<w:p><w:r><w:t>Entry two</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>" +
                                paragraph("Body Ex. 1")});
  // The state of a field must carry over from one paragraph to the next. If it were reset at the
  // paragraph's end, the end mark in the second paragraph would have no beginning.
  EXPECT_EQ(texts_of(*document, Story::main),
            (std::vector<std::string>{"Entry one\r", "Entry two\r", "Body Ex. 1\r"}));
}

TEST_F(TextModel, FindLooksOnlyInsideTheSpanAndIgnoresCaseOnRequest) {
  auto document = open({.body = paragraph("Ex. 5 and EX. 5") + paragraph("ex. 7")});
  const Span first = document->paragraph(0);

  // Both citations in the paragraph match when case is ignored, and the first one wins. The span
  // returned gives the text as the document writes it, not as it was searched for.
  const std::optional<Span> found = document->find(Story::main, first, "ex. 5", false);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->start, 0);
  EXPECT_EQ(document->text(Story::main, *found), "Ex. 5");

  // The span starts at 1, yet the result is 10: positions count from the start of the story, not
  // of the span. Matching case is what passes over "Ex. 5" in favour of "EX. 5".
  const std::optional<Span> exact = document->find(Story::main, Span{1, first.end}, "EX. 5", true);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->start, 10);

  // The text does occur, but in the next paragraph, which begins at 16. A match beyond the span
  // must not be returned, or a search in one paragraph could link text in another.
  EXPECT_FALSE(document->find(Story::main, first, "ex. 7", false)) << "stops at the span's end";
}

}  // namespace
}  // namespace parvello::testing
