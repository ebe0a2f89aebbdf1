// The Excel column scan on a workbook of 100,000 rows whose column A holds
// exhibit numbers and citations, against a folder of 2,000 exhibit files,
// compared in the same run with the floor of opening and saving the same
// workbook unchanged.
//
// Each phase runs in its own child process, so that its peak memory
// (ru_maxrss of that child) is its own:
//   floor         the workbook opened and saved as another file, unchanged
//   scan + save   the workbook opened through the Excel adapter (its working
//                 copy made), the column scanned, the linked workbook written
//   matching      the run's citation styles alone on every cell text of
//                 column A, which lists the exhibit folder once per cell: the
//                 share of the scan that is recognition and matching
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
#include "core/page_counts.h"
#include "core/trace.h"
#include "excel/xlsx_linkable.h"
#include "link/scan.h"
#include "link/style_registry.h"
#include "office/files/system_env.h"
#include "office/pdf/pdf_link_list.h"
#include "office/xlsx/xlsx_workbook.h"

namespace fs = std::filesystem;
using parvello::bench::in_child;
using parvello::bench::Measure;

namespace {

// Keep this a multiple of 4. The cells cycle through four forms by row, and the expected link
// count in main divides by 4: with 100,002 rows, two more cells would name a file but the formula
// would still give 74,999.
constexpr int kRows = 100000;
constexpr int kExhibits = 2000;
// Applies to the floor alone; the scan and the matching pass 1 to best_of.
constexpr int kRepetitions = 3;

const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Column A as exhibit lists hold it: bare numbers, citations, some with a
// page, some naming no file.
void exhibit_cell(int row, std::string& sheet, std::vector<std::string>& strings) {
  // Runs from 1 to kExhibits, the numbers main creates files for, and wraps: row 1999 gives 2000,
  // row 2000 gives 1.
  const int exhibit = row % kExhibits + 1;
  const std::string ref = "A" + std::to_string(row);
  switch (row % 4) {
    // A numeric cell, with its value inline and nothing added to `strings`. The matching phase
    // relies on that to tell a bare number from a text. Row 4 holds 5.
    case 0:
      sheet += "<c r=\"" + ref + "\"><v>" + std::to_string(exhibit) + "</v></c>";
      return;
    case 1: strings.push_back("Ex. " + std::to_string(exhibit)); break;
    // Row 42 reads "Exhibit 43 at p. 3": the page cycles through 1 to 40 independently of the
    // exhibit.
    case 2: strings.push_back("Exhibit " + std::to_string(exhibit) + " at p. " + std::to_string(row % 40 + 1)); break;
    // The shift gives numbers from 2001 to 4000, past the last exhibit file, so these cells are
    // recognised as citations but must stay unlinked. Row 3 reads "Ex. 2004".
    default: strings.push_back("Ex. " + std::to_string(exhibit + kExhibits)); break;  // no such file
  }
  // The cell refers to its text by position in `strings`, so this has to follow the push directly,
  // before another text is added.
  sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(strings.size() - 1) + "</v></c>";
}

void write_workbook(const std::string& path) {
  // The header texts take positions 0 to 3, which the first row below refers to by literal number.
  // Changing their order or count means changing those cells too.
  std::vector<std::string> strings = {"Exhibit", "Description", "Date", "Amount"};
  std::string sheet = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"") +
                      kMain + "\" xmlns:r=\"" + kRel + "\"><dimension ref=\"A1:D" + std::to_string(kRows) +
                      "\"/><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                      "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>";
  // About 16 MB at once, close to the final size of the sheet, which spares most of the repeated
  // copying as the string grows.
  sheet.reserve(static_cast<std::size_t>(kRows) * 160);
  for (int row = 2; row <= kRows; ++row) {
    const std::string r = std::to_string(row);
    sheet += "<row r=\"" + r + "\">";
    // Must come before the description is pushed, since both cells use the last position. Row 2
    // takes 4 for column A and 5 for B; row 4 has a bare number in A, so only B takes a position.
    exhibit_cell(row, sheet, strings);
    strings.push_back("Correspondence between counsel, item " + r);
    sheet += "<c r=\"B" + r + "\" t=\"s\"><v>" + std::to_string(strings.size() - 1) + "</v></c>";
    // A serial day number from 44000 to 45499. Style 1 is the second entry of cellXfs in
    // styles.xml below, the one with a date format; without it the cell would show as a plain
    // number.
    sheet += "<c r=\"C" + r + "\" s=\"1\"><v>" + std::to_string(44000 + row % 1500) + "</v></c>";
    sheet += "<c r=\"D" + r + "\"><v>" + std::to_string(row * 17 % 100000) + ".25</v></c></row>";
  }
  sheet += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
           "footer=\"0.3\"/></worksheet>";
  // Each entry is referred to by exactly one cell, repeated texts included, so the number of
  // references and the number of entries are both the size of `strings`.
  std::string shared = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"") +
                       kMain + "\" count=\"" + std::to_string(strings.size()) + "\" uniqueCount=\"" +
                       std::to_string(strings.size()) + "\">";
  // The texts go in without XML escaping, so a text added to the workbook must not contain an
  // ampersand or a less-than sign.
  for (const std::string& s : strings) shared += "<si><t>" + s + "</t></si>";
  shared += "</sst>";

  // Ends in a slash, unlike kRel, so that the kind of relationship can be appended directly.
  const std::string rel_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // The parts refer to each other by name and id: the sheet's r:id in workbook.xml has to match
  // rId1 in workbook.xml.rels, and each part's path has to match its Override and its relationship
  // target.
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

using Styles = std::vector<std::unique_ptr<parvello::CitationStyle>>;

// Turns a failure into an exception, so a phase can't go on without styles. Both callers declare
// `page_counts` before the styles, so it is destroyed after them.
Styles styles_of(const parvello::LinkSettings& settings, parvello::PageCounts& page_counts) {
  auto styles = parvello::styles_in_force(
      {settings, parvello::LinkerKind::excel, parvello::office::system_env(), page_counts});
  if (!styles.ok()) throw std::runtime_error(styles.status().message());
  // The vector holds unique_ptrs and can't be copied, so the result has to be moved out.
  return std::move(styles).value();
}

// Whether the run would link the cell: one of its citations names a file.
bool names_a_file(Styles& styles, const std::string& text) {
  // The cell is presented as a scan of one unit with no names. Both vectors are locals that live
  // through the loop, as the context is built from them.
  std::vector<parvello::ScannedUnit> units = {parvello::ScannedUnit{parvello::Story::cells, 2, text, {}}};
  std::vector<std::string> names;
  parvello::ScanContext context{units, names};
  for (auto& style : styles) {
    // Filters out texts the style can't cite before the search and the resolving are paid for.
    if (!style->may_cite(text)) continue;
    for (const parvello::Citation& citation : style->find(text, context)) {
      auto resolved = style->resolve(citation);
      // An error is not counted as "no file": it throws, so a broken lookup can't pass for an
      // unlinked cell. A citation resolved without a file just moves on to the next one.
      if (!resolved.ok()) throw std::runtime_error(resolved.status().message());
      if (resolved->file) return true;
    }
  }
  return false;
}

// Takes the shortest time and the highest peak, which may come from different runs: 3.1, 2.9 and
// 3.0 s with peaks of 210, 220 and 205 MB give 2.9 s and 220 MB. The first failed run is returned
// at once, so its status reaches the report. Only the time and the peak are filled in on success.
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
  // The process id keeps two benches running at once out of each other's files.
  const fs::path root = fs::temp_directory_path() / ("parvello-bench-excel-" + std::to_string(getpid()));
  fs::create_directories(root / "exhibits");
  for (int i = 1; i <= kExhibits; ++i) {
    // Four bytes and no pages, so the figures leave out the cost of reading real PDFs. The names
    // carry the numbers exhibit_cell cites.
    std::ofstream(root / "exhibits" / ("Ex. " + std::to_string(i) + ".pdf")) << "%PDF";
  }
  const std::string input = (root / "Exhibits.xlsx").string();
  write_workbook(input);
  std::printf("bench_excel_column: %d rows, %d exhibits, workbook %.1f MB\n", kRows, kExhibits,
              fs::file_size(input) / 1e6);

  parvello::Env& env = parvello::office::system_env();
  // Writes to another file, so every repetition and the later scan open the same input.
  // Replace::yes lets the repetitions after the first overwrite floor.xlsx.
  const Measure floor = best_of([&] {
    auto book = parvello::office::XlsxWorkbook::open(env, input);
    book->active_sheet().used_range();
    book->save_as((root / "floor.xlsx").string(), parvello::Replace::yes);
    return 0;
  }, kRepetitions);

  parvello::LinkOptions options;
  options.exhibit_folder = (root / "exhibits").string();
  options.page_links = true;
  // Has the form of the cells with a page in exhibit_cell, and page_number repeats the page it
  // contains; change the three together.
  options.page_example = "Exhibit 5 at p. 12";
  options.page_number = "12";
  const parvello::Result<parvello::LinkSettings> settings = parvello::LinkSettings::check(options);
  if (!settings.ok()) {
    std::fprintf(stderr, "bench_excel_column: %s\n", settings.status().message().c_str());
    return 1;
  }

  // Three of every four rows name a file: 75,000 of 100,000. Row 1 would be one of them but holds
  // the header, hence 74,999.
  const int links = kRows / 4 * 3 - 1;
  const Measure scan = best_of([&] {
    auto document = parvello::XlsxLinkable::open(env, input, parvello::LinkMode::exhibit);
    // Status 2 means the workbook or its column could not be opened; 3, below, means the scan, its
    // link count or the save was wrong.
    if (!document.ok() || !(*document)->choose_column(1).ok()) return 2;
    // Created inside the child, as in the matching phase, so neither phase starts with page counts
    // gathered by the other.
    parvello::PageCounts page_counts;
    page_counts.set_counter(parvello::office::pdf_page_count);
    Styles styles = styles_of(*settings, page_counts);
    parvello::RunOutcome outcome;
    parvello::NoProgress quiet;
    parvello::Result<int> count = parvello::scan_document(**document, styles, *settings, quiet, outcome);
    const bool saved = (*document)->save_as((root / "linked.xlsx").string(), parvello::Replace::yes).ok();
    return count.ok() && *count == links && saved ? 0 : 3;
  }, 1);

  const Measure matching = best_of([&] {
    parvello::PageCounts page_counts;
    page_counts.set_counter(parvello::office::pdf_page_count);
    Styles styles = styles_of(*settings, page_counts);
    std::vector<std::string> strings;
    std::string ignored;
    int found = 0;
    for (int row = 2; row <= kRows; ++row) {
      // Emptied for each row, so that a text left in `strings` can only be this row's. If there is
      // none, the cell is a bare number, and its text is rebuilt with the formula of exhibit_cell:
      // row 4 gives "5".
      strings.clear();
      ignored.clear();
      exhibit_cell(row, ignored, strings);
      const std::string text = strings.empty() ? std::to_string(row % kExhibits + 1) : strings.back();
      found += names_a_file(styles, text) ? 1 : 0;
    }
    // The same total the scan has to reach, so the two phases check each other's idea of which
    // cells link.
    return found == links ? 0 : 3;
  }, 1);

  std::printf("  floor (open + save unchanged): %7.3f s  peak %6.1f MB%s\n", floor.seconds, floor.peak_kb / 1024.0,
              floor.status ? "  FAILED" : "");
  std::printf("  scan + save (%d links):      %7.3f s  peak %6.1f MB%s\n", links, scan.seconds,
              scan.peak_kb / 1024.0, scan.status ? "  FAILED" : "");
  std::printf("  matching alone:               %7.3f s  peak %6.1f MB%s\n", matching.seconds,
              matching.peak_kb / 1024.0, matching.status ? "  FAILED" : "");
  // The ratio and the peak are printed beside their goals but don't affect the exit status, which
  // depends only on the three phases succeeding. The peak leaves out the matching phase.
  const double ratio = scan.seconds / floor.seconds;
  std::printf("  ratio %.2fx (goal <= 2x), peak %.1f MB (goal < 300 MB)\n", ratio,
              std::max(floor.peak_kb, scan.peak_kb) / 1024.0);
  // Setting the variable to any value, even an empty one, keeps the workbooks and the exhibit
  // folder.
  if (!std::getenv("PARVELLO_BENCH_KEEP")) fs::remove_all(root);
  return floor.status == 0 && scan.status == 0 && matching.status == 0 ? 0 : 1;
}
