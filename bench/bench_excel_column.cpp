// The Excel column scan on a workbook of 100,000 rows whose column A holds
// exhibit numbers and citations, against a folder of 2,000 exhibit files,
// compared in the same run with the floor of opening and saving the same
// workbook unchanged.
//
// Each phase runs in its own child process, so that its peak memory
// (ru_maxrss of that child) is its own:
//   floor         Workbooks.Open + SaveAs, nothing changed
//   scan + save   the workbook chosen (working copy), the column scanned,
//                 the linked workbook saved as the save does it
//   matching      the citation engine alone on every cell text of column A,
//                 which lists the exhibit folder once per cell: the share of
//                 the scan that is recognition and matching
// The scan phases take minutes and run once; the floor runs three times.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/trace.h"
#include "excel/automation.h"
#include "excel/excel_linker.h"
#include "ui/scripted_prompts.h"

namespace fs = std::filesystem;
using parvello::bench::in_child;
using parvello::bench::Measure;

namespace {

constexpr int kRows = 100000;
constexpr int kExhibits = 2000;
constexpr int kRepetitions = 3;

const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Column A as exhibit lists hold it: bare numbers, citations, some with a
// page, some naming no file.
void exhibit_cell(int row, std::string& sheet, std::vector<std::string>& strings) {
  const int exhibit = row % kExhibits + 1;
  const std::string ref = "A" + std::to_string(row);
  switch (row % 4) {
    case 0:
      sheet += "<c r=\"" + ref + "\"><v>" + std::to_string(exhibit) + "</v></c>";
      return;
    case 1: strings.push_back("Ex. " + std::to_string(exhibit)); break;
    case 2: strings.push_back("Exhibit " + std::to_string(exhibit) + " at p. " + std::to_string(row % 40 + 1)); break;
    default: strings.push_back("Ex. " + std::to_string(exhibit + kExhibits)); break;  // no such file
  }
  sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(strings.size() - 1) + "</v></c>";
}

void write_workbook(const std::string& path) {
  std::vector<std::string> strings = {"Exhibit", "Description", "Date", "Amount"};
  std::string sheet = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"") +
                      kMain + "\" xmlns:r=\"" + kRel + "\"><dimension ref=\"A1:D" + std::to_string(kRows) +
                      "\"/><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                      "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>";
  sheet.reserve(static_cast<std::size_t>(kRows) * 160);
  for (int row = 2; row <= kRows; ++row) {
    const std::string r = std::to_string(row);
    sheet += "<row r=\"" + r + "\">";
    exhibit_cell(row, sheet, strings);
    strings.push_back("Correspondence between counsel, item " + r);
    sheet += "<c r=\"B" + r + "\" t=\"s\"><v>" + std::to_string(strings.size() - 1) + "</v></c>";
    sheet += "<c r=\"C" + r + "\" s=\"1\"><v>" + std::to_string(44000 + row % 1500) + "</v></c>";
    sheet += "<c r=\"D" + r + "\"><v>" + std::to_string(row * 17 % 100000) + ".25</v></c></row>";
  }
  sheet += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
           "footer=\"0.3\"/></worksheet>";
  std::string shared = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"") +
                       kMain + "\" count=\"" + std::to_string(strings.size()) + "\" uniqueCount=\"" +
                       std::to_string(strings.size()) + "\">";
  for (const std::string& s : strings) shared += "<si><t>" + s + "</t></si>";
  shared += "</sst>";

  const std::string rel_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "<Override PartName=\"/xl/sharedStrings.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
       "<Override PartName=\"/xl/styles.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + rel_type + "officeDocument\" Target=\"xl/workbook.xml\"/>"
       "</Relationships>"},
      {"xl/workbook.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"") +
                              kMain + "\" xmlns:r=\"" + kRel +
                              "\"><sheets><sheet name=\"Exhibits\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + rel_type + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"" + rel_type + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
       "<Relationship Id=\"rId3\" Type=\"" + rel_type + "styles\" Target=\"styles.xml\"/></Relationships>"},
      {"xl/styles.xml",
       std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"") + kMain +
           "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
           "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
           "<borders count=\"1\"><border/></borders><cellXfs count=\"2\">"
           "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
           "<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
           "</styleSheet>"},
      {"xl/worksheets/sheet1.xml", sheet},
      {"xl/sharedStrings.xml", shared},
  };
  parvello::bench::write_package(path, parts);
}

Measure best_of(const std::function<int()>& phase, int repetitions) {
  Measure best;
  for (int i = 0; i < repetitions; ++i) {
    Measure m = in_child(phase);
    if (m.status != 0) return m;
    if (i == 0 || m.seconds < best.seconds) best.seconds = m.seconds;
    best.peak_kb = std::max(best.peak_kb, m.peak_kb);
  }
  return best;
}

}  // namespace

int main() {
  parvello::set_trace_enabled(false);
  const fs::path root = fs::temp_directory_path() / ("parvello-bench-excel-" + std::to_string(getpid()));
  fs::create_directories(root / "exhibits");
  for (int i = 1; i <= kExhibits; ++i) {
    std::ofstream(root / "exhibits" / ("Ex. " + std::to_string(i) + ".pdf")) << "%PDF";
  }
  const std::string input = (root / "Exhibits.xlsx").string();
  write_workbook(input);
  std::printf("bench_excel_column: %d rows, %d exhibits, workbook %.1f MB\n", kRows, kExhibits,
              fs::file_size(input) / 1e6);

  const Measure floor = best_of([&] {
    auto excel = parvello::excel::create_application("Excel.Application");
    auto book = excel->workbooks().open(input);
    book->active_sheet()->used_range();
    book->save_as((root / "floor.xlsx").string(), 51);
    return 0;
  }, kRepetitions);

  parvello::LinkSettings settings;
  settings.exhibit_folder = (root / "exhibits").string();
  settings.page_automation = true;
  settings.exemplary_citation = "Exhibit 5 at p. 12";
  settings.exemplary_page_number = 12;

  int links = 0;
  const Measure scan = best_of([&] {
    parvello::ScriptedPrompts prompts;
    prompts.open_file_answers.push_back(input);
    parvello::ExcelAutoLinker linker(prompts);
    linker.select_excel_file();
    linker.configure(settings);
    linker.select_column(1);
    int count = linker.process_excel_column();
    bool saved = linker.save_workbook_to((root / "linked.xlsx").string()).ok();
    fs::remove(*linker.working_copy_path());
    return count == kRows / 4 * 3 - 1 && saved ? 0 : 3;
  }, 1);
  links = kRows / 4 * 3 - 1;

  const Measure matching = best_of([&] {
    parvello::ScriptedPrompts prompts;
    parvello::ExcelAutoLinker linker(prompts);
    linker.configure(settings);
    std::vector<std::string> strings;
    std::string ignored;
    int found = 0;
    for (int row = 2; row <= kRows; ++row) {
      strings.clear();
      ignored.clear();
      exhibit_cell(row, ignored, strings);
      const std::string text = strings.empty() ? std::to_string(row % kExhibits + 1) : strings.back();
      found += linker.find_matching_files(text).empty() ? 0 : 1;
      if (!strings.empty()) linker.find_page_number_in_text(text);
    }
    return found == links ? 0 : 3;
  }, 1);

  std::printf("  floor (open + save unchanged): %7.3f s  peak %6.1f MB%s\n", floor.seconds, floor.peak_kb / 1024.0,
              floor.status ? "  FAILED" : "");
  std::printf("  scan + save (%d links):      %7.3f s  peak %6.1f MB%s\n", links, scan.seconds,
              scan.peak_kb / 1024.0, scan.status ? "  FAILED" : "");
  std::printf("  matching alone:               %7.3f s  peak %6.1f MB%s\n", matching.seconds,
              matching.peak_kb / 1024.0, matching.status ? "  FAILED" : "");
  const double ratio = scan.seconds / floor.seconds;
  std::printf("  ratio %.2fx (goal <= 2x), peak %.1f MB (goal < 300 MB)\n", ratio,
              std::max(floor.peak_kb, scan.peak_kb) / 1024.0);
  if (!std::getenv("PARVELLO_BENCH_KEEP")) fs::remove_all(root);
  return floor.status == 0 && scan.status == 0 && matching.status == 0 ? 0 : 1;
}
