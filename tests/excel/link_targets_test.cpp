// The Excel linker on exhibit files whose names readers would misread, and
// on a formula cell whose result the file does not hold.
//
// "#" would begin a fragment, "%" an escape, a first segment with ":" a
// scheme, and a control character is not XML: each link must still reach its
// file, in the workbook (openpyxl, lxml) and in LibreOffice's PDF. Names
// without them keep the form they always had. Linked cells look like links.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "excel/xlsx_linkable.h"
#include "office/pdf/pdf_links.h"
#include "tests/support/linking.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/workbook_files.h"

namespace parvello::testing {
namespace {

using nlohmann::json;

struct Named {
  const char* cell_text;
  const char* file;
  const char* formula_target;
};

const Named kNames[] = {
    {"Ex. 9", "Ex. 9 O'Brien & Sons #2.pdf", "Ex. 9 O'Brien & Sons %232.pdf"},
    {"Ex. 7", "Ex_7 %41.pdf", "Ex_7 %2541.pdf"},
    {"Ex. 17", "Ex.17.a:b.pdf", "./Ex.17.a:b.pdf"},
    {"Ex. 3", "Ex. 3 \x01.pdf", "Ex. 3 %01.pdf"},
    {"Ex. 5", "Ex. 5.pdf", "Ex. 5.pdf"},
};

// Column A: a header, one cell per name, and a formula without its result.
std::string sheet_xml() {
  std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Exhibit</t></is></c></row>";
  long row = 2;
  for (const Named& name : kNames) {
    const std::string ref = "A" + std::to_string(row);
    rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + name.cell_text +
            "</t></is></c></row>";
    ++row;
  }
  rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) +
          "\"><f>\"Ex. \"&amp;5</f></c></row>";
  return "<sheetData>" + rows + "</sheetData>";
}

TEST(LinkTargets, EveryLinkReachesItsFileInTheWorkbookAndThePdf) {
  TempFolder folder;
  for (const Named& name : kNames) folder.touch(name.file);
  write_package(folder.file("Exhibits.xlsx"), one_sheet_package(sheet_xml(), "", true));

  {
    Result<std::unique_ptr<XlsxLinkable>> document =
        XlsxLinkable::open(office::system_env(), folder.file("Exhibits.xlsx"), LinkMode::exhibit);
    ASSERT_TRUE(document.ok()) << document.status().message();
    ASSERT_TRUE((*document)->choose_column(1).ok());
    LinkOptions options;
    options.exhibit_folder = folder.str();
    OutputPaths paths;
    paths.document = folder.file("Linked.xlsx");
    paths.pdf = folder.file("Linked.pdf");
    const RunResult result = run(**document, options, paths);
    ASSERT_TRUE(result.outcome.ok()) << result.outcome.status.message();
    ASSERT_TRUE(result.outcome.pdf_output) << result.outcome.pdf_status.message();
    EXPECT_EQ(result.outcome.links(), 5);
    ASSERT_EQ(result.outcome.citations.size(), 6u);
    const CitationRecord& skipped = result.outcome.citations.back();
    EXPECT_EQ(skipped.location, "Row 7");
    EXPECT_EQ(skipped.outcome, CitationOutcome::skipped);
    EXPECT_EQ(skipped.reason, kFormulaNotCalculated) << "a formula without its result is reported, not passed over";
  }

  const json view = openpyxl_view(folder.file("Linked.xlsx"));
  const json& sheet = view["sheets"]["Sheet1"];
  long row = 2;
  for (const Named& name : kNames) {
    const std::string ref = "A" + std::to_string(row++);
    EXPECT_EQ(sheet["cells"][ref], std::string("=HYPERLINK(\"") + name.formula_target + "\",\"" + name.cell_text + "\")");
    EXPECT_EQ(sheet["fonts"][ref]["style"], "Hyperlink") << ref;
    EXPECT_EQ(sheet["fonts"][ref]["underline"], "single") << ref;
  }
  CommandResult parsed = run_command(
      {PARVELLO_SYSTEM_PYTHON, "-c",
       "import sys, zipfile\nfrom lxml import etree\nz = zipfile.ZipFile(sys.argv[1])\n"
       "[etree.fromstring(z.read(n)) for n in z.namelist() if n.endswith(('.xml', '.rels'))]\n",
       folder.file("Linked.xlsx")});
  EXPECT_EQ(parsed.exit_code, 0) << parsed.err;

  // LibreOffice writes each link as a URI: decoded, it names the file.
  std::vector<std::string> files;
  for (const std::string& uri : office::census_pdf_links(folder.file("Linked.pdf")).uris) {
    std::string path = percent_decoded(uri);
    if (path.rfind("./", 0) == 0) path = path.substr(2);
    files.push_back(path);
  }
  std::vector<std::string> expected;
  for (const Named& name : kNames) expected.emplace_back(name.file);
  std::sort(files.begin(), files.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
}

}  // namespace
}  // namespace parvello::testing
