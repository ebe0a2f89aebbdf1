// Workbooks for the tests: the ones data/make_workbooks.py writes with
// openpyxl, packages assembled part by part, and what openpyxl reads back.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace parvello::testing {

// Writes realworld.xlsx, minimal.xlsx and macro.xlsm into `folder`.
void make_workbooks(const std::string& folder);

// What openpyxl sees in a workbook (data/dump_workbook.py); throws
// std::runtime_error with openpyxl's complaint when it cannot load it.
nlohmann::json openpyxl_view(const std::string& path);

// Every part of a package, by name.
std::map<std::string, std::string> package_parts(const std::string& path);

// A ZIP package of these parts, in this order.
void write_package(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts);

// The parts of a one-sheet workbook whose sheet XML is `sheet_xml` (the
// <worksheet> element's content), with or without a styles part.
std::vector<std::pair<std::string, std::string>> one_sheet_package(const std::string& sheet_xml,
                                                                   const std::string& shared_strings = "",
                                                                   bool with_styles = false);

}  // namespace parvello::testing
