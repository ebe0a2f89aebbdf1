// Adding hyperlinks and what goes with it: runs split with their formatting,
// the relationship and its encoded target, the Hyperlink style, refusals
// that leave the document untouched, font colour and underline, removal,
// and the hyperlink base.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "core/text.h"
#include "office/opc/hyperlink_target.h"
#include "office/opc/package.h"
#include "tests/office/docx/docx_fixtures.h"

namespace parvello::testing {
namespace {

using office::DocxDocument;
using office::HyperlinkRef;
using office::Span;
using office::Story;

// The full type, also used as a search string in the .rels text to show that no hyperlink
// relationship is left.
constexpr const char* kHyperlinkType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// One paragraph or note of a document (from 0), read afresh each time.
struct Item {
  Story story = Story::main;
  long index = 0;
};

// Turns a paragraph number counted from 1 into the index from 0, so body(1) is the first
// paragraph.
Item body(long number) { return {Story::main, number - 1}; }

// For the main story the index counts paragraphs, for the others it counts notes. Spans are asked
// for anew because an edit can move them.
Span span_of(const DocxDocument& document, Item item) {
  return item.story == Story::main ? document.paragraph(item.index) : document.note(item.story, item.index);
}

std::string item_text(const DocxDocument& document, Item item) {
  return document.text(item.story, span_of(document, item));
}

// Reads the text through the link's own span, so it shows whether the reference still points at
// the right characters after later edits.
std::string linked_text(const DocxDocument& document, const HyperlinkRef& link) {
  return document.text(link.story, document.hyperlink_span(link));
}

// Each test opens a document written to in.docx, links text in it, then saves to out.docx and
// inspects the XML. saved_part sets `output`, so it must run before relationship_of or any read of
// `output`. The nodes these two return point into `xml` and `rels` and are valid only until the
// same helper is called again.
class Hyperlinks : public ::testing::Test {
 protected:
  std::unique_ptr<DocxDocument> open(const DocxLayout& layout) {
    // The path is kept so that a test can compare the saved parts with those it started from.
    input = write_docx(folder.file("in.docx"), layout);
    return open_docx(input, false);
  }

  // The span of the first occurrence of `citation` in `item`, made the way
  // the scan makes it: the item's start plus the citation's offset.
  static Span anchor_in(const DocxDocument& document, Item item, const std::string& citation) {
    const Span span = span_of(document, item);
    std::string text = document.text(item.story, span);
    std::size_t at = text.find(citation);
    EXPECT_NE(at, std::string::npos) << citation;
    // find gives a byte offset, but spans count characters. In a text starting with a curly quote
    // and "See Ex. 101", the citation is at byte 7, because the quote takes three bytes, and at
    // character 5.
    long offset = static_cast<long>(utf8_length(text.substr(0, at)));
    return {span.start + offset, span.start + offset + static_cast<long>(utf8_length(citation))};
  }

  // The defaults give the target "Exhibits/Ex.%205.pdf#page=3" that several tests look for. The
  // display text is the citation itself, so linking must not change what the paragraph reads.
  HyperlinkRef link(DocxDocument& document, Item item, const std::string& citation,
                    const std::string& address = "Exhibits/Ex. 5.pdf",
                    const std::optional<std::string>& sub = std::string("page=3")) {
    return document.add_hyperlink(item.story, anchor_in(document, item, citation), address, sub, citation,
                                  "Link to Ex. 5.pdf page 3");
  }

  // Saves to out.docx and parses one of its parts.
  pugi::xml_node saved_part(DocxDocument& document, const std::string& part) {
    output = folder.file("out.docx");
    // Saving under another name leaves the input package as it was, for comparison.
    document.save_as(output);
    xml.reset();
    // By default pugixml drops text made only of white space. A run holding a single space would
    // then seem empty, so parse_ws_pcdata keeps it.
    EXPECT_TRUE(xml.load_string(read_part(output, part).c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
    return xml.document_element();
  }

  // The relationship of a hyperlink element, from the saved rels part.
  pugi::xml_node relationship_of(pugi::xml_node hyperlink, const std::string& rels_part) {
    // A document of its own, so that loading the relationships does not invalidate the hyperlink
    // node taken from `xml`.
    rels.reset();
    rels.load_string(read_part(output, rels_part).c_str());
    // pugixml compares names with their prefix and does not resolve namespaces, so this finds the
    // id only where the prefix is literally "r".
    return rels.document_element().find_child_by_attribute("Relationship", "Id",
                                                           hyperlink.attribute("r:id").value());
  }

  ScratchFolder folder;
  std::string input;
  std::string output;
  pugi::xml_document xml;
  pugi::xml_document rels;
};

// Joins the text of all w:t elements at any depth, in document order. Field instructions sit in
// other elements and are not counted.
std::string text_of(pugi::xml_node node) {
  std::string text;
  for (pugi::xpath_node t : node.select_nodes(".//w:t")) text += t.node().text().get();
  return text;
}

// A missing child gives a null node and a null attribute reads as "", so a run without properties
// or style yields an empty string and needs no checks on the way.
std::string style_of(pugi::xml_node run) {
  return run.child("w:rPr").child("w:rStyle").attribute("w:val").value();
}

// The citation starts in the bold run and ends in the italic one, so both runs are cut. "See Ex"
// becomes "See " and "Ex", ". 5 here" becomes ". 5" and " here", and the two middle pieces go into
// one hyperlink, each with its own formatting.
TEST_F(Hyperlinks, SplitCitationKeepsTheFormattingOfEachSide) {
  auto document = open({.body = "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">See Ex</w:t></w:r>"
                                "<w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">. 5 here</w:t></w:r></w:p>"});
  const Item range = body(1);
  const HyperlinkRef hyperlink = link(*document, range, "Ex. 5");

  EXPECT_EQ(item_text(*document, range), "See Ex. 5 here\r");
  EXPECT_EQ(linked_text(*document, hyperlink), "Ex. 5");
  // The address reads back encoded and without "page=3", which was given separately. Only the
  // stored target joins the two with "#".
  EXPECT_EQ(document->hyperlink_address(hyperlink), "Exhibits/Ex.%205.pdf");

  pugi::xml_node p = saved_part(*document, "word/document.xml").child("w:body").child("w:p");
  // Each child is noted as its name and text, so one comparison covers the order, the nesting and
  // the places of the cuts.
  std::vector<std::string> shape;
  for (pugi::xml_node child : p.children()) shape.push_back(std::string(child.name()) + ":" + text_of(child));
  EXPECT_EQ(shape, (std::vector<std::string>{"w:r:See ", "w:hyperlink:Ex. 5", "w:r: here"}));

  pugi::xml_node inside = p.child("w:hyperlink");
  pugi::xml_node bold = inside.child("w:r");
  pugi::xml_node italic = bold.next_sibling("w:r");
  EXPECT_TRUE(bold.child("w:rPr").child("w:b"));
  EXPECT_TRUE(italic.child("w:rPr").child("w:i"));
  EXPECT_EQ(style_of(bold), "Hyperlink");
  EXPECT_EQ(style_of(italic), "Hyperlink");
  EXPECT_TRUE(p.first_child().child("w:rPr").child("w:b")) << "the text before keeps its bold";
  // The style belongs to the linked pieces only. The run before the link came from the same
  // original run and must not have picked it up.
  EXPECT_EQ(style_of(p.first_child()), "");
  EXPECT_TRUE(p.last_child().child("w:rPr").child("w:i")) << "the text after keeps its italics";
  EXPECT_STREQ(inside.attribute("w:tooltip").value(), "Link to Ex. 5.pdf page 3");

  pugi::xml_node rel = relationship_of(inside, "word/_rels/document.xml.rels");
  EXPECT_STREQ(rel.attribute("Type").value(), kHyperlinkType);
  EXPECT_STREQ(rel.attribute("Target").value(), "Exhibits/Ex.%205.pdf#page=3");
  // A target outside the package has to be marked External, or it would be taken for the name of a
  // part.
  EXPECT_STREQ(rel.attribute("TargetMode").value(), "External");
}

// A wrapper holding only part of the citation is cut in two, while one holding all of it stays
// whole and takes the link inside. The first paragraph shows the one case with a tracked
// insertion, the second the other with a content control.
TEST_F(Hyperlinks, WrappersAroundTheCitationAreSplitOrKept) {
  auto document = open(
      {.body =
           // A tracked insertion that holds only part of the citation.
           "<w:p><w:ins w:id=\"7\" w:author=\"A\"><w:r><w:t xml:space=\"preserve\">See Ex</w:t></w:r></w:ins>"
           "<w:r><w:t xml:space=\"preserve\">. 5.</w:t></w:r></w:p>"
           // A content control that holds the citation and more.
           "<w:p><w:sdt><w:sdtPr><w:id w:val=\"9\"/></w:sdtPr><w:sdtContent>"
           "<w:r><w:t xml:space=\"preserve\">cf. Ex. 6 too</w:t></w:r></w:sdtContent></w:sdt></w:p>"});
  link(*document, body(1), "Ex. 5");
  link(*document, body(2), "Ex. 6");
  EXPECT_EQ(paragraph_text(*document, 1), "See Ex. 5.\r");
  EXPECT_EQ(paragraph_text(*document, 2), "cf. Ex. 6 too\r");

  pugi::xml_node body = saved_part(*document, "word/document.xml").child("w:body");
  pugi::xml_node first = body.child("w:p");
  std::vector<std::string> shape;
  for (pugi::xml_node child : first.children()) shape.push_back(std::string(child.name()) + ":" + text_of(child));
  // The insertion held "See Ex": "See " stays in the first half and "Ex" moves into the link in a
  // second w:ins. The full stop after the 5 remains a plain run.
  EXPECT_EQ(shape, (std::vector<std::string>{"w:ins:See ", "w:hyperlink:Ex. 5", "w:r:."}));
  pugi::xml_node before = first.child("w:ins");
  pugi::xml_node inside = first.child("w:hyperlink").child("w:ins");
  ASSERT_TRUE(inside);
  EXPECT_STRNE(before.attribute("w:id").value(), inside.attribute("w:id").value())
      << "each half of a tracked change has its own id";
  // The copy inside the link still names the author of the change, so the linked part remains a
  // tracked insertion.
  EXPECT_STREQ(inside.attribute("w:author").value(), "A");

  pugi::xml_node control = first.next_sibling("w:p").child("w:sdt");
  EXPECT_TRUE(control.child("w:sdtContent").child("w:hyperlink")) << "the link goes inside the control";
  EXPECT_EQ(text_of(control.child("w:sdtContent").child("w:hyperlink")), "Ex. 6");
}

// One case for the test below: `body` is the XML inside w:body, `anchor` the text to link, and
// `message` a piece of the error expected.
struct Refusal {
  const char* what;
  const char* body;
  const char* anchor;
  const char* message;
};

// Each refusal must come before any edit. That is checked in the text model and in the saved
// document and styles parts.
TEST_F(Hyperlinks, RefusedAnchorsLeaveTheDocumentAsItWas) {
  // The second anchor overlaps a link that covers only "Ex.". Fields appear in both their forms,
  // as fldChar runs and as fldSimple, and an anchor wholly within a field's result is refused too.
  // The control in the last case holds only the start of the citation, so unlike the one in the
  // test above it would have to be cut.
  const Refusal cases[] = {
      {"inside an existing hyperlink",
       "<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r><w:hyperlink r:id=\"rId9\"><w:r><w:t>Ex. 5</w:t></w:r>"
       "</w:hyperlink></w:p>",
       "Ex. 5", "nest inside an existing hyperlink"},
      {"overlapping an existing hyperlink",
       "<w:p><w:hyperlink w:anchor=\"x\"><w:r><w:t>Ex.</w:t></w:r></w:hyperlink><w:r><w:t xml:space=\"preserve\"> 5</w:t></w:r></w:p>",
       "Ex. 5", "nest inside an existing hyperlink"},
      {"inside a field's result",
       "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>REF x</w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>Ex. 5 and more</w:t></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
       "Ex. 5", "cut through a field"},
      {"ending inside a field",
       "<w:p><w:r><w:t xml:space=\"preserve\">See Ex. </w:t></w:r><w:fldSimple w:instr=\"SEQ x\"><w:r><w:t>5</w:t></w:r></w:fldSimple></w:p>",
       "Ex. 5", "cut through a field"},
      {"cutting through a content control",
       "<w:p><w:sdt><w:sdtPr/><w:sdtContent><w:r><w:t>See Ex.</w:t></w:r></w:sdtContent></w:sdt>"
       "<w:r><w:t xml:space=\"preserve\"> 5</w:t></w:r></w:p>",
       "Ex. 5", "cut through a content control"},
  };
  for (const Refusal& c : cases) {
    // A fresh document for each case, so that one refusal cannot influence the next.
    auto document = open({.body = c.body});
    const Item range = body(1);
    std::string before = item_text(*document, range);
    try {
      link(*document, range, c.anchor);
      // Reached only if the link was accepted, since a refusal jumps to the handler.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
    EXPECT_EQ(item_text(*document, range), before) << c.what;
    // Called for the saving alone; the comparisons below read the files themselves.
    saved_part(*document, "word/document.xml");
    EXPECT_EQ(read_part(output, "word/document.xml"), read_part(input, "word/document.xml")) << c.what;
    // A Hyperlink style left behind by a refused link would show up here.
    EXPECT_EQ(read_part(output, "word/styles.xml"), read_part(input, "word/styles.xml")) << c.what;
  }
}

// The hyperlink style goes into the styles part after the paragraph is
// edited, so a styles part that is not WordprocessingML must refuse the link
// before the edit.
TEST_F(Hyperlinks, StylesPartThatIsNotWordprocessingMLRefusesTheLinkUntouched) {
  input = write_docx(folder.file("in.docx"), {.body = paragraph("See Ex. 5.")});
  // write_docx always wraps styles in a proper w:styles root, so the package is written normally,
  // read back, and zipped again with that one part exchanged. The names are unchanged, so the
  // content types and relationships still fit.
  std::vector<std::pair<std::string, std::string>> parts;
  for (const std::string& name : part_names(input)) {
    parts.emplace_back(name, name == "word/styles.xml" ? "<styles xmlns=\"urn:not-word\"/>" : read_part(input, name));
  }
  // Replaces the package in place. This works because `parts` holds copies of the bytes and the
  // archive is closed again after each read.
  write_zip(input, parts);
  auto document = open_docx(input, false);
  const Item range = body(1);
  EXPECT_THROW(link(*document, range, "Ex. 5"), std::exception);
  // The exception alone would not show the order of the steps; the unchanged text and XML show
  // that the paragraph was not touched first.
  EXPECT_EQ(item_text(*document, range), "See Ex. 5.\r");
  saved_part(*document, "word/document.xml");
  EXPECT_EQ(read_part(output, "word/document.xml"), read_part(input, "word/document.xml"));
}

// Passes a span by hand, because anchor_in finds text within a single item only.
TEST_F(Hyperlinks, AnchorAcrossTwoParagraphsIsRefused) {
  auto document = open({.body = paragraph("See Ex.") + paragraph("5 here")});
  // The inner handler checks the message and throws again, so that EXPECT_THROW still sees the
  // exception.
  EXPECT_THROW(
      {
        try {
          // "See Ex." takes positions 0 to 6 and its paragraph mark position 7, so a span from 4
          // to 10 starts at "Ex." and ends in the second paragraph.
          document->add_hyperlink(Story::main, Span{4, 10}, "Ex. 5.pdf", std::nullopt, "Ex.\r5", "tip");
        } catch (const std::exception& e) {
          EXPECT_NE(std::string(e.what()).find("spans two paragraphs"), std::string::npos) << e.what();
          throw;
        }
      },
      std::exception);
}

// Calls the encoder directly, without a document. In a file path, characters with a meaning in a
// URI are encoded: "#" becomes %23, "?" becomes %3F, and "%" becomes %25 even in "100%". So "Ex.
// 5.pdf#page=12" given as an address is a file name, and only the separate sub-address makes a
// fragment.
TEST(HyperlinkTarget, AddressesAreWrittenAsUriReferences) {
  const struct {
    const char* address;
    // Without a value no "#" is added at all.
    std::optional<std::string> sub;
    const char* target;
  } cases[] = {
      {"Exhibits/Ex. 5.pdf", "page=3", "Exhibits/Ex.%205.pdf#page=3"},
      {"Ex. 5.pdf", std::nullopt, "Ex.%205.pdf"},
      {"Ex #2 at 100%.pdf", std::nullopt, "Ex%20%232%20at%20100%25.pdf"},
      {"Ex. 5.pdf#page=12", std::nullopt, "Ex.%205.pdf%23page=12"},
      {"../Other/Ex_C (1).pdf", "page=2", "../Other/Ex_C%20(1).pdf#page=2"},
      {"Pi\u00e8ces/Ex. \u00e9.pdf", std::nullopt, "Pi%C3%A8ces/Ex.%20%C3%A9.pdf"},
      {"a:b?.pdf", std::nullopt, "a%3Ab%3F.pdf"},
      // A file name that looks like a scheme stays a relative path.
      {"Ex.17.a:b.pdf", std::nullopt, "Ex.17.a%3Ab.pdf"},
      {"Ex. 5\x01\x1F.pdf", "page=2", "Ex.%205%01%1F.pdf#page=2"},
      {"mailto:clerk@court.example", std::nullopt, "mailto:clerk@court.example"},
      {"C:\\Case Files\\Ex 1.pdf", std::nullopt, "file:///C:/Case%20Files/Ex%201.pdf"},
      {"\\\\server\\share\\Ex 1.pdf", std::nullopt, "file://server/share/Ex%201.pdf"},
      {"https://example.org/a b?x=1#frag", std::nullopt, "https://example.org/a%20b?x=1#frag"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(office::hyperlink_target(c.address, c.sub), c.target) << c.address;
  }
}

// The "#" is part of the address here, as no sub-address is given. It comes back as %23 with the
// rest of the name behind it, and is not cut off as a fragment.
TEST_F(Hyperlinks, AnAddressHoldingTheFragmentReadsBackEncoded) {
  auto document = open({.body = paragraph("See Ex. 5.")});
  const Item range = body(1);
  const HyperlinkRef hyperlink = link(*document, range, "Ex. 5", "Exhibits/Ex. 5.pdf#page=3", std::nullopt);
  EXPECT_EQ(document->hyperlink_address(hyperlink), "Exhibits/Ex.%205.pdf%23page=3");
}

// The default fixture has an empty styles part; this one already holds a style, so the test also
// shows that the new style is added beside it and does not replace it.
TEST_F(Hyperlinks, MissingHyperlinkStyleIsAdded) {
  auto document = open({.body = paragraph("See Ex. 5."),
                        .styles = std::string("<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>")});
  link(*document, body(1), "Ex. 5");
  pugi::xml_node styles = saved_part(*document, "word/styles.xml");
  pugi::xml_node style = styles.find_child_by_attribute("w:style", "w:styleId", "Hyperlink");
  ASSERT_TRUE(style);
  // It has to be a character style, because the runs refer to it through w:rStyle.
  EXPECT_STREQ(style.attribute("w:type").value(), "character");
  EXPECT_STREQ(style.child("w:name").attribute("w:val").value(), "Hyperlink");
  EXPECT_STREQ(style.child("w:rPr").child("w:color").attribute("w:val").value(), "0563C1");
  EXPECT_STREQ(style.child("w:rPr").child("w:u").attribute("w:val").value(), "single");
  EXPECT_TRUE(styles.find_child_by_attribute("w:style", "w:styleId", "Normal")) << "the others stay";
}

// The style is recognised by its name, "Hyperlink", and not by its id, which can differ between
// language versions of Word. The run must then refer to the id found in the document.
TEST_F(Hyperlinks, ExistingHyperlinkStyleIsUsedUnderItsOwnId) {
  const std::string localised =
      "<w:style w:type=\"character\" w:styleId=\"Lienhypertexte\"><w:name w:val=\"Hyperlink\"/>"
      "<w:rPr><w:color w:val=\"0000FF\"/></w:rPr></w:style>";
  auto document = open({.body = paragraph("See Ex. 5."), .styles = localised});
  link(*document, body(1), "Ex. 5");
  pugi::xml_node body = saved_part(*document, "word/document.xml").child("w:body");
  EXPECT_EQ(style_of(body.child("w:p").child("w:hyperlink").child("w:r")), "Lienhypertexte");
  // Comparing the compressed bytes shows that the part was copied as it stood: no second style was
  // added and nothing was written anew.
  EXPECT_EQ(read_raw_part(output, "word/styles.xml"), read_raw_part(input, "word/styles.xml"));
}

// A new part needs three things to be found: its own XML, a relationship from the main document,
// and a content type. The three are checked in turn.
TEST_F(Hyperlinks, DocumentWithoutStylesPartGetsOne) {
  auto document = open({.body = paragraph("See Ex. 5."), .styles = std::nullopt});
  link(*document, body(1), "Ex. 5");
  pugi::xml_node styles = saved_part(*document, "word/styles.xml");
  EXPECT_TRUE(styles.find_child_by_attribute("w:style", "w:styleId", "Hyperlink"));
  std::string document_rels = read_part(output, "word/_rels/document.xml.rels");
  // The search starts in the middle of the type, so the test does not depend on the id the
  // relationship was given.
  EXPECT_NE(document_rels.find("relationships/styles\" Target=\"styles.xml\""), std::string::npos) << document_rels;
  std::string types = read_part(output, "[Content_Types].xml");
  // Without an entry of its own the part would fall under the default for .xml files, plain
  // application/xml, which does not say that it holds styles.
  EXPECT_NE(types.find("PartName=\"/word/styles.xml\""), std::string::npos) << types;
}

// The run starts with a colour, a theme colour and a size, so the new properties must replace
// some, leave others alone and be put in the right places between them.
TEST_F(Hyperlinks, FontColourAndUnderlineGoToTheLinkRuns) {
  const struct {
    long color;
    bool underline;
    const char* rgb;
    const char* u;
  } cases[] = {{16711680, true, "0000FF", "single"}, {0, false, "000000", "none"}};
  for (const auto& c : cases) {
    auto document = open({.body = "<w:p><w:r><w:rPr><w:b/><w:color w:val=\"FF0000\" w:themeColor=\"accent1\"/><w:sz w:val=\"24\"/></w:rPr>"
                                  "<w:t xml:space=\"preserve\">See Ex. 5 here</w:t></w:r></w:p>"});
    const Item range = body(1);
    const HyperlinkRef hyperlink = link(*document, range, "Ex. 5");
    // The span is asked for again before each call, so the formatting follows the link wherever it
    // now stands.
    document->set_color(hyperlink.story, document->hyperlink_span(hyperlink), c.color);
    document->set_underline(hyperlink.story, document->hyperlink_span(hyperlink), c.underline);

    pugi::xml_node p = saved_part(*document, "word/document.xml").child("w:body").child("w:p");
    pugi::xml_node rpr = p.child("w:hyperlink").child("w:r").child("w:rPr");
    std::vector<std::string> order;
    for (pugi::xml_node property : rpr.children()) order.push_back(property.name());
    // The schema lists run properties in a fixed order. The colour is replaced in its place, and
    // the underline goes after the size.
    EXPECT_EQ(order, (std::vector<std::string>{"w:rStyle", "w:b", "w:color", "w:sz", "w:u"})) << c.rgb;
    EXPECT_STREQ(rpr.child("w:color").attribute("w:val").value(), c.rgb);
    EXPECT_FALSE(rpr.child("w:color").attribute("w:themeColor")) << "a theme colour would win";
    EXPECT_STREQ(rpr.child("w:u").attribute("w:val").value(), c.u);
    EXPECT_STREQ(p.first_child().child("w:rPr").child("w:color").attribute("w:val").value(), "FF0000")
        << "text outside the link keeps its colour";
  }
}

// Removal has to undo everything the link brought with it: the element, the style on its runs and
// the relationship, with only the words left.
TEST_F(Hyperlinks, DeleteKeepsTheText) {
  auto document = open({.body = paragraph("See Ex. 5 here")});
  const Item range = body(1);
  const HyperlinkRef hyperlink = link(*document, range, "Ex. 5");
  document->remove_hyperlink(hyperlink);
  EXPECT_EQ(item_text(*document, range), "See Ex. 5 here\r");
  // The reference is dead once its link is gone, and using it throws.
  EXPECT_THROW(document->hyperlink_address(hyperlink), std::exception);

  pugi::xml_node p = saved_part(*document, "word/document.xml").child("w:body").child("w:p");
  EXPECT_FALSE(p.child("w:hyperlink"));
  EXPECT_EQ(text_of(p), "See Ex. 5 here");
  // Looks at every run, because the pieces cut for the link need not have been joined again.
  for (pugi::xml_node run : p.children("w:r")) EXPECT_EQ(style_of(run), "");
  EXPECT_EQ(read_part(output, "word/_rels/document.xml.rels").find(kHyperlinkType), std::string::npos);

  // The same citation can be linked again, as the scan's second route does.
  link(*document, range, "Ex. 5", "Exhibits/Ex. 5.pdf", std::nullopt);
  // Linking again must not double or lose text, whatever runs the removal left behind.
  EXPECT_EQ(item_text(*document, range), "See Ex. 5 here\r");
}

// The document says "EX. 5" and the display text "Ex. 5": only the case differs, so the paragraph
// stays as written. "Exhibit 6" is a different text and replaces "Ex. 6".
TEST_F(Hyperlinks, DisplayTextDifferingOnlyInCaseKeepsTheDocumentsText) {
  auto document = open({.body = paragraph("See EX. 5 and Ex. 6")});
  const Item range = body(1);
  document->add_hyperlink(Story::main, anchor_in(*document, range, "EX. 5"), "Ex. 5.pdf", std::nullopt, "Ex. 5", "tip");
  // This anchor is worked out after the first link was made, so it also relies on the text model
  // being right at that point.
  document->add_hyperlink(Story::main, anchor_in(*document, range, "Ex. 6"), "Ex. 6.pdf", std::nullopt, "Exhibit 6",
                          "tip");
  EXPECT_EQ(paragraph_text(*document, 1), "See EX. 5 and Exhibit 6\r");
}

// Relationship ids are looked up in the .rels part of the part that uses them, so a link in a
// footnote has to be stored with the footnotes. The fixture writes no such .rels part, and saving
// must create it.
TEST_F(Hyperlinks, LinksInNotesUseTheNotesRelationships) {
  auto document = open({.body = paragraph("Body"),
                        .footnotes = std::string("<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>"
                                                 "<w:r><w:t xml:space=\"preserve\"> See Ex. 5.</w:t></w:r></w:p></w:footnote>")});
  const Item note{Story::footnotes, 0};
  const HyperlinkRef hyperlink = link(*document, note, "Ex. 5");
  EXPECT_EQ(linked_text(*document, hyperlink), "Ex. 5");
  // The note's own reference mark reads as the single character 0x02 and takes up one position, so
  // it shifts the citation's offset. Unlike a body paragraph, the text of the note ends here
  // without "\r".
  EXPECT_EQ(item_text(*document, note), "\x02 See Ex. 5.");

  pugi::xml_node footnotes = saved_part(*document, "word/footnotes.xml");
  pugi::xml_node inside = footnotes.child("w:footnote").child("w:p").child("w:hyperlink");
  ASSERT_TRUE(inside);
  EXPECT_STREQ(relationship_of(inside, "word/_rels/footnotes.xml.rels").attribute("Target").value(),
               "Exhibits/Ex.%205.pdf#page=3");
  std::string types = read_part(output, "[Content_Types].xml");
  EXPECT_EQ(types, read_part(input, "[Content_Types].xml")) << "a .rels part needs no new content type";
}

// Written part by part, because write_docx always declares and uses the "w" prefix. The package
// also has no styles part and no relationships for the document, so the first link has to create
// both.
TEST_F(Hyperlinks, PrefixesChosenByTheWriterAreKept) {
  // As a script using ElementTree writes a document: "ns0" for the word
  // namespace, and no relationships namespace declared at all.
  input = folder.file("in.docx");
  write_zip(input,
            {{"[Content_Types].xml",
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/word/document.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
             {"_rels/.rels",
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"word/document.xml\"/></Relationships>"},
             {"word/document.xml",
              "<ns0:document xmlns:ns0=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><ns0:body>"
              "<ns0:p><ns0:r><ns0:rPr><ns0:i/></ns0:rPr><ns0:t xml:space=\"preserve\">See Ex. 5 here</ns0:t></ns0:r></ns0:p>"
              "</ns0:body></ns0:document>"}});
  auto document = open_docx(input, false);
  const Item range = body(1);
  EXPECT_EQ(item_text(*document, range), "See Ex. 5 here\r");
  const HyperlinkRef linked = link(*document, range, "Ex. 5");
  // Setting a colour checks that properties added later use the document's prefix as well.
  document->set_color(linked.story, document->hyperlink_span(linked), 16711680);

  output = folder.file("out.docx");
  // Saved directly, without saved_part, because the checks below are on the exact text of the XML,
  // prefixes included.
  document->save_as(output);
  std::string xml_text = read_part(output, "word/document.xml");
  EXPECT_NE(xml_text.find("<ns0:hyperlink r:id=\"rId2\" ns0:tooltip="), std::string::npos)
      << "rId1 went to the styles part it needed; " << xml_text;
  // The new r:id attribute needs its namespace, which the document did not declare, or the XML
  // would no longer parse with namespaces.
  EXPECT_NE(xml_text.find("xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""),
            std::string::npos);
  // The style goes in front of the existing italics and the colour behind them, all with the
  // writer's own prefix.
  EXPECT_NE(xml_text.find("<ns0:rStyle ns0:val=\"Hyperlink\"/><ns0:i/><ns0:color ns0:val=\"0000FF\"/>"), std::string::npos)
      << xml_text;
  EXPECT_NE(read_part(output, "word/_rels/document.xml.rels").find("Exhibits/Ex.%205.pdf#page=3"), std::string::npos);
}

// Setting the base must leave the other properties alone, and an empty base removes the element
// instead of leaving an empty one.
TEST_F(Hyperlinks, HyperlinkBaseIsWrittenToTheExtendedProperties) {
  auto document = open({.body = paragraph("Body")});
  document->set_hyperlink_base("/home/lawyer/Case");
  pugi::xml_node properties = saved_part(*document, "docProps/app.xml");
  EXPECT_STREQ(properties.child("HyperlinkBase").text().get(), "/home/lawyer/Case");
  EXPECT_STREQ(properties.child("Application").text().get(), "Fixture");

  document->set_hyperlink_base("");
  // saved_part has reset the parsed XML, so the earlier node is no longer valid and has to be
  // replaced.
  properties = saved_part(*document, "docProps/app.xml");
  EXPECT_FALSE(properties.child("HyperlinkBase"));
}

// Clearing must not create the part, while setting a real base must create and register it.
TEST_F(Hyperlinks, HyperlinkBaseCreatesTheExtendedPropertiesWhenMissing) {
  auto document = open({.body = paragraph("Body"), .app_properties = std::nullopt});
  document->set_hyperlink_base("");
  saved_part(*document, "word/document.xml");
  // Compares the names in archive order, so a part that was added, lost or moved would show.
  EXPECT_EQ(part_names(output), part_names(input)) << "clearing a base that is not there adds nothing";

  document->set_hyperlink_base("C:\\Case");
  pugi::xml_node properties = saved_part(*document, "docProps/app.xml");
  EXPECT_STREQ(properties.child("HyperlinkBase").text().get(), "C:\\Case");
  // These properties belong to the package as a whole, so the relationship goes into _rels/.rels
  // and not into the document's list.
  EXPECT_NE(read_part(output, "_rels/.rels").find("extended-properties\" Target=\"docProps/app.xml\""), std::string::npos);
  EXPECT_NE(read_part(output, "[Content_Types].xml").find("/docProps/app.xml"), std::string::npos);
}

// Links are made without reading their paragraph again: the text model is
// kept in step with each split. Linking in any order, with the formatting
// the scan gives each link, must leave a model that agrees with the XML:
// every link spans its citation, linked text refuses a second link, text
// between links takes one, and the document reads back the same.
TEST_F(Hyperlinks, LinksInAnyOrderKeepTheTextInStepWithTheXml) {
  // The first two citations share a bold run, the third is in a tracked insertion, the fourth in a
  // smart tag, and the last two share an italic run behind a field. Making the links therefore
  // cuts some runs more than once and some wrappers too.
  const std::vector<std::string> citations = {"Ex. 101", "Ex. 102", "Ex. 103", "Ex. 104", "Ex. 105", "Ex. 106"};
  // The curly quotes, the dash and the accented letters take several bytes each, so an offset
  // counted in bytes instead of characters would miss the citations behind them.
  const std::string paragraph_xml =
      "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">\u201CSee Ex. 101\u201D\u2014and Ex. 102, </w:t></w:r>"
      "<w:ins w:id=\"3\" w:author=\"A\"><w:r><w:t xml:space=\"preserve\">then Ex. 103 \u00E9t\u00E9 </w:t></w:r></w:ins>"
      "<w:smartTag w:element=\"place\"><w:r><w:t xml:space=\"preserve\">Ex. 104 in a tag, </w:t></w:r></w:smartTag>"
      "<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>7</w:t></w:r></w:fldSimple>"
      "<w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\"> and \u00AB Ex. 105 \u00BB with "
      "a long tail of words so that the text runs past sixty-four characters, Ex. 106.</w:t></w:r></w:p>";
  // From last to first, from first to last, and mixed, so that a link is made before, after and
  // between links that already exist.
  const std::vector<std::vector<int>> orders = {{5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5}, {2, 5, 0, 4, 1, 3}};
  for (const std::vector<int>& order : orders) {
    auto document = open({.body = paragraph_xml});
    const Item range = body(1);
    const std::string before = item_text(*document, range);
    // The references are kept by citation, not by the order of linking, and must stay usable while
    // further links split the text around them.
    std::vector<HyperlinkRef> links(citations.size());
    for (int i : order) {
      links[i] = link(*document, range, citations[i]);
      document->set_color(links[i].story, document->hyperlink_span(links[i]), 16711680);
      document->set_underline(links[i].story, document->hyperlink_span(links[i]), true);
    }
    EXPECT_EQ(item_text(*document, range), before);
    for (std::size_t i = 0; i < citations.size(); ++i) {
      EXPECT_EQ(linked_text(*document, links[i]), citations[i]) << citations[i];
      // A refused attempt must also leave the model alone, which the comparison of the whole text
      // below confirms.
      EXPECT_THROW(link(*document, range, citations[i]), std::exception) << "linked text takes no second link";
    }
    // These two words lie between existing links. They get no colour or underline of their own,
    // which tells them apart from the citations further down.
    link(*document, range, "then");
    link(*document, range, "tail");
    EXPECT_EQ(item_text(*document, range), before);

    pugi::xml_node p = saved_part(*document, "word/document.xml").child("w:body").child("w:p");
    std::vector<std::string> linked;
    for (pugi::xpath_node hyperlink : p.select_nodes(".//w:hyperlink")) linked.push_back(text_of(hyperlink.node()));
    std::vector<std::string> expected = citations;
    // "then" stands just before Ex. 103, which has index 2, and "tail" just before the last
    // citation. The expected order is 101, 102, then, 103, 104, 105, tail, 106.
    expected.insert(expected.begin() + 2, "then");
    expected.insert(expected.end() - 1, "tail");
    EXPECT_EQ(linked, expected);
    for (pugi::xpath_node hyperlink : p.select_nodes(".//w:hyperlink")) {
      // Only the citations were underlined directly, so the underline is checked for texts that
      // start with "Ex.", and the style for every link.
      const bool formatted = text_of(hyperlink.node()).rfind("Ex.", 0) == 0;
      // Searches at any depth, because a run inside a link can sit in a wrapper of its own, such
      // as the half of a split insertion.
      for (pugi::xpath_node run : hyperlink.node().select_nodes(".//w:r")) {
        EXPECT_EQ(style_of(run.node()), "Hyperlink");
        if (formatted) {
          EXPECT_STREQ(run.node().child("w:rPr").child("w:u").attribute("w:val").value(), "single");
        }
      }
    }
    // The reopened document builds its text from the saved XML alone, so a match with `before`
    // shows that the XML holds the same text as the model that was kept in step.
    auto reopened = open_docx(output, true);
    EXPECT_EQ(paragraph_text(*reopened, 1), before);
  }
}

}  // namespace
}  // namespace parvello::testing
