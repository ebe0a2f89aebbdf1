/*
 * Drives two Python scripts and libzip to give tests workbooks that the code under test did not
 * write, and to look into the ones it did. The script runners turn a non-zero exit code into an
 * exception carrying the script's stderr, so a broken setup shows its cause. Parts flow from
 * one_sheet_package through write_package to a file on disk, and package_parts reads such a file
 * back through office::Package.
 */
#include "tests/support/workbook_files.h"

#include <zip.h>

#include <stdexcept>

#include "office/opc/package.h"
#include "tests/support/run_command.h"

namespace parvello::testing {

void make_workbooks(const std::string& folder) {
  CommandResult result = run_command(
      {PARVELLO_SYSTEM_PYTHON, std::string(PARVELLO_EXCEL_TEST_DATA) + "/make_workbooks.py", folder});
  if (result.exit_code != 0) throw std::runtime_error("make_workbooks.py failed: " + result.err);
}

nlohmann::json openpyxl_view(const std::string& path) {
  CommandResult result = run_command(
      {PARVELLO_SYSTEM_PYTHON, std::string(PARVELLO_EXCEL_TEST_DATA) + "/dump_workbook.py", path});
  // The exit code is checked before stdout is parsed, since a failed script would otherwise
  // surface as a JSON parse error and hide openpyxl's own message.
  if (result.exit_code != 0) throw std::runtime_error("openpyxl could not load " + path + ": " + result.err);
  return nlohmann::json::parse(result.out);
}

std::map<std::string, std::string> package_parts(const std::string& path) {
  office::Package package = office::Package::open(path);
  std::map<std::string, std::string> parts;
  // The map sorts by name, so the order of the parts in the ZIP is lost and two packages compare
  // equal whatever their order.
  for (const std::string& name : package.part_names()) parts[name] = package.read_part(name);
  return parts;
}

void write_package(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts) {
  int error = 0;
  // ZIP_TRUNCATE drops the entries of a file already at this path; with ZIP_CREATE alone they
  // would stay beside the new ones.
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (zip == nullptr) throw std::runtime_error("Could not create " + path);
  for (const auto& [name, bytes] : parts) {
    // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
    // zip_close. The loop therefore binds by reference: bytes of a per-turn copy would be gone by
    // then.
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    // A name listed twice ends up as one entry with the later bytes.
    zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE);
  }
  if (zip_close(zip) != 0) throw std::runtime_error("Could not write " + path);
}

// Both XML arguments are pasted in unescaped, so they must be well-formed content for their
// elements. With styles, a cell marked s="1" gets the second cellXfs entry: number format 14 and
// the bold, red, underlined font.
std::vector<std::pair<std::string, std::string>> one_sheet_package(const std::string& sheet_xml,
                                                                   const std::string& shared_strings,
                                                                   bool with_styles) {
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  std::string workbook_rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  std::vector<std::pair<std::string, std::string>> parts;
  // An optional part needs its content type, its relationship and its bytes together. Fixed ids,
  // rId2 here and rId3 for styles, let either part appear without the other.
  if (!shared_strings.empty()) {
    types += "<Override PartName=\"/xl/sharedStrings.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    workbook_rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    parts.emplace_back("xl/sharedStrings.xml", "<sst xmlns=\"" + ns + "\">" + shared_strings + "</sst>");
  }
  if (with_styles) {
    types += "<Override PartName=\"/xl/styles.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    workbook_rels += "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
    parts.emplace_back(
        "xl/styles.xml",
        "<styleSheet xmlns=\"" + ns + "\"><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
        "<font><b/><sz val=\"11\"/><color rgb=\"FFFF0000\"/><name val=\"Calibri\"/><u/></font></fonts>"
        "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
        "<borders count=\"1\"><border/></borders>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
        "<xf numFmtId=\"14\" fontId=\"1\" fillId=\"0\" borderId=\"0\" applyFont=\"1\"/></cellXfs>"
        "</styleSheet>");
  }
  types += "</Types>";
  workbook_rels += "</Relationships>";
  // Runs last because the list copies both strings, which must have their closing tags by then.
  // Inserting in front puts the content types first and the optional parts after the sheet: five
  // parts without them, seven with both.
  parts.insert(parts.begin(),
               {{"[Content_Types].xml", types},
                {"_rels/.rels",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                 "</Relationships>"},
                {"xl/workbook.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
                                        "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                        "</sheets></workbook>"},
                {"xl/_rels/workbook.xml.rels", workbook_rels},
                {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + ns + "\">" + sheet_xml + "</worksheet>"}});
  return parts;
}

}  // namespace parvello::testing
