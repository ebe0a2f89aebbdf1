#include "office/xlsx/xlsx_workbook.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/text.h"
#include "office/files/atomic_file.h"
#include "office/opc/content_types.h"
#include "office/cfb/password_protection.h"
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

// LibreOffice's PDF export, with links kept relative to the workbook.
constexpr const char* kPdfTarget =
    "pdf:calc_pdf_Export:{\"ExportLinksRelativeFsys\":{\"type\":\"boolean\",\"value\":\"true\"}}";

const std::vector<const char*> kWorkbookOrder = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
    "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize",
    "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing",
    "fileRecoveryPr", "webPublishObjects", "extLst"};

// The value of an attribute "r:id" whatever its prefix.
std::string relationship_id_of(pugi::xml_node element) {
  for (pugi::xml_attribute attribute : element.attributes()) {
    const char* colon = std::strchr(attribute.name(), ':');
    if (colon != nullptr && std::strcmp(colon + 1, "id") == 0) return attribute.value();
  }
  return "";
}

}  // namespace

std::unique_ptr<XlsxWorkbook> XlsxWorkbook::open(Env& env, const std::string& path) {
  std::unique_ptr<XlsxWorkbook> book(new XlsxWorkbook(env));
  book->path_ = fs::absolute(path).string();
  std::string source = book->path_;
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) throw OfficeError("File does not exist: " + path);
  // A password-protected workbook, .xls or .xlsx, is a compound file that
  // nothing can read without its password.
  if (!starts_like_zip(source)) refuse_password_protected(source, "Excel");
  if (to_lower_ascii(fs::path(source).extension().string()) == ".xls" && !starts_like_zip(source)) {
    // The old binary format: LibreOffice turns it into an Open XML workbook
    // that we then open as if it were the file.
    source = convert_with_libreoffice({source, book->private_folder(), "xlsx"});
  }
  book->package_.emplace(source);
  book->load();
  return book;
}

XlsxWorkbook::~XlsxWorkbook() = default;

std::string XlsxWorkbook::name() const { return fs::path(path_).filename().string(); }

const std::string& XlsxWorkbook::private_folder() {
  if (!private_folder_) private_folder_.emplace(value_or_throw(env_.make_private_folder("workbook")));
  return private_folder_->path();
}

void XlsxWorkbook::load() {
  if (!package_->has_part(kContentTypesPart)) {
    throw OfficeError("The file is not an Excel workbook (it has no content types): " + path_);
  }
  package_->content_types();
  auto main = package_->main_part();
  if (!main || !package_->has_part(*main)) {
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

  Relationships& relationships = relationships_of(main_part_);
  const std::vector<Relationship> entries = relationships.list();
  for (const Relationship& e : entries) {
    if (e.external) continue;
    if (relationship_types::kSharedStrings.matches(e.type)) {
      const std::string name = relationships.part_of(e);
      XmlPart strings(name, package_->package().read_part(name));
      shared_strings_ = read_shared_strings(strings.doc());
    } else if (relationship_types::kStyles.matches(e.type)) {
      styles_part_ = relationships.part_of(e);
      styles_ = std::make_unique<XlsxStyles>(part(*styles_part_));
    }
  }
  auto entry_by_id = [&](const std::string& id) -> const Relationship* {
    for (const Relationship& e : entries) {
      if (e.id == id) return &e;
    }
    return nullptr;
  };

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
    const Relationship* e = entry_by_id(relationship_id_of(sheet));
    if (e != nullptr && !e->external && relationship_types::kWorksheet.matches(e->type)) {
      worksheets.push_back({tab, {sheet.attribute("name").value(), relationships.part_of(*e)}});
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
  std::string name = package_->free_part_name(folder, "styles", ".xml");
  XmlPart& added = package_->add_part(name, XlsxStyles::minimal_part_xml(conformance()), kStylesType);
  relationships_of(main_part_).add(relationship_types::kStyles, name.substr(folder.size()), false);
  styles_part_ = name;
  styles_ = std::make_unique<XlsxStyles>(added);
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
  Relationships& relationships = relationships_of(main_part_);
  for (const Relationship& e : relationships.list()) {
    if (e.external || !relationship_types::kCalcChain.matches(e.type)) continue;
    relationships.remove(e.id);
    package_->remove_part(relationships.part_of(e));
  }
  drop_calc_chain_ = false;
}

void XlsxWorkbook::write_package(const std::string& target) {
  if (drop_calc_chain_) drop_calc_chain();
  package_->write(env_, target, Replace::no);
}

void XlsxWorkbook::save_as(const std::string& target, Replace replace) {
  // Whatever the extension, the output is a plain workbook without macros.
  package_->drop_macros(main_part_, kSheetMainType);
  // Written first into our private folder, which becomes what we read from,
  // then copied into place in one step.
  const std::string snapshot =
      (fs::path(private_folder()) / ("saved-" + std::to_string(++private_files_) + ".xlsx")).string();
  write_package(snapshot);
  throw_if_failed(env_.copy_file(snapshot, target, replace));
  const std::string previous = package_->package().path();
  package_->reopen(snapshot);
  path_ = fs::absolute(target).string();
  if (previous.rfind(private_folder() + "/", 0) == 0) throw_if_failed(env_.remove_file(previous));
}

void XlsxWorkbook::export_pdf(const std::string& pdf_path) {
  const PrivateFolder folder = value_or_throw(env_.make_private_folder("export"));
  // The copy is named after the workbook, which LibreOffice takes as the
  // PDF's title when the workbook has none.
  std::string stem = fs::path(path_).stem().string();
  if (stem.empty()) stem = "workbook";
  const std::string copy = folder.file(stem + ".xlsx");
  write_package(copy);
  std::string pdf;
  try {
    pdf = convert_with_libreoffice({copy, folder.path(), kPdfTarget});
  } catch (const OfficeError& error) {
    // The copy is ours; the user knows the file the workbook stands for.
    throw OfficeError(replace_all(error.what(), copy, path_));
  }
  throw_if_failed(env_.publish(pdf, pdf_path, Replace::yes));
}

}  // namespace parvello::office
