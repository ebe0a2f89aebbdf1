// Workbooks as other programs write them and links to files with awkward
// names: a Strict Open XML workbook is read, linked and stays Strict; a file
// name with "#", "%", ":" or control characters becomes a link that readers
// take for that file. Outputs are read again by Parvello, by lxml part by
// part, and by LibreOffice.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "office/opc/hyperlink_target.h"
#include "office/opc/xml_part.h"
#include "office/pdf/pdf_links.h"
#include "office/files/system_env.h"
#include "office/xlsx/xlsx_workbook.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/workbook_files.h"

namespace parvello::testing {
namespace {

using office::XlsxValue;
using office::system_env;
using office::XlsxWorkbook;
using ::testing::HasSubstr;
using ::testing::Not;

// The parsed reference is dereferenced without a check, so pass only literals that are valid cell
// references, such as "A2".
office::CellRef at(const char* ref) { return *office::parse_cell_ref(ref); }

// Every XML part of a package parsed by lxml, which refuses what XML 1.0
// forbids (such as "&#1;"); the empty text when all parse, else the errors.
std::string lxml_errors(const std::string& package) {
  // Errors are caught part by part, so one bad part does not hide the ones after it. Parts are
  // picked by the endings .xml and .rels, which takes in "[Content_Types].xml"; images and other
  // binary parts are passed over.
  const char* script =
      "import sys, zipfile\n"
      "from lxml import etree\n"
      "with zipfile.ZipFile(sys.argv[1]) as z:\n"
      "    for name in z.namelist():\n"
      "        if name.endswith('.xml') or name.endswith('.rels'):\n"
      "            try:\n"
      "                etree.fromstring(z.read(name))\n"
      "            except etree.XMLSyntaxError as e:\n"
      "                print(name, e)\n";
  // A script that could not run, for want of lxml or on a broken zip, returns a non-empty text
  // too, so a caller comparing with "" fails instead of passing unchecked.
  CommandResult result = run_command({PARVELLO_SYSTEM_PYTHON, "-c", script, package});
  return result.exit_code == 0 ? result.out : "python failed: " + result.err;
}

// Only characters that would change what the link means are escaped: "#" would begin a fragment,
// "%" an escape, and a colon in the first segment a scheme. Spaces stay as they are. "Ex_7
// %41.pdf" becomes "Ex_7 %2541.pdf", which decodes once to the real name; left alone, it would be
// read as "Ex_7 A.pdf".
TEST(LinkText, FileNamesReadersWouldMisreadAreEscaped) {
  const struct {
    const char* path;
    const char* link;
  } cases[] = {
      {"ex/Ex. 5.pdf", "ex/Ex. 5.pdf"},
      {"Ex. 9 O'Brien & Sons #2.pdf", "Ex. 9 O'Brien & Sons %232.pdf"},
      {"Ex_7 %41.pdf", "Ex_7 %2541.pdf"},
      {"Ex.17.a:b.pdf", "./Ex.17.a:b.pdf"},
      {"Ex. 3 \x01\x1F.pdf", "Ex. 3 %01%1F.pdf"},
      {"../Other/Ex. 4.pdf", "../Other/Ex. 4.pdf"},
      {"file:///D:/Case files/Ex #1.pdf", "file:///D:/Case files/Ex %231.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(office::link_text_of_path(c.path), c.link) << c.path;
}

// The input here is already link text, as the test above expects it, so a valid escape must not be
// escaped again: "%232" stays "%232". In "100% sure.pdf" no two hex digits follow the "%", so it
// is taken literally and becomes "%25". The "#" before a page stays a fragment mark, and the colon
// of "https:" is kept while one inside a relative file name becomes "%3A".
TEST(LinkText, LinksBecomeRelationshipTargetsWithTheirEscapesKept) {
  const struct {
    const char* link;
    const char* target;
  } cases[] = {
      {"Ex. 5.pdf#page=4", "Ex.%205.pdf#page=4"},
      {"Ex. 9 O'Brien & Sons %232.pdf#page=3", "Ex.%209%20O'Brien%20&%20Sons%20%232.pdf#page=3"},
      {"Ex_7 %2541.pdf", "Ex_7%20%2541.pdf"},
      {"100% sure.pdf", "100%25%20sure.pdf"},
      {"./Ex.17.a:b.pdf", "./Ex.17.a%3Ab.pdf"},
      {"Ex. 3 %01.pdf", "Ex.%203%20%01.pdf"},
      {"https://example.org/a b#x", "https://example.org/a%20b#x"},
  };
  for (const auto& c : cases) EXPECT_EQ(office::hyperlink_target_of_link(c.link), c.target) << c.link;
}

// Strict workbooks use these namespaces where Transitional ones use addresses under
// schemas.openxmlformats.org; the two must not be mixed in one workbook.
const char* const kStrictSheet = "http://purl.oclc.org/ooxml/spreadsheetml/main";
const char* const kStrictRels = "http://purl.oclc.org/ooxml/officeDocument/relationships";

// The smallest package that opens: one sheet, its text inline so that no shared strings part is
// needed, and no styles part. A styles part found after saving was therefore written by the save.
std::vector<std::pair<std::string, std::string>> strict_workbook() {
  // The packaging namespace is the same in Strict and Transitional files; only the relationship
  // types below take the Strict address.
  const std::string rels = "http://schemas.openxmlformats.org/package/2006/relationships";
  return {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
      {"_rels/.rels", "<Relationships xmlns=\"" + rels + "\"><Relationship Id=\"rId1\" Type=\"" + kStrictRels +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", std::string("<workbook xmlns=\"") + kStrictSheet + "\" xmlns:r=\"" + kStrictRels +
                              "\" conformance=\"strict\"><sheets><sheet name=\"Exhibits\" sheetId=\"1\" r:id=\"rId1\"/>"
                              "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"" + rels + "\"><Relationship Id=\"rId1\" Type=\"" +
                                         kStrictRels + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       std::string("<worksheet xmlns=\"") + kStrictSheet + "\"><sheetData>"
       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Exhibit</t></is></c></row>"
       "<row r=\"2\"><c r=\"A2\"><v>5</v></c></row>"
       "<row r=\"3\"><c r=\"A3\"><v>6</v></c></row></sheetData></worksheet>"},
  };
}

TEST(StrictWorkbook, IsReadLinkedAndStaysStrict) {
  TempFolder folder;
  write_package(folder.file("strict.xlsx"), strict_workbook());
  auto book = XlsxWorkbook::open(system_env(), folder.file("strict.xlsx"));
  office::XlsxSheet& sheet = book->active_sheet();
  EXPECT_EQ(sheet.name(), "Exhibits");
  EXPECT_EQ(sheet.value(at("A2")), XlsxValue(5.0));
  // The two ways of linking are kept apart: this link lives in the cell's formula, while the next
  // one needs a hyperlink relationship in the sheet's .rels part.
  sheet.set_formula(at("A2"), "=HYPERLINK(\"Ex. 5.pdf\",\"5\")");
  sheet.add_hyperlink(at("A3"), "Ex. 6.pdf#page=2", "6", "Link to Ex. 6.pdf page 2");
  const std::string output = folder.file("out.xlsx");
  book->save_as(output);

  const auto parts = package_parts(output);
  for (const char* name : {"xl/worksheets/sheet1.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                           "xl/worksheets/_rels/sheet1.xml.rels"}) {
    // Asserted before the lookups below, because at() throws on a missing part.
    ASSERT_EQ(parts.count(name), 1u) << name;
    // The text searched for stops at "officeDocument" so that the packaging namespace on the same
    // host, which Strict files also use, does not trip the check.
    EXPECT_THAT(parts.at(name), Not(HasSubstr("schemas.openxmlformats.org/officeDocument"))) << name;
    EXPECT_THAT(parts.at(name), Not(HasSubstr("schemas.openxmlformats.org/spreadsheetml"))) << name;
  }
  EXPECT_THAT(parts.at("xl/styles.xml"), HasSubstr(std::string("<styleSheet xmlns=\"") + kStrictSheet + "\""));
  EXPECT_THAT(parts.at("xl/_rels/workbook.xml.rels"), HasSubstr(std::string(kStrictRels) + "/styles\""));
  // The relationship type is Strict, and the target has its space escaped while "#page=2" remains
  // a fragment.
  EXPECT_THAT(parts.at("xl/worksheets/_rels/sheet1.xml.rels"),
              HasSubstr(std::string(kStrictRels) + "/hyperlink\" Target=\"Ex.%206.pdf#page=2\""));
  // The source sheet declares no "r" prefix, so the save has to add it, bound to the Strict
  // address.
  EXPECT_THAT(parts.at("xl/worksheets/sheet1.xml"), HasSubstr(std::string("xmlns:r=\"") + kStrictRels + "\""));
  EXPECT_EQ(lxml_errors(output), "");

  auto reopened = XlsxWorkbook::open(system_env(), output);
  // A2 held the number 5 before; now it reads as text, since the second argument of HYPERLINK is
  // the string "5".
  EXPECT_EQ(reopened->active_sheet().value(at("A2")), XlsxValue(std::string("5")));
  EXPECT_EQ(reopened->active_sheet().hyperlink_count({at("A3"), at("A3")}), 1);

  const std::string pdf = folder.file("out.pdf");
  book->export_pdf(pdf);
  std::vector<std::string> uris = office::census_pdf_links(pdf).uris;
  // Sorted so that the checks do not depend on the order in which the PDF lists its links; the two
  // differ first at "5" and "6".
  std::sort(uris.begin(), uris.end());
  ASSERT_EQ(uris.size(), 2u);
  // Matched as a substring, so a folder put before the file name does not matter.
  EXPECT_THAT(uris[0], HasSubstr("Ex.%205.pdf"));
  EXPECT_THAT(uris[1], HasSubstr("Ex.%206.pdf#page=2"));
}

// A sheet built to exhaust the stack or memory is refused with a message
// naming it, and the file stays as it was.
TEST(HostileWorkbooks, DeepNestingAndMillionsOfElementsAreRefused) {
  auto repeated = [](const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
  };
  // Both sheets are well-formed, so the refusal must come from a limit and not from a syntax
  // error. The first goes 40,000 deep against a limit of 1,000. In the second the rows alone
  // number kMaxMarkupTags, and the tags around them take the part past it.
  const struct {
    const char* what;
    std::string sheet_xml;
    const char* message;
  } cases[] = {
      {"40,000 nested elements",
       "<sheetData/><extLst>" + repeated("<ext>", 40000) + repeated("</ext>", 40000) + "</extLst>",
       "xl/worksheets/sheet1.xml nests its elements more than 1,000 deep"},
      {"more tags than a part may hold", "<sheetData>" + repeated("<row/>", office::XmlPart::kMaxMarkupTags) + "</sheetData>",
       "xl/worksheets/sheet1.xml is larger than a document may hold"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const std::string path = folder.file("in.xlsx");
    write_package(path, one_sheet_package(c.sheet_xml));
    const std::string before = read_file(path);
    // Opening and fetching the sheet share one try block, so the refusal may come from either
    // step, whether the sheet is parsed at once or on first use.
    try {
      auto book = XlsxWorkbook::open(system_env(), path);
      book->active_sheet();
      ADD_FAILURE() << c.what << ": opened";
    } catch (const std::exception& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
    }
    EXPECT_EQ(read_file(path), before) << c.what;
  }
}

}  // namespace
}  // namespace parvello::testing
