// The common set-up of the Excel linker tests: a temporary folder for the
// workbook and the exhibits, a one-sheet workbook whose column B the test
// fills cell by cell (the heading "Exhibit" in B1), opened through the
// Excel adapter with column B chosen, and the workbook read back once it is
// written.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "excel/xlsx_linkable.h"
#include "tests/support/linking.h"
#include "tests/support/temp_folder.h"
#include "tests/support/workbook_files.h"

namespace parvello::testing {

// A cell of column B as the sheet XML holds it.
inline std::string escaped_xml(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

inline std::string text_cell(long row, const std::string& text) {
  return "<c r=\"B" + std::to_string(row) + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + escaped_xml(text) +
         "</t></is></c>";
}

inline std::string number_cell(long row, const std::string& number) {
  return "<c r=\"B" + std::to_string(row) + "\"><v>" + number + "</v></c>";
}

inline std::string bool_cell(long row, bool value) {
  return "<c r=\"B" + std::to_string(row) + "\" t=\"b\"><v>" + (value ? "1" : "0") + "</v></c>";
}

// A formula whose result the file does not hold.
inline std::string uncalculated_cell(long row, const std::string& formula) {
  return "<c r=\"B" + std::to_string(row) + "\"><f>" + escaped_xml(formula) + "</f></c>";
}

// The sheet XML of column B: "Exhibit" in B1, then the cells by row.
inline std::string column_sheet(const std::map<long, std::string>& cells) {
  std::string rows = "<row r=\"1\">" + text_cell(1, "Exhibit") + "</row>";
  for (const auto& [row, cell] : cells) rows += "<row r=\"" + std::to_string(row) + "\">" + cell + "</row>";
  return "<sheetData>" + rows + "</sheetData>";
}

class ExcelTest : public ::testing::Test {
 protected:
  TempFolder folder;
  TempFolder out;

  // Writes the workbook into the folder and opens it with column B chosen;
  // fails the test when the adapter refuses it.
  std::unique_ptr<XlsxLinkable> open_column(const std::map<long, std::string>& cells,
                                            const std::string& name = "Book.xlsx",
                                            LinkMode mode = LinkMode::exhibit) {
    write_package(folder.file(name), one_sheet_package(column_sheet(cells), "", true));
    return open_workbook(folder.file(name), mode);
  }

  static std::unique_ptr<XlsxLinkable> open_workbook(const std::string& path, LinkMode mode = LinkMode::exhibit,
                                                     long column = 2) {
    Result<std::unique_ptr<XlsxLinkable>> opened = XlsxLinkable::open(office::system_env(), path, mode);
    EXPECT_TRUE(opened.ok()) << opened.status().message();
    if (!opened.ok()) return nullptr;
    EXPECT_TRUE((*opened)->choose_column(column).ok());
    return std::move(opened).value();
  }

  // The exhibit folder is the workbook's own, unless told otherwise.
  LinkOptions options(LinkMode mode = LinkMode::exhibit) const {
    LinkOptions link;
    link.mode = mode;
    if (mode == LinkMode::bates) link.bates_prefix = "VORNA_";
    link.exhibit_folder = folder.str();
    return link;
  }

  LinkOptions page_options() const {
    LinkOptions link = options();
    link.page_links = true;
    link.page_example = "Ex. 5 at p. 12";
    link.page_number = "12";
    return link;
  }

  // Writes the workbook into `out` and gives its path.
  std::string written(LinkableDocument& document) {
    const std::string path = out.file("Linked-" + std::to_string(++saves_) + ".xlsx");
    const Status saved = document.save_as(path, Replace::no);
    EXPECT_TRUE(saved.ok()) << saved.message();
    return path;
  }

 private:
  int saves_ = 0;
};

// Captures what the linker traces while `run` runs.
template <typename Run>
std::string traced(Run run) {
  ::testing::internal::CaptureStdout();
  run();
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace parvello::testing
