// The Excel linker on our own Excel, on workbooks written with openpyxl the
// way users' workbooks come, opened through the Excel adapter: openpyxl
// must load every output, see the HYPERLINK formulas and find every other
// cell unchanged; LibreOffice's PDF must hold one link annotation per
// linked cell.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <filesystem>
#include <fstream>

#include "excel/xlsx_linkable.h"
#include "office/convert/libreoffice.h"
#include "office/pdf/pdf_links.h"
#include "tests/support/linking.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/workbook_files.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace parvello::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RealWorkbookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    make_workbooks(folder.str());
    folder.mkdir("ex");
    for (const char* name : {"Ex. 5.pdf", "Ex. 6.pdf", "Ex. 7.pdf", "Ex. 8.pdf", "Ex. 12.pdf"}) {
      folder.touch("ex/" + std::string(name));
    }
  }

  // Opens the workbook with column A of its active sheet chosen.
  std::unique_ptr<XlsxLinkable> open(const std::string& name) {
    Result<std::unique_ptr<XlsxLinkable>> document =
        XlsxLinkable::open(office::system_env(), folder.file(name), LinkMode::exhibit);
    EXPECT_TRUE(document.ok()) << document.status().message();
    if (!document.ok()) return nullptr;
    EXPECT_TRUE((*document)->choose_column(1).ok());
    return std::move(document).value();
  }

  // Links against ex/, pages taught by "Ex. 5 at p. 12".
  LinkOptions options(bool hidden = false) const {
    LinkOptions link;
    link.exhibit_folder = folder.file("ex");
    link.page_links = true;
    link.page_example = "Ex. 5 at p. 12";
    link.page_number = "12";
    link.hidden_links = hidden;
    return link;
  }

  // Every cell of every sheet as before, except the linked cells, which hold
  // the HYPERLINK formula of their link.
  void expect_only_linked_cells_changed(const json& before, const json& after, const RunOutcome& outcome,
                                        const std::string& linked_sheet) {
    EXPECT_EQ(after["active"], before["active"]);
    EXPECT_EQ(after["defined_names"], before["defined_names"]);
    std::set<std::string> linked;
    for (const CitationRecord& record : outcome.citations) {
      // "Row 7" is cell A7.
      if (record.outcome == CitationOutcome::linked) linked.insert("A" + record.location.substr(4));
    }
    for (const auto& [sheet, content] : before["sheets"].items()) {
      const json& now = after["sheets"][sheet];
      EXPECT_EQ(now["merged"], content["merged"]) << sheet;
      for (const auto& [cell, value] : content["cells"].items()) {
        ASSERT_TRUE(now["cells"].contains(cell)) << sheet << "!" << cell;
        if (sheet == linked_sheet && linked.count(cell)) {
          EXPECT_THAT(now["cells"][cell].get<std::string>(), StartsWith("=HYPERLINK(\"")) << cell;
        } else {
          EXPECT_EQ(now["cells"][cell], value) << sheet << "!" << cell;
        }
      }
      EXPECT_EQ(now["cells"].size(), content["cells"].size()) << sheet;
    }
  }

  TempFolder folder;
};

TEST_F(RealWorkbookTest, OnlyTheLinkedCellsChangeAndReadersSeeTheFormulas) {
  struct Case {
    std::string name;
    std::string sheet;
    std::map<std::string, std::string> formulas;
  };
  const Case cases[] = {
      {"realworld.xlsx",
       "Exhibits",
       {{"A2", "=HYPERLINK(\"ex/Ex. 5.pdf\",\"5\")"},
        {"A4", "=HYPERLINK(\"ex/Ex. 7.pdf#page=3\",\"Exhibit 7 at p. 3\")"},
        {"A5", "=HYPERLINK(\"ex/Ex. 8.pdf\",\"Ex. 8\")"},
        {"A10", "=HYPERLINK(\"ex/Ex. 12.pdf\",\"12\")"},
        {"A12", "=HYPERLINK(\"ex/Ex. 6.pdf\",\"Ex. 6\")"}}},
      {"minimal.xlsx",
       "Data",
       {{"A2", "=HYPERLINK(\"ex/Ex. 5.pdf\",\"Ex. 5\")"}, {"A3", "=HYPERLINK(\"ex/Ex. 6.pdf\",\"6\")"},
        {"A4", "=HYPERLINK(\"ex/Ex. 7.pdf\",\"Exhibit 7\")"}}},
      {"macro.xlsm", "Refs", {{"A2", "=HYPERLINK(\"ex/Ex. 5.pdf\",\"Ex. 5\")"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = folder.file(c.name);
    const std::string original = bytes_of(input);
    const json before = openpyxl_view(input);

    std::unique_ptr<XlsxLinkable> document = open(c.name);
    ASSERT_TRUE(document);
    const Scan scanned = scan(*document, options(c.name == "minimal.xlsx"));
    const std::string output = folder.file("out-" + fs::path(c.name).stem().string() + ".xlsx");
    const Status saved = document->save_as(output, Replace::no);
    ASSERT_TRUE(saved.ok()) << saved.message();
    const std::string working_copy = document->working_copy_path();
    document.reset();

    EXPECT_EQ(bytes_of(input), original) << "the chosen workbook is never changed";
    EXPECT_FALSE(fs::exists(working_copy));
    const json after = openpyxl_view(output);
    expect_only_linked_cells_changed(before, after, scanned.outcome, c.sheet);
    for (const auto& [cell, formula] : c.formulas) EXPECT_EQ(after["sheets"][c.sheet]["cells"].value(cell, ""), formula);
    EXPECT_TRUE(after["sheets"][c.sheet]["hyperlinks"].empty()) << "the old link of A12 is gone";
    if (c.name == "minimal.xlsx") {
      EXPECT_EQ(after["sheets"][c.sheet]["fonts"]["A2"]["color"], "FF000000");
      EXPECT_EQ(after["sheets"][c.sheet]["fonts"]["A2"]["underline"], nullptr);
      EXPECT_EQ(after["sheets"][c.sheet]["fonts"]["B2"]["color"], nullptr) << "unlinked cells keep their look";
    }
  }
}

// Page sizes of a PDF as (width, height).
std::vector<std::pair<double, double>> page_sizes(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  std::vector<std::pair<double, double>> sizes;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
    sizes.emplace_back(box.urx - box.llx, box.ury - box.lly);
  }
  return sizes;
}

// One LibreOffice export, shared by every check of the PDF.
TEST_F(RealWorkbookTest, SavedWorkbookAndPdfWithOneLinkAnnotationPerLinkedCell) {
  // A target longer than Excel takes in a formula: that cell is linked by the
  // Hyperlinks.Add fallback, which must reach the PDF as well.
  const std::string long_name = "Ex. 13 " + std::string(244, 'x') + ".pdf";
  folder.touch("ex/" + long_name);
  {
    auto parts = package_parts(folder.file("minimal.xlsx"));
    std::string sheet = parts.at("xl/worksheets/sheet1.xml");
    sheet.replace(sheet.find("</x:sheetData>"), 0,
                  "<x:row r=\"5\"><x:c r=\"A5\"><x:v>13</x:v></x:c></x:row>");
    parts["xl/worksheets/sheet1.xml"] = sheet;
    write_package(folder.file("minimal.xlsx"), {parts.begin(), parts.end()});
  }
  std::unique_ptr<XlsxLinkable> document = open("minimal.xlsx");
  ASSERT_TRUE(document);
  OutputPaths paths;
  paths.document = folder.file("out/Linked.xlsx");
  paths.pdf = folder.file("out/Linked.pdf");
  const RunResult result = run(*document, options(), paths);
  ASSERT_TRUE(result.outcome.ok()) << result.outcome.status.message();
  ASSERT_TRUE(result.outcome.pdf_output) << result.outcome.pdf_status.message();
  const int count = result.outcome.links();
  ASSERT_EQ(count, 4);

  // The page was set up for the PDF alone, after the workbook was written:
  // landscape, all columns on one page's width, half-inch sides and
  // three-quarter-inch top and bottom.
  ASSERT_TRUE(document->save_as(folder.file("out/As printed.xlsx"), Replace::no).ok());
  document.reset();
  const json printed = openpyxl_view(folder.file("out/As printed.xlsx"))["sheets"]["Data"];
  EXPECT_EQ(printed["orientation"], "landscape");
  EXPECT_EQ(printed["fit_width"], 1);
  EXPECT_EQ(printed["fit_height"], 0);
  EXPECT_EQ(printed["margins"], json::array({0.5, 0.5, 0.75, 0.75}));

  const json saved = openpyxl_view(folder.file("out/Linked.xlsx"));
  EXPECT_EQ(saved["sheets"]["Data"]["orientation"], nullptr) << "the saved workbook keeps its own page setup";
  EXPECT_FALSE(saved["sheets"]["Data"]["cells"]["A5"].get<std::string>().rfind("=HYPERLINK", 0) == 0)
      << "a link no formula holds is the sheet's own hyperlink";
  // Saved in out/, the workbook links from there.
  EXPECT_EQ(saved["sheets"]["Data"]["hyperlinks"].value("A5", ""), "../ex/Ex.%2013%20" + std::string(244, 'x') + ".pdf");

  const office::LinkCensus census = office::census_pdf_links(folder.file("out/Linked.pdf"));
  EXPECT_EQ(census.link_count, count);
  std::vector<std::string> uris = census.uris;
  std::sort(uris.begin(), uris.end());
  ASSERT_EQ(uris.size(), 4u);
  EXPECT_THAT(uris[0], StartsWith("../ex/Ex.%2013%20xxx"));
  EXPECT_THAT(uris[1], StartsWith("../ex/Ex.%205.pdf"));
  EXPECT_THAT(uris[2], StartsWith("../ex/Ex.%206.pdf"));
  EXPECT_THAT(uris[3], StartsWith("../ex/Ex.%207.pdf"));
  for (const std::string& uri : uris) EXPECT_THAT(uri, Not(HasSubstr("/tmp"))) << "links stay relative";
  for (auto [width, height] : page_sizes(folder.file("out/Linked.pdf"))) EXPECT_GT(width, height) << "landscape";
}

// .xls goes through LibreOffice on the way in; the result is an Open XML
// workbook, which is refused under any name but .xlsx.
TEST_F(RealWorkbookTest, OldBinaryWorkbooksAreConvertedOnOpening) {
  office::convert_with_libreoffice({folder.file("minimal.xlsx"), folder.str(), "xls"});
  ASSERT_TRUE(fs::exists(folder.file("minimal.xls")));
  std::unique_ptr<XlsxLinkable> document = open("minimal.xls");
  ASSERT_TRUE(document);
  EXPECT_EQ(scan(*document, options()).links, 3);
  EXPECT_EQ(document->save_as(folder.file("out.xls"), Replace::no).code(), Status::Code::refused);
  EXPECT_FALSE(fs::exists(folder.file("out.xls")));
  ASSERT_TRUE(document->save_as(folder.file("out.xlsx"), Replace::no).ok());
  document.reset();
  const json after = openpyxl_view(folder.file("out.xlsx"));
  EXPECT_EQ(after["sheets"]["Data"]["cells"]["A2"], "=HYPERLINK(\"ex/Ex. 5.pdf\",\"Ex. 5\")");
  EXPECT_EQ(after["sheets"]["Data"]["cells"]["B2"], 42);
}

// Lists of a stylesheet in the schema's order, the counts agreeing with the
// lists, and every cell format pointing at a font, a fill and a border the
// stylesheet has; prints what is wrong.
constexpr const char* kCheckStylesheet = R"(
import sys, zipfile
from lxml import etree
ns = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
order = ['numFmts', 'fonts', 'fills', 'borders', 'cellStyleXfs', 'cellXfs', 'cellStyles', 'dxfs',
         'tableStyles', 'colors', 'extLst']
root = etree.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/styles.xml'))
names = [child.tag.replace(ns, '') for child in root]
if names != sorted(names, key=order.index):
    print('out of order:', names)
lists = {name: root.find(ns + name) for name in order}
for name in ['fonts', 'fills', 'borders', 'cellStyleXfs', 'cellXfs']:
    if lists[name] is None or len(lists[name]) == 0:
        print('missing or empty:', name)
    elif lists[name].get('count') is not None and int(lists[name].get('count')) != len(lists[name]):
        print('count of', name, 'is', lists[name].get('count'), 'for', len(lists[name]))
fills = [f.find(ns + 'patternFill').get('patternType') for f in lists['fills']] if lists['fills'] is not None else []
if fills[:2] != ['none', 'gray125']:
    print('fills:', fills)
for name in ['cellStyleXfs', 'cellXfs']:
    for xf in (lists[name] if lists[name] is not None else []):
        for attribute, target in [('fontId', 'fonts'), ('fillId', 'fills'), ('borderId', 'borders')]:
            if int(xf.get(attribute, '0')) >= len(lists[target] if lists[target] is not None else []):
                print(name, 'points at', attribute, xf.get(attribute), 'of', len(lists[target] or []))
)";

// A workbook whose stylesheet is empty (<styleSheet/>, as some writers make
// it) gets, with its first link, a complete stylesheet in the schema's
// order: openpyxl and LibreOffice open the output and see the links.
TEST_F(RealWorkbookTest, AWorkbookWithAnEmptyStylesheetGetsACompleteOne) {
  std::vector<std::pair<std::string, std::string>> parts = one_sheet_package(
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Exhibit</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Ex. 5</t></is></c></row>"
      "<row r=\"3\"><c r=\"A3\"><v>6</v></c></row></sheetData>",
      "", true);
  for (auto& [name, bytes] : parts) {
    if (name == "xl/styles.xml") bytes = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>";
  }
  write_package(folder.file("Bare.xlsx"), parts);
  std::unique_ptr<XlsxLinkable> document = open("Bare.xlsx");
  ASSERT_TRUE(document);
  OutputPaths paths;
  paths.document = folder.file("Bare_linked.xlsx");
  const RunResult result = run(*document, options(), paths);
  ASSERT_TRUE(result.outcome.ok()) << result.outcome.status.message();
  EXPECT_EQ(result.outcome.links(), 2);
  document.reset();

  const CommandResult checked =
      run_command({PARVELLO_SYSTEM_PYTHON, "-c", kCheckStylesheet, folder.file("Bare_linked.xlsx")});
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
  EXPECT_EQ(checked.out, "");

  const json view = openpyxl_view(folder.file("Bare_linked.xlsx"));
  EXPECT_EQ(view["sheets"]["Sheet1"]["cells"]["A2"], "=HYPERLINK(\"ex/Ex. 5.pdf\",\"Ex. 5\")");
  EXPECT_EQ(view["sheets"]["Sheet1"]["cells"]["A3"], "=HYPERLINK(\"ex/Ex. 6.pdf\",\"6\")");
  EXPECT_EQ(view["sheets"]["Sheet1"]["fonts"]["A2"]["style"], "Hyperlink");

  TempFolder converted;
  const std::string csv =
      office::convert_with_libreoffice({folder.file("Bare_linked.xlsx"), converted.str(), "csv"});
  const std::string text = bytes_of(csv);
  EXPECT_NE(text.find("Ex. 5"), std::string::npos) << text;
  EXPECT_NE(text.find("Exhibit"), std::string::npos) << text;
}

}  // namespace
}  // namespace parvello::testing
