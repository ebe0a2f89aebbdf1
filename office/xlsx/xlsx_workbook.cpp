#include "office/xlsx/xlsx_workbook.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/text.h"
#include "office/files/atomic_file.h"
#include "office/opc/content_types.h"
#include "office/convert/libreoffice.h"
#include "office/xlsx/xlsx_strings.h"
#include "office/opc/xml_order.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

constexpr const char* kSheetMainType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr const char* kStylesType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
constexpr const char* kVbaProjectType = "application/vnd.ms-office.vbaProject";

// LibreOffice's PDF export, with links kept relative to the workbook.
constexpr const char* kPdfTarget =
    "pdf:calc_pdf_Export:{\"ExportLinksRelativeFsys\":{\"type\":\"boolean\",\"value\":\"true\"}}";

const std::vector<const char*> kWorkbookOrder = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
    "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize",
    "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing",
    "fileRecoveryPr", "webPublishObjects", "extLst"};

struct RelationshipEntry {
  std::string id;
  std::string type;
  std::string target;
  bool external = false;
};

std::vector<RelationshipEntry> entries_of(const XmlPart& rels) {
  std::vector<RelationshipEntry> entries;
  for (pugi::xml_node rel : rels.root().children()) {
    if (rel.type() != pugi::node_element || std::strcmp(local_name(rel), "Relationship") != 0) continue;
    entries.push_back({rel.attribute("Id").value(), rel.attribute("Type").value(),
                       rel.attribute("Target").value(),
                       std::strcmp(rel.attribute("TargetMode").value(), "External") == 0});
  }
  return entries;
}

bool type_is(const std::string& type, std::string_view kind) {
  return type.size() > kind.size() && type.compare(type.size() - kind.size(), kind.size(), kind) == 0 &&
         type[type.size() - kind.size() - 1] == '/';
}

// The value of an attribute "r:id" whatever its prefix.
std::string relationship_id_of(pugi::xml_node element) {
  for (pugi::xml_attribute attribute : element.attributes()) {
    const char* colon = std::strchr(attribute.name(), ':');
    if (colon != nullptr && std::strcmp(colon + 1, "id") == 0) return attribute.value();
  }
  return "";
}

bool is_zip_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[2] = {};
  in.read(head, 2);
  return in.gcount() == 2 && head[0] == 'P' && head[1] == 'K';
}

void remove_content_type_override(XmlPart& content_types, const std::string& part_name) {
  const std::string wanted = "/" + part_name;
  pugi::xml_node root = content_types.root();
  for (pugi::xml_node entry = root.first_child(); entry;) {
    pugi::xml_node next = entry.next_sibling();
    if (std::strcmp(local_name(entry), "Override") == 0 &&
        equals_ignore_case_ascii(entry.attribute("PartName").value(), wanted)) {
      root.remove_child(entry);
      content_types.mark_dirty();
    }
    entry = next;
  }
}

}  // namespace

std::unique_ptr<XlsxWorkbook> XlsxWorkbook::open(const std::string& path) {
  std::unique_ptr<XlsxWorkbook> book(new XlsxWorkbook);
  book->path_ = fs::absolute(path).string();
  std::string source = book->path_;
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) throw OfficeError("File does not exist: " + path);
  if (to_lower_ascii(fs::path(source).extension().string()) == ".xls" && !is_zip_file(source)) {
    // The old binary format: LibreOffice turns it into an Open XML workbook
    // that we then open as if it were the file.
    source = convert_with_libreoffice({source, book->private_folder(), "xlsx"});
  }
  book->package_ = Package::open(source);
  book->load();
  return book;
}

XlsxWorkbook::~XlsxWorkbook() = default;

std::string XlsxWorkbook::name() const { return fs::path(path_).filename().string(); }

const std::string& XlsxWorkbook::private_folder() {
  if (!private_folder_) private_folder_.emplace(value_or_throw(PrivateFolder::create("workbook")));
  return private_folder_->path();
}

XmlPart& XlsxWorkbook::part(const std::string& name) {
  auto found = parts_.find(name);
  if (found != parts_.end()) return *found->second;
  auto parsed = std::make_unique<XmlPart>(name, package_.read_part(name));
  return *parts_.emplace(name, std::move(parsed)).first->second;
}

Relationships& XlsxWorkbook::relationships_of(const std::string& part_name) {
  auto found = relationships_.find(part_name);
  if (found != relationships_.end()) return *found->second;
  const std::string rels_name = relationships_part_of(part_name);
  if (!parts_.count(rels_name) && !package_.has_part(rels_name)) {
    parts_.emplace(rels_name, std::make_unique<XmlPart>(
                                  XmlPart::create(rels_name, Relationships::empty_part_xml())));
  }
  auto relationships = std::make_unique<Relationships>(part(rels_name), part_name);
  return *relationships_.emplace(part_name, std::move(relationships)).first->second;
}

void XlsxWorkbook::load() {
  if (!package_.has_part(kContentTypesPart)) {
    throw OfficeError("The file is not an Excel workbook (it has no content types): " + path_);
  }
  part(kContentTypesPart);
  auto main = relationships_of("").target_part(relationship_types::kOfficeDocument);
  if (!main || !package_.has_part(*main)) {
    throw OfficeError("The file is not an Excel workbook (it has no workbook part): " + path_);
  }
  main_part_ = *main;
  if (fs::path(main_part_).extension() == ".bin") {
    throw OfficeError("Binary workbooks (.xlsb) cannot be opened; save the file as .xlsx first: " + path_);
  }
  pugi::xml_node workbook = part(main_part_).root();
  if (std::strcmp(local_name(workbook), "workbook") != 0) {
    throw OfficeError("The file is not an Excel workbook: " + path_);
  }
  pugi::xml_node properties = find_child(workbook, "workbookPr");
  std::string_view date1904 = properties.attribute("date1904").value();
  date1904_ = date1904 == "1" || date1904 == "true";

  const std::string workbook_rels = relationships_part_of(main_part_);
  relationships_of(main_part_);
  std::vector<RelationshipEntry> entries = entries_of(part(workbook_rels));
  auto entry_by_id = [&](const std::string& id) -> const RelationshipEntry* {
    for (const RelationshipEntry& e : entries) {
      if (e.id == id) return &e;
    }
    return nullptr;
  };

  for (const RelationshipEntry& e : entries) {
    if (e.external) continue;
    if (type_is(e.type, "sharedStrings")) {
      XmlPart strings(resolve_part_target(main_part_, e.target),
                      package_.read_part(resolve_part_target(main_part_, e.target)));
      shared_strings_ = read_shared_strings(strings.doc());
    } else if (type_is(e.type, "styles")) {
      styles_part_ = resolve_part_target(main_part_, e.target);
      styles_ = std::make_unique<XlsxStyles>(part(*styles_part_));
    }
  }

  // The sheet the workbook opens on: <workbookView activeTab> counts all
  // sheets, charts included.
  long active_tab = find_child(find_child(workbook, "bookViews"), "workbookView")
                        .attribute("activeTab")
                        .as_int(0);
  struct Candidate {
    std::string name;
    std::string part;
  };
  std::vector<std::pair<long, Candidate>> worksheets;
  long tab = 0;
  for (pugi::xml_node sheet : find_child(workbook, "sheets").children()) {
    if (sheet.type() != pugi::node_element || std::strcmp(local_name(sheet), "sheet") != 0) continue;
    const RelationshipEntry* e = entry_by_id(relationship_id_of(sheet));
    if (e != nullptr && !e->external && type_is(e->type, "worksheet")) {
      worksheets.push_back({tab, {sheet.attribute("name").value(), resolve_part_target(main_part_, e->target)}});
    }
    ++tab;
  }
  if (worksheets.empty()) throw OfficeError("The workbook has no worksheet: " + path_);
  const Candidate* chosen = &worksheets.front().second;
  for (const auto& [index, candidate] : worksheets) {
    if (index == active_tab) chosen = &candidate;
  }
  active_sheet_ = std::make_unique<XlsxSheet>(*this, chosen->name, part(chosen->part));
}

XlsxStyles& XlsxWorkbook::styles() {
  if (styles_) return *styles_;
  // A workbook without a styles part gets one beside its workbook part.
  std::string folder = main_part_.substr(0, main_part_.rfind('/') + 1);
  std::string name = folder + "styles.xml";
  for (int n = 1; package_.has_part(name) || parts_.count(name); ++n) {
    name = folder + "styles" + std::to_string(n) + ".xml";
  }
  parts_.emplace(name, std::make_unique<XmlPart>(XmlPart::create(name, XlsxStyles::minimal_part_xml())));
  relationships_of(main_part_).add(relationship_types::kStyles, name.substr(folder.size()), false);
  ensure_content_type_override(part(kContentTypesPart), name, kStylesType);
  styles_part_ = name;
  styles_ = std::make_unique<XlsxStyles>(part(name));
  return *styles_;
}

void XlsxWorkbook::needs_full_calculation() {
  XmlPart& workbook = part(main_part_);
  pugi::xml_node calc = ensure_child(workbook.root(), "calcPr", kWorkbookOrder);
  pugi::xml_attribute full = calc.attribute("fullCalcOnLoad");
  if (!full) full = calc.append_attribute("fullCalcOnLoad");
  full.set_value("1");
  workbook.mark_dirty();
}

void XlsxWorkbook::drop_calc_chain() {
  // The calculation chain lists the cells that hold formulas; once a formula
  // is gone it is wrong, and Excel rebuilds a missing one.
  const std::string workbook_rels = relationships_part_of(main_part_);
  for (const RelationshipEntry& e : entries_of(part(workbook_rels))) {
    if (e.external || !type_is(e.type, "calcChain")) continue;
    const std::string chain = resolve_part_target(main_part_, e.target);
    relationships_of(main_part_).remove(e.id);
    removed_.insert(chain);
    remove_content_type_override(part(kContentTypesPart), chain);
  }
  drop_calc_chain_ = false;
}

void XlsxWorkbook::drop_macros() {
  const std::string workbook_rels = relationships_part_of(main_part_);
  for (const RelationshipEntry& e : entries_of(part(workbook_rels))) {
    if (e.external || !type_is(e.type, "vbaProject")) continue;
    const std::string project = resolve_part_target(main_part_, e.target);
    relationships_of(main_part_).remove(e.id);
    std::vector<std::string> doomed = {project};
    // The project's own relationships name its signatures.
    const std::string project_rels = relationships_part_of(project);
    if (package_.has_part(project_rels)) {
      for (const RelationshipEntry& signature : entries_of(part(project_rels))) {
        if (!signature.external) doomed.push_back(resolve_part_target(project, signature.target));
      }
      doomed.push_back(project_rels);
      parts_.erase(project_rels);
    }
    for (const std::string& name : doomed) {
      removed_.insert(name);
      remove_content_type_override(part(kContentTypesPart), name);
    }
  }
  XmlPart& content_types = part(kContentTypesPart);
  pugi::xml_node root = content_types.root();
  for (pugi::xml_node entry = root.first_child(); entry;) {
    pugi::xml_node next = entry.next_sibling();
    const char* kind = local_name(entry);
    if (std::strcmp(kind, "Default") == 0 &&
        std::strcmp(entry.attribute("ContentType").value(), kVbaProjectType) == 0) {
      root.remove_child(entry);
      content_types.mark_dirty();
    } else if (std::strcmp(kind, "Override") == 0 &&
               equals_ignore_case_ascii(entry.attribute("PartName").value(), "/" + main_part_) &&
               std::strcmp(entry.attribute("ContentType").value(), kSheetMainType) != 0) {
      // Macro-enabled workbooks and templates become plain workbooks.
      entry.attribute("ContentType").set_value(kSheetMainType);
      content_types.mark_dirty();
    }
    entry = next;
  }
}

void XlsxWorkbook::write_package(const std::string& target) {
  if (drop_calc_chain_) drop_calc_chain();
  std::map<std::string, std::string> changed;
  for (const auto& [name, xml] : parts_) {
    if (xml->dirty() && !removed_.count(name)) changed.emplace(name, xml->serialize());
  }
  package_.save_as(target, changed, removed_);
}

void XlsxWorkbook::save_as(const std::string& target) {
  drop_macros();
  // Written first into our private folder, which becomes what we read from,
  // then copied into place in one step.
  const std::string snapshot =
      (fs::path(private_folder()) / ("saved-" + std::to_string(++private_files_) + ".xlsx")).string();
  write_package(snapshot);
  throw_if_failed(copy_file_atomically(snapshot, target));
  const std::string previous = package_.path();
  package_ = Package::open(snapshot);
  for (auto& [name, xml] : parts_) xml->mark_clean();
  removed_.clear();
  path_ = fs::absolute(target).string();
  if (previous.rfind(private_folder() + "/", 0) == 0) {
    std::error_code ec;
    fs::remove(previous, ec);
  }
}

void XlsxWorkbook::export_pdf(const std::string& pdf_path) {
  const fs::path folder =
      fs::path(private_folder()) / ("export-" + std::to_string(++private_files_));
  fs::create_directory(folder);
  struct RemoveFolder {
    fs::path path;
    ~RemoveFolder() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } cleanup{folder};
  // The copy is named after the workbook, which LibreOffice takes as the
  // PDF's title when the workbook has none.
  std::string stem = fs::path(path_).stem().string();
  if (stem.empty()) stem = "workbook";
  const std::string copy = (folder / (stem + ".xlsx")).string();
  write_package(copy);
  const std::string pdf = convert_with_libreoffice({copy, folder.string(), kPdfTarget});
  throw_if_failed(move_file(pdf, pdf_path));
}

}  // namespace parvello::office
