// The Excel linker on our own Excel, on workbooks written with openpyxl the
// way users' workbooks come: openpyxl must load every output, see the
// HYPERLINK formulas and find every other cell unchanged; LibreOffice's PDF
// must hold one link annotation per linked cell.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <filesystem>
#include <fstream>

#include "excel/excel_linker.h"
#include "office/convert/libreoffice.h"
#include "office/pdf/pdf_links.h"
#include "ui/scripted_prompts.h"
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

  // Chooses the workbook, links column A of its active sheet against ex/.
  int link(ExcelAutoLinker& linker, const std::string& name) {
    prompts.open_file_answers.push_back(folder.file(name));
    linker.select_excel_file();
    linker.set_target_folder(folder.file("ex"));
    linker.set_mode("exhibit");
    linker.set_page_automation(true, "Ex. 5 at p. 12", 12);
    linker.select_column(1);
    return linker.process_excel_column();
  }

  // Every cell of every sheet as before, except the linked cells, which hold
  // the HYPERLINK formula of their link.
  void expect_only_linked_cells_changed(const json& before, const json& after, const ExcelAutoLinker& linker,
                                        const std::string& linked_sheet) {
    EXPECT_EQ(after["active"], before["active"]);
    EXPECT_EQ(after["defined_names"], before["defined_names"]);
    std::set<std::string> linked;
    for (const CitationRecord& record : linker.outcome().citations) {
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
  ScriptedPrompts prompts;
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

    ExcelAutoLinker linker(prompts);
    linker.set_black_hyperlinks(c.name == "minimal.xlsx");
    link(linker, c.name);
    const std::string output = folder.file("out-" + fs::path(c.name).stem().string() + ".xlsx");
    const Status saved = linker.save_workbook_to(output);
    ASSERT_TRUE(saved.ok()) << saved.message();
    linker.cleanup();

    EXPECT_EQ(bytes_of(input), original) << "the chosen workbook is never changed";
    EXPECT_FALSE(fs::exists(*linker.working_copy_path()));
    const json after = openpyxl_view(output);
    expect_only_linked_cells_changed(before, after, linker, c.sheet);
    for (const auto& [cell, formula] : c.formulas) EXPECT_EQ(after["sheets"][c.sheet]["cells"].value(cell, ""), formula);
    EXPECT_TRUE(after["sheets"][c.sheet]["hyperlinks"].empty()) << "the old link of A12 is gone";
    if (c.name == "minimal.xlsx") {
      EXPECT_EQ(after["sheets"][c.sheet]["fonts"]["A2"]["color"], "FF000000");
      EXPECT_EQ(after["sheets"][c.sheet]["fonts"]["A2"]["underline"], nullptr);
      EXPECT_EQ(after["sheets"][c.sheet]["fonts"]["B2"]["color"], nullptr) << "unlinked cells keep their look";
    }
  }
}

TEST_F(RealWorkbookTest, AfterCleanUpTheOldSheetNoLongerWorks) {
  ExcelAutoLinker linker(prompts);
  link(linker, "minimal.xlsx");
  linker.cleanup();
  EXPECT_TRUE(linker.get_available_columns().empty());
  EXPECT_EQ(linker.process_excel_column(), 0);
  EXPECT_EQ(linker.save_excel_with_links(), std::make_pair(false, false));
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
  ExcelAutoLinker linker(prompts);
  const int count = link(linker, "minimal.xlsx");
  ASSERT_EQ(count, 4);
  EXPECT_EQ(linker.outcome().citations.back().method, "Hyperlinks.Add");

  fs::create_directories(folder.file("out"));
  prompts.save_file_answers.push_back(folder.file("out/Linked.xlsx"));
  prompts.save_file_answers.push_back(folder.file("out/Linked.pdf"));
  EXPECT_EQ(linker.save_excel_with_links(), std::make_pair(true, true));
  linker.cleanup();

  const json saved = openpyxl_view(folder.file("out/Linked.xlsx"));
  EXPECT_EQ(saved["sheets"]["Data"]["orientation"], nullptr) << "the saved workbook keeps its own page setup";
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
  ExcelAutoLinker linker(prompts);
  EXPECT_EQ(link(linker, "minimal.xls"), 3);
  EXPECT_EQ(linker.save_workbook_to(folder.file("out.xls")).code(), Status::Code::refused);
  EXPECT_FALSE(fs::exists(folder.file("out.xls")));
  ASSERT_TRUE(linker.save_workbook_to(folder.file("out.xlsx")).ok());
  linker.cleanup();
  const json after = openpyxl_view(folder.file("out.xlsx"));
  EXPECT_EQ(after["sheets"]["Data"]["cells"]["A2"], "=HYPERLINK(\"ex/Ex. 5.pdf\",\"Ex. 5\")");
  EXPECT_EQ(after["sheets"]["Data"]["cells"]["B2"], 42);
}

}  // namespace
}  // namespace parvello::testing
