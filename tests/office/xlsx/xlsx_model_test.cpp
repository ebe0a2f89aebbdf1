// The workbook model on small packages assembled part by part: what cells
// read as, what edits write, formats cloned and never shared, hyperlinks with
// their relationships, parts we do not touch copied byte for byte, macros
// dropped, and bad files refused before anything is written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "office/opc/package.h"
#include "office/xlsx/xlsx_formula.h"
#include "office/files/system_env.h"
#include "office/xlsx/xlsx_workbook.h"
#include "tests/support/temp_folder.h"
#include "tests/support/workbook_files.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

using nlohmann::json;
using office::CellRef;
using office::XlsxValue;
using office::system_env;
using office::XlsxWorkbook;
using ::testing::HasSubstr;
using ::testing::Not;

// Takes a sheet through a whole round: open_sheet writes in.xlsx and opens it, the test edits the
// book, and saved_sheet writes out.xlsx and returns its sheet XML. GoogleTest makes a new fixture
// for each test, so the folder is not shared between tests. The file names are fixed, so a second
// open_sheet in one test overwrites the first input.
class ModelTest : public ::testing::Test {
 protected:
  TempFolder folder;
  // The arguments are fragments: the sheet's inner elements, and the si entries of the shared
  // strings. With styles set, the package also has a styles part with formats 0 and 1 for the
  // cells' s attributes.
  std::unique_ptr<XlsxWorkbook> open_sheet(const std::string& sheet_xml, const std::string& shared = "",
                                           bool styles = false) {
    write_package(folder.file("in.xlsx"), one_sheet_package(sheet_xml, shared, styles));
    return XlsxWorkbook::open(system_env(), folder.file("in.xlsx"));
  }
  // The sheet part as saved.
  std::string saved_sheet(XlsxWorkbook& book) {
    // out.xlsx stays in the folder, so a test can look at its other parts after this call. Each
    // call saves again and replaces it.
    book.save_as(folder.file("out.xlsx"));
    return package_parts(folder.file("out.xlsx")).at("xl/worksheets/sheet1.xml");
  }
};

// The parse result is dereferenced unchecked, so ref must be a valid address.
CellRef at(const char* ref) { return *office::parse_cell_ref(ref); }

TEST_F(ModelTest, CellValuesReadAsExcelGivesThem) {
  // The cells cover one storage form each. D1 has two text runs and a phonetic run, H1 a formula
  // with no stored result, K1 spaces around its number, and L1 an index of 7 where the table has
  // two strings.
  auto book = open_sheet(
      "<sheetData><row r=\"1\">"
      "<c r=\"A1\"/>"
      "<c r=\"B1\"><v>5</v></c>"
      "<c r=\"C1\" t=\"s\"><v>0</v></c>"
      "<c r=\"D1\" t=\"inlineStr\"><is><r><t>Ex.</t></r><r><t xml:space=\"preserve\"> 9</t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh></is></c>"
      "<c r=\"E1\" t=\"b\"><v>1</v></c>"
      "<c r=\"F1\" t=\"e\"><v>#N/A</v></c>"
      "<c r=\"G1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
      "<c r=\"H1\"><f>1+1</f></c>"
      "<c r=\"I1\" t=\"d\"><v>2024-03-01</v></c>"
      "<c r=\"J1\" t=\"s\"><v>1</v></c>"
      "<c r=\"K1\" s=\"0\" t=\"n\"><v> 1.5E3 </v></c>"
      "<c r=\"L1\" t=\"s\"><v>7</v></c>"
      "</row></sheetData>",
      "<si><r><rPr><b/></rPr><t>Ex.</t></r><r><t xml:space=\"preserve\"> 8</t></r></si>"
      "<si><t>line_x000D_break _x005F_x0041_</t></si>");
  office::XlsxSheet& sheet = book->active_sheet();
  // D1 joins its runs and leaves the phonetic text out. The ISO date in I1 becomes the day serial
  // 45352. In J1 _x000D_ turns into a carriage return, while _x005F_ is an escaped underscore, so
  // what follows it stays as the literal text _x0041_ and does not become an A. Z9 has no cell and
  // reads as empty.
  const std::pair<const char*, XlsxValue> cases[] = {
      {"A1", std::monostate{}}, {"B1", 5.0},
      {"C1", std::string("Ex. 8")}, {"D1", std::string("Ex. 9")},
      {"E1", true}, {"F1", std::string("#N/A")},
      {"G1", std::string("ab")}, {"H1", std::monostate{}},
      {"I1", 45352.0}, {"J1", std::string("line\rbreak _x0041_")},
      {"K1", 1500.0}, {"Z9", std::monostate{}},
  };
  for (const auto& [ref, value] : cases) EXPECT_EQ(sheet.value(at(ref)), value) << ref;
  // The bad index is reported when the cell is read; opening the workbook and reading its other
  // cells still work.
  EXPECT_THROW(sheet.value(at("L1")), office::OfficeError) << "a shared string that does not exist";
}

TEST_F(ModelTest, UsedRangeComesFromTheCellsNotFromTheDimension) {
  // The dimension claims the whole grid, and row 900000 has a height but no cells; neither counts.
  // E3 has a style and no value but does count, so columns B to E and rows 3 to 7 remain.
  auto book = open_sheet("<dimension ref=\"A1:XFD1048576\"/><sheetData>"
                         "<row r=\"3\"><c r=\"C3\"><v>1</v></c><c r=\"E3\" s=\"1\"/></row>"
                         "<row r=\"7\"><c r=\"B7\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
                         "<row r=\"900000\" customHeight=\"1\"/></sheetData>");
  EXPECT_EQ(office::rect_text(book->active_sheet().used_range()), "B3:E7");
  auto empty = open_sheet("<sheetData/>");
  EXPECT_EQ(office::rect_text(empty->active_sheet().used_range()), "A1");
}

TEST_F(ModelTest, RowsAndCellsWithoutAddressesAreCountedOn) {
  // A missing address continues from the one before it. The first row is 1 with cells A1 and B1,
  // the next is row 2, and the cell after the stated C2 is D2.
  auto book = open_sheet("<sheetData><row><c><v>1</v></c><c><v>2</v></c></row>"
                         "<row><c r=\"C2\"><v>3</v></c><c><v>4</v></c></row></sheetData>");
  office::XlsxSheet& sheet = book->active_sheet();
  EXPECT_EQ(sheet.value(at("B1")), XlsxValue(2.0));
  EXPECT_EQ(sheet.value(at("D2")), XlsxValue(4.0));
}

TEST_F(ModelTest, HyperlinkFormulaIsStoredWithItsResultInTheHyperlinkStyle) {
  // A2 and B2 share format 1, so styling A2 must give it a new format, index 2, and leave format 1
  // to B2.
  auto book = open_sheet("<sheetData><row r=\"2\"><c r=\"A2\" s=\"1\" t=\"s\"><v>0</v></c>"
                         "<c r=\"B2\" s=\"1\"><v>1</v></c></row></sheetData>",
                         "<si><t>Ex. 5</t></si>", true);
  book->active_sheet().set_formula(at("A2"), "=HYPERLINK(\"Ex. 5.pdf\",\"say \"\"5\"\"\")");
  EXPECT_EQ(book->active_sheet().value(at("A2")), XlsxValue(std::string("say \"5\"")));
  // The equals sign is not stored. The cell was a shared string, so its type has to change to str
  // as well, or the result would be read as an index into the string table.
  EXPECT_THAT(saved_sheet(*book), HasSubstr("<c r=\"A2\" s=\"2\" t=\"str\"><f>HYPERLINK(\"Ex. 5.pdf\",\"say "
                                            "\"\"5\"\"\")</f><v>say \"5\"</v></c>"));
  // The workbook had no cell styles: it gets Normal and Hyperlink, and the
  // cell keeps its number format under the Hyperlink style's font.
  const json view = openpyxl_view(folder.file("out.xlsx"));
  const json& a2 = view["sheets"]["Sheet1"]["fonts"]["A2"];
  EXPECT_EQ(a2["style"], "Hyperlink");
  EXPECT_EQ(a2["color"], "FF0563C1");
  EXPECT_EQ(a2["underline"], "single");
  EXPECT_EQ(a2["number_format"], "mm-dd-yy");
  EXPECT_EQ(view["sheets"]["Sheet1"]["fonts"]["B2"]["style"], "Normal") << "a cell sharing the old format keeps it";
}

TEST_F(ModelTest, TheWorkbooksOwnHyperlinkStyleIsUsedOnce) {
  // Three plain cells get their links in three different ways and should end up sharing one added
  // format.
  auto parts = one_sheet_package("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                 "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
                                 "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row></sheetData>", "", true);
  // This is a reference into parts, so the edits must be done before the package is written. It
  // relies on the styles part being last in the list.
  std::string& styles = parts.back().second;
  ASSERT_NE(styles.find("<cellXfs"), std::string::npos);
  // Replacing zero characters inserts the text before the tag. The assertion above comes first
  // because replace throws when the tag is not found.
  styles.replace(styles.find("<cellXfs"), 0,
                 "<cellStyleXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
                 "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>");
  // The style is known by builtinId 8, not by its name, which differs with the language of the
  // program that saved the file.
  styles.replace(styles.find("</styleSheet>"), 0,
                 "<cellStyles count=\"2\"><cellStyle name=\"Lien hypertexte\" xfId=\"1\" builtinId=\"8\"/>"
                 "<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>");
  write_package(folder.file("in.xlsx"), parts);
  auto book = XlsxWorkbook::open(system_env(), folder.file("in.xlsx"));
  office::XlsxSheet& sheet = book->active_sheet();
  sheet.set_formula(at("A1"), "=HYPERLINK(\"Ex. 5.pdf\",\"5\")");
  // Spaces after the equals sign, lower case and a missing label must not keep the call from being
  // seen as a hyperlink.
  sheet.set_formula(at("A2"), "=  hyperlink(\"Ex. 6.pdf\")");
  sheet.add_hyperlink(at("A3"), "Ex. 7.pdf", "7", "");
  const std::string xml = saved_sheet(*book);
  // These cells had neither attribute, so t is added before s. A cell that already has both keeps
  // their places, which matters to a comparison of exact text.
  EXPECT_THAT(xml, HasSubstr("<c r=\"A1\" t=\"str\" s=\"2\">"));
  EXPECT_THAT(xml, HasSubstr("<c r=\"A2\" t=\"str\" s=\"2\">"));
  EXPECT_THAT(xml, HasSubstr("<c r=\"A3\" t=\"inlineStr\" s=\"2\">"));
  const std::string saved_styles = package_parts(folder.file("out.xlsx")).at("xl/styles.xml");
  // The new format takes font 1 from the workbook's own style and points back at it with xfId 1.
  EXPECT_THAT(saved_styles, HasSubstr("<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"1\" applyFont=\"1\"/>"));
  EXPECT_THAT(saved_styles, HasSubstr("<cellStyles count=\"2\">")) << "no second Hyperlink style";
  const json view = openpyxl_view(folder.file("out.xlsx"));
  EXPECT_EQ(view["sheets"]["Sheet1"]["fonts"]["A1"]["style"], "Lien hypertexte");
}

TEST_F(ModelTest, AFormulaWithoutAResultReadsEmptyAndSaysSo) {
  auto book = open_sheet("<sheetData><row r=\"1\">"
                         "<c r=\"A1\"><f>B1&amp;\"\"</f></c>"
                         "<c r=\"B1\" t=\"str\"><f>\"Ex. 5\"</f><v>Ex. 5</v></c>"
                         "<c r=\"C1\"><v>5</v></c></row></sheetData>");
  office::XlsxSheet& sheet = book->active_sheet();
  EXPECT_EQ(sheet.value(at("A1")), XlsxValue(std::monostate{}));
  // The value alone cannot tell A1 from a blank cell, since both read as empty; this flag marks a
  // formula whose result is not stored.
  EXPECT_TRUE(sheet.formula_not_calculated(at("A1")));
  EXPECT_FALSE(sheet.formula_not_calculated(at("B1"))) << "a formula with its cached result";
  EXPECT_FALSE(sheet.formula_not_calculated(at("C1"))) << "a plain value";
  EXPECT_FALSE(sheet.formula_not_calculated(at("Z9"))) << "no cell at all";
}

TEST_F(ModelTest, ControlCharactersInAFormulaAreEscapedAndReadBack) {
  auto book = open_sheet("<sheetData/>");
  office::XlsxSheet& sheet = book->active_sheet();
  // The space after \x01 also ends the C++ escape: without it the 5 would be read as a further hex
  // digit.
  const std::string formula = "=HYPERLINK(\"Ex. 5.pdf\",\"Ex.\x01 5\")";
  sheet.set_formula(at("A1"), formula);
  EXPECT_EQ(sheet.formula(at("A1")), formula);
  const std::string xml = saved_sheet(*book);
  // XML 1.0 cannot hold this character, not even as a numeric reference, so it is written in the
  // _xHHHH_ form.
  EXPECT_THAT(xml, HasSubstr("<f>HYPERLINK(\"Ex. 5.pdf\",\"Ex._x0001_ 5\")</f>"));
  EXPECT_THAT(xml, Not(HasSubstr("&#")));
  // The check before saving sees only the model in memory; reopening shows that the escape is also
  // undone on loading.
  auto reopened = XlsxWorkbook::open(system_env(), folder.file("out.xlsx"));
  EXPECT_EQ(reopened->active_sheet().formula(at("A1")), formula);
}

TEST_F(ModelTest, FormulasExcelRefusesAreRefused) {
  // The array formula sits in A1 but covers A1:A2, so A2 is part of it although its own cell holds
  // only a value.
  auto book = open_sheet("<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A2\">B1:B2*2</f>"
                         "<v>0</v></c></row><row r=\"2\"><c r=\"A2\"><v>0</v></c></row></sheetData>");
  office::XlsxSheet& sheet = book->active_sheet();
  // One character over the longest target accepted: the last check passes with 255.
  const std::string long_target(256, 'x');
  EXPECT_THROW(sheet.set_formula(at("C1"), "=HYPERLINK(\"" + long_target + "\",\"x\")"), office::OfficeError);
  EXPECT_THROW(sheet.set_formula(at("C1"), "=\"" + std::string(9000, 'y')), office::OfficeError);
  EXPECT_THROW(sheet.set_formula(at("A2"), "=1"), office::OfficeError) << "part of an array";
  EXPECT_THROW(sheet.set_text(at("A1"), "x"), office::OfficeError) << "part of an array";
  EXPECT_NO_THROW(sheet.set_formula(at("C1"), "=HYPERLINK(\"" + std::string(255, 'x') + "\",\"x\")"));
}

TEST_F(ModelTest, ReplacingTheFirstCellOfASharedFormulaHandsItOn) {
  // Only B1 holds the formula's text and range; B2 and B3 refer to it by si 0. If B1 were
  // overwritten with nothing else changed, they would have no formula left.
  auto book = open_sheet("<sheetData>"
                         "<row r=\"1\"><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*2+$A$1</f><v>2</v></c></row>"
                         "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
                         "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>6</v></c></row>"
                         "</sheetData>");
  book->active_sheet().set_text(at("B1"), "Ex. 5");
  const std::string sheet = saved_sheet(*book);
  // B2 takes over: the text is moved down one row, so A1 becomes A2 while $A$1 stays, and the
  // range shrinks to B2:B3. Its stored result 4 is still right and is kept.
  EXPECT_THAT(sheet, HasSubstr("<c r=\"B2\"><f t=\"shared\" si=\"0\" ref=\"B2:B3\">A2*2+$A$1</f><v>4</v></c>"));
  EXPECT_THAT(sheet, HasSubstr("<c r=\"B1\" t=\"inlineStr\"><is><t>Ex. 5</t></is></c>"));
}

TEST(FormulaShift, RelativeReferencesMoveAbsoluteOnesStay) {
  struct Case {
    const char* formula;
    long rows, columns;
    const char* shifted;
  };
  // Moved by 2 rows and 3 columns, A$1 becomes D$1 and $A1 becomes $A3. Whole columns follow only
  // the column shift and whole rows only the row shift. A reference pushed off the grid becomes
  // #REF!. Quoted text, LOG10, 1E5 and table names resemble addresses but must stay as they are.
  const Case cases[] = {
      {"A1*2", 1, 0, "A2*2"},
      {"$A$1+A$1+$A1", 2, 3, "$A$1+D$1+$A3"},
      {"SUM(A:A)+SUM(1:2)", 1, 1, "SUM(B:B)+SUM(2:3)"},
      {"'My Sheet'!A1&\"A1\"", 1, 0, "'My Sheet'!A2&\"A1\""},
      {"Sheet1!B2:C3", -1, -1, "Sheet1!A1:B2"},
      {"A1", -1, 0, "#REF!"},
      {"LOG10(A1)+1E5", 1, 0, "LOG10(A2)+1E5"},
      {"Table1[Amount]+A1", 1, 0, "Table1[Amount]+A2"},
      {"TRUE+Rate", 1, 0, "TRUE+Rate"},
  };
  for (const Case& c : cases) EXPECT_EQ(office::shift_formula(c.formula, c.rows, c.columns), c.shifted) << c.formula;
}

TEST(FormulaResult, HyperlinkWithTextConstantsOnly) {
  // A result is given only when the whole formula is one HYPERLINK call on quoted text. A cell
  // reference as the target, or anything joined on after the call, would need real calculation and
  // gives nullopt. Without a label the target is the result.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"HYPERLINK(\"a.pdf\",\"A\")", "A"},
      {" hyperlink( \"a.pdf\" , \"x \"\"y\"\"\" ) ", "x \"y\""},
      {"HYPERLINK(\"a.pdf\")", "a.pdf"},
      {"HYPERLINK(A1,\"A\")", std::nullopt},
      {"HYPERLINK(\"a\",\"b\")&\"c\"", std::nullopt},
      {"SUM(1)", std::nullopt},
  };
  for (const auto& [formula, result] : cases) EXPECT_EQ(office::hyperlink_formula_result(formula), result) << formula;
}

TEST_F(ModelTest, FontChangesCloneTheCellsFormatAndNeverEditASharedOne) {
  auto book = open_sheet("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"1\"><v>2</v></c>"
                         "<c r=\"C1\" s=\"1\"><v>3</v></c><c r=\"D1\"><v>4</v></c></row></sheetData>",
                         "", true);
  office::XlsxSheet& sheet = book->active_sheet();
  // A field left as nullopt is not changed: black sets only the colour and plain only removes the
  // underline.
  const office::FontChange black{std::string("FF000000"), std::nullopt};
  const office::FontChange plain{std::nullopt, false};
  // On A1 the first change clones format 1 as 2 and the second clones 2 as 3. The same changes on
  // B1 find those formats again, so it ends on 3 too. D1 starts from format 0 and needs a new one,
  // 4.
  for (const char* ref : {"A1", "B1"}) {
    sheet.change_font(at(ref), black);
    sheet.change_font(at(ref), plain);
  }
  sheet.change_font(at("D1"), black);
  const std::string sheet_xml = saved_sheet(*book);
  EXPECT_THAT(sheet_xml, HasSubstr("<c r=\"A1\" s=\"3\">"));
  EXPECT_THAT(sheet_xml, HasSubstr("<c r=\"B1\" s=\"3\">"));
  EXPECT_THAT(sheet_xml, HasSubstr("<c r=\"C1\" s=\"1\">")) << "a cell sharing the old format keeps it";
  EXPECT_THAT(sheet_xml, HasSubstr("<c r=\"D1\" s=\"4\">"));
  const std::string styles = package_parts(folder.file("out.xlsx")).at("xl/styles.xml");
  // Font 1 (bold, red, underlined) stays; its copies are black, then also not underlined.
  EXPECT_THAT(styles, HasSubstr("<font><b/><sz val=\"11\"/><color rgb=\"FFFF0000\"/><name val=\"Calibri\"/><u/></font>"
                                "<font><b/><sz val=\"11\"/><color rgb=\"FF000000\"/><name val=\"Calibri\"/><u/></font>"));
  // Two fonts and two formats at the start plus three new ones of each make 5; a B1 that did not
  // reuse A1's would raise both counts.
  EXPECT_THAT(styles, HasSubstr("<fonts count=\"5\">"));
  EXPECT_THAT(styles, HasSubstr("<cellXfs count=\"5\">"));
  EXPECT_THAT(styles, HasSubstr("<xf numFmtId=\"14\" fontId=\"3\" fillId=\"0\" borderId=\"0\" applyFont=\"1\"/>"));
}

TEST_F(ModelTest, AWorkbookWithoutStylesGetsAStylesPart) {
  auto book = open_sheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>");
  book->active_sheet().change_font(at("A1"), office::FontChange{std::string("FF000000"), false});
  book->save_as(folder.file("out.xlsx"));
  auto parts = package_parts(folder.file("out.xlsx"));
  // A new part needs three things in the package: the part itself, a relationship from the
  // workbook that leads to it, and an entry in the content types.
  ASSERT_EQ(parts.count("xl/styles.xml"), 1u);
  EXPECT_THAT(parts.at("xl/_rels/workbook.xml.rels"), HasSubstr("relationships/styles\" Target=\"styles.xml\""));
  EXPECT_THAT(parts.at("[Content_Types].xml"), HasSubstr("PartName=\"/xl/styles.xml\""));
  nlohmann::json view = openpyxl_view(folder.file("out.xlsx"));
  EXPECT_EQ(view["sheets"]["Sheet1"]["fonts"]["A1"]["color"], "FF000000");
  EXPECT_EQ(view["sheets"]["Sheet1"]["cells"]["A1"], 1);
}

TEST_F(ModelTest, HyperlinksLiveInTheSheetsRelationships) {
  auto book = open_sheet("<sheetData><row r=\"2\"><c r=\"A2\"><v>5</v></c></row></sheetData>"
                         "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>");
  office::XlsxSheet& sheet = book->active_sheet();
  const office::CellRect a2{at("A2"), at("A2")};
  // The second link on the same cell replaces the first, and the relationship of the first must go
  // as well, so that no unused target stays in the file.
  sheet.add_hyperlink(at("A2"), "http://old", "old", "");
  sheet.add_hyperlink(at("A2"), "Ex. 5.pdf#page=4", "5", "Link to Ex. 5.pdf page 4");
  EXPECT_EQ(sheet.hyperlink_count(a2), 1);
  // The cell held the number 5; the link's display text replaces it, so it is now a string.
  EXPECT_EQ(sheet.value(at("A2")), XlsxValue(std::string("5")));
  const std::string xml = saved_sheet(*book);
  auto parts = package_parts(folder.file("out.xlsx"));
  const std::string rels = parts.at("xl/worksheets/_rels/sheet1.xml.rels");
  // The space is percent-encoded in the target, but the # is kept, as it starts the fragment that
  // picks the page.
  EXPECT_THAT(rels, HasSubstr("Target=\"Ex.%205.pdf#page=4\" TargetMode=\"External\""));
  EXPECT_THAT(rels, Not(HasSubstr("http://old")));
  // The schema fixes the order of a worksheet's elements, so hyperlinks has to come after
  // sheetData and before pageMargins.
  EXPECT_THAT(xml, HasSubstr("</sheetData><hyperlinks><hyperlink ref=\"A2\" r:id=\""));
  EXPECT_THAT(xml, HasSubstr("tooltip=\"Link to Ex. 5.pdf page 4\" display=\"5\"/></hyperlinks><pageMargins"));
  nlohmann::json view = openpyxl_view(folder.file("out.xlsx"));
  EXPECT_EQ(view["sheets"]["Sheet1"]["hyperlinks"]["A2"], "Ex.%205.pdf#page=4");

  sheet.delete_hyperlinks(a2);
  EXPECT_EQ(sheet.hyperlink_count(a2), 0);
  const std::string cleared = saved_sheet(*book);
  // With the last link gone the hyperlinks element is removed as well and not left empty.
  EXPECT_THAT(cleared, Not(HasSubstr("hyperlink")));
  EXPECT_THAT(package_parts(folder.file("out.xlsx")).at("xl/worksheets/_rels/sheet1.xml.rels"),
              Not(HasSubstr("Ex.%205.pdf")));
}

TEST_F(ModelTest, PartsWeDoNotTouchAreCopiedByteForByte) {
  auto parts = one_sheet_package("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>");
  std::string image(4096, '\0');
  // The pattern runs through the byte values 0 to 250, zeros included, so handling the part as
  // text would show.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7919 % 251);
  parts.emplace_back("xl/media/image1.png", image);
  // Parsing this part and writing it out again could change the spacing.
  parts.emplace_back("docProps/core.xml", "<cp:coreProperties xmlns:cp=\"x\">  odd   spacing </cp:coreProperties>");
  write_package(folder.file("in.xlsx"), parts);
  auto book = XlsxWorkbook::open(system_env(), folder.file("in.xlsx"));
  // The text is stored in the cell itself as an inline string, so the edit changes the sheet's
  // part and no other.
  book->active_sheet().set_text(at("A1"), "changed");
  book->save_as(folder.file("out.xlsx"));
  auto before = package_parts(folder.file("in.xlsx"));
  auto after = package_parts(folder.file("out.xlsx"));
  for (const auto& [name, bytes] : before) {
    if (name == "xl/worksheets/sheet1.xml") continue;
    EXPECT_EQ(after.at(name), bytes) << name;
  }
  // Without this check the test would also pass if the edit had not been saved.
  EXPECT_NE(after.at("xl/worksheets/sheet1.xml"), before.at("xl/worksheets/sheet1.xml"));
}

TEST_F(ModelTest, SavingAMacroWorkbookDropsItsMacros) {
  make_workbooks(folder.str());
  auto book = XlsxWorkbook::open(system_env(), folder.file("macro.xlsm"));
  book->save_as(folder.file("out.xlsm"));
  // The book's path follows the save to the new file.
  EXPECT_EQ(book->path(), folder.file("out.xlsm"));
  auto parts = package_parts(folder.file("out.xlsm"));
  // The macro code, its signature and its relationships must go together, and the checks below
  // look for references to them in the content types and in the workbook's relationships.
  for (const char* gone : {"xl/vbaProject.bin", "xl/vbaProjectSignature.bin", "xl/_rels/vbaProject.bin.rels"}) {
    EXPECT_EQ(parts.count(gone), 0u) << gone;
  }
  const std::string& types = parts.at("[Content_Types].xml");
  EXPECT_THAT(types, Not(HasSubstr("vbaProject")));
  EXPECT_THAT(types, Not(HasSubstr("macroEnabled")));
  EXPECT_THAT(types, HasSubstr("spreadsheetml.sheet.main+xml"));
  EXPECT_THAT(parts.at("xl/_rels/workbook.xml.rels"), Not(HasSubstr("vbaProject")));
  nlohmann::json view = openpyxl_view(folder.file("out.xlsm"));
  EXPECT_EQ(view["sheets"]["Refs"]["cells"]["A2"], "Ex. 5");
}

TEST_F(ModelTest, TheActiveSheetIsTheOneTheWorkbookOpensOn) {
  make_workbooks(folder.str());
  // The temporary workbook lives until the comparison is done, so the sheet it owns is still valid
  // when its name is read.
  EXPECT_EQ(XlsxWorkbook::open(system_env(), folder.file("realworld.xlsx"))->active_sheet().name(), "Exhibits");
  EXPECT_EQ(XlsxWorkbook::open(system_env(), folder.file("minimal.xlsx"))->active_sheet().name(), "Data");
}

// Sets the declared uncompressed size of `part` in both of its ZIP headers.
void claim_size(const std::string& path, const std::string& part, std::uint32_t size) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), {});
  // In a local file header the uncompressed size is at offset 22 and the name at 30; in a central
  // directory header they are at 24 and 46. The length 4 is given explicitly for both signatures.
  for (auto [signature, offset] : {std::pair{std::string("PK\x03\x04", 4), 22}, {std::string("PK\x01\x02", 4), 24}}) {
    const std::size_t name_at = signature[2] == '\x03' ? 30 : 46;
    for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
      // The signature bytes may also turn up inside compressed data, so the name must match too.
      // Only its first part.size() characters are compared, so a longer name with the same start
      // would match as well.
      if (bytes.compare(at + name_at, part.size(), part) != 0) continue;
      // ZIP numbers are little-endian: 0xFFFFFF00 is written as 00 FF FF FF.
      for (int i = 0; i < 4; ++i) bytes[at + offset + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
  }
  // Reading through buffer iterators leaves the stream's state good at the end of the file, so it
  // can go back and write. The length has not changed, so the old bytes are fully overwritten.
  file.seekp(0);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(ModelTest, BadFilesAreRefusedWithAClearMessage) {
  const std::string good_sheet = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
  // write creates the bad file at the path it is given, and message is a piece of the expected
  // error, not the whole text.
  struct Case {
    std::string name;
    std::function<void(const std::string&)> write;
    std::string message;
  };
  const Case cases[] = {
      {"not a package", [](const std::string& p) { std::ofstream(p) << "just some text"; },
       "not a valid Office Open XML package"},
      {"encrypted", [](const std::string& p) { std::ofstream(p) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << "rest"; },
       "password-protected or in an old binary format"},
      {"malformed sheet", [](const std::string& p) { write_package(p, one_sheet_package("<sheetData><row>")); },
       "xl/worksheets/sheet1.xml is not well-formed XML"},
      {"no worksheet",
       [](const std::string& p) {
         auto parts = one_sheet_package("");
         // Index 2 is the workbook part and index 1, used in the next case, is the package's own
         // relationships; both rely on the order in which one_sheet_package lists its parts.
         parts[2].second = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></workbook>";
         write_package(p, parts);
       },
       "The workbook has no worksheet"},
      {"no workbook part",
       [](const std::string& p) {
         auto parts = one_sheet_package("");
         parts[1].second = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
         write_package(p, parts);
       },
       "it has no workbook part"},
      {"zip bomb",
       [&](const std::string& p) {
         write_package(p, one_sheet_package(good_sheet));
         // The headers now claim 4,294,967,040 bytes for a sheet of a few dozen, so the refusal
         // must come from the declared size.
         claim_size(p, "xl/worksheets/sheet1.xml", 0xFFFFFF00u);
       },
       "is larger than a document may hold"},
      {"row past the grid",
       [](const std::string& p) {
         write_package(p, one_sheet_package("<sheetData><row r=\"2000000\"><c r=\"A2000000\"><v>1</v></c></row></sheetData>"));
       },
       "has a row numbered '2000000', outside the sheet's 1048576 rows"},
      {"cell in the wrong row",
       [](const std::string& p) {
         write_package(p, one_sheet_package("<sheetData><row r=\"2\"><c r=\"A3\"><v>1</v></c></row></sheetData>"));
       },
       "has a cell 'A3' that does not belong to row 2"},
  };
  for (const Case& c : cases) {
    // A new folder for each case makes the count below meaningful: one entry at the end means that
    // opening left no other file beside the input.
    TempFolder place;
    const std::string path = place.file("bad.xlsx");
    c.write(path);
    // The bytes are kept so that the file can be shown to be unchanged after the refusal.
    const std::string before = [&] {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    try {
      XlsxWorkbook::open(system_env(), path);
      ADD_FAILURE() << c.name << ": opened";
    } catch (const office::OfficeError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.name;
    }
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before) << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(place.str()), fs::directory_iterator()), 1) << c.name;
  }
}

TEST_F(ModelTest, ASheetClaimingAMillionRowsCostsOnlyItsCells) {
  // The two cells lie in the first and last rows of the grid. The used range spans 1,048,576 rows,
  // yet there are just two cells to store, and the last one can still be read by its address.
  auto book = open_sheet("<dimension ref=\"A1:XFD1048576\"/><sheetData>"
                         "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                         "<row r=\"1048576\"><c r=\"B1048576\"><v>2</v></c></row></sheetData>");
  EXPECT_EQ(office::rect_text(book->active_sheet().used_range()), "A1:B1048576");
  EXPECT_EQ(book->active_sheet().value(at("B1048576")), XlsxValue(2.0));
}

}  // namespace
}  // namespace parvello::testing
