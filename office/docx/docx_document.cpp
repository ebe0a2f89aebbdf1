// Opening, saving and exporting a DocxDocument, and its parts registry.
#include "office/docx/docx_document.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/text.h"
#include "office/opc/content_types.h"
#include "office/docx/docx_blank.h"
#include "office/docx/docx_styles.h"
#include "office/opc/extended_properties.h"
#include "office/cfb/password_protection.h"
#include "office/convert/libreoffice.h"
#include "office/files/atomic_file.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

constexpr const char* kMainContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

std::string extension_of(const std::string& path) {
  return to_lower_ascii(fs::path(path).extension().string());
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

int blank_documents_made = 0;

}  // namespace

std::unique_ptr<DocxDocument> DocxDocument::open(Env& env, const std::string& path, bool read_only) {
  std::unique_ptr<DocxDocument> document(new DocxDocument(env));
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw OfficeError("File does not exist: " + path);
  document->path_ = fs::absolute(path).string();
  document->read_only_ = read_only;
  // A password-protected document, .doc or .docx, is a compound file that
  // nothing can read without its password.
  if (!starts_like_zip(path)) refuse_password_protected(document->path_, "Word");
  if (!starts_like_zip(path) && extension_of(path) == ".doc") {
    // A Word 97-2003 file (or an RTF file named .doc): LibreOffice turns it
    // into a package in a folder of our own, which lives as long as the
    // document reads from it.
    document->temp_.emplace(value_or_throw(env.make_private_folder("doc")));
    Conversion conversion;
    conversion.input = document->path_;
    conversion.output_dir = document->temp_->path();
    conversion.target = "docx";
    document->converted_ = true;
    document->load(convert_with_libreoffice(conversion));
  } else {
    document->load(path);
  }
  return document;
}

std::unique_ptr<DocxDocument> DocxDocument::create_blank(Env& env) {
  std::unique_ptr<DocxDocument> document(new DocxDocument(env));
  document->temp_.emplace(value_or_throw(env.make_private_folder("blank")));
  std::string file = document->temp_->file("blank.docx");
  write_blank_docx(file);
  document->load(file);
  document->blank_name_ = "Document" + std::to_string(++blank_documents_made);
  return document;
}

DocxDocument::~DocxDocument() {
  // The package must let go of its file before a temporary folder goes.
  package_.reset();
}

std::string DocxDocument::name() const {
  return path_.empty() ? blank_name_ : fs::path(path_).filename().string();
}

void DocxDocument::load(const std::string& package_path) {
  package_.emplace(package_path);
  const std::string where = " (" + fs::path(path_.empty() ? package_path : path_).filename().string() + ")";
  std::optional<std::string> main = package_->main_part();
  if (!main) throw OfficeError("The package has no main document part" + where);
  if (!package_->has_part(*main)) {
    throw OfficeError("The package has no main document part: " + *main + " is missing" + where);
  }
  main_part_ = *main;
  XmlPart& document = part(main_part_);
  if (std::strcmp(local_name(document.root()), "document") != 0) {
    throw OfficeError("The file is not a Word document: its main part is " + main_part_ + where);
  }
  main_.part_name = main_part_;
  main_.names = std::make_unique<WordNames>(document.root(), main_part_);
  pugi::xml_node body = document.root().child(main_.names->element("body").c_str());
  if (!body) throw OfficeError("The main document part has no body" + where);

  std::vector<pugi::xml_node> nodes;
  collect_paragraphs(*main_.names, body, nodes);
  FieldState fields;
  main_.paragraphs.reserve(std::min(nodes.size(), kMaxParagraphs));
  for (pugi::xml_node node : nodes) index_paragraph(main_, node, fields);

  load_notes(footnotes_, relationship_types::kFootnotes, "footnote");
  load_notes(endnotes_, relationship_types::kEndnotes, "endnote");
}

void DocxDocument::load_notes(StoryModel& story, const OoxmlName& relationship_type,
                              const char* element) {
  std::optional<std::string> name = relationships(main_part_).target_part(relationship_type);
  if (!name || !package_->has_part(*name)) return;
  XmlPart& notes = part(*name);
  story.part_name = *name;
  story.names = std::make_unique<WordNames>(notes.root(), *name);
  const std::string type_attr = story.names->attribute("type");
  for (pugi::xml_node note : notes.root().children()) {
    if (!story.names->is_w(note, element)) continue;
    // Separator and continuation notes draw the line above the notes; they
    // are not notes of the text.
    const char* type = note.attribute(type_attr.c_str()).value();
    if (*type != '\0' && std::strcmp(type, "normal") != 0) continue;
    Note item;
    item.first_paragraph = story.paragraphs.size();
    std::vector<pugi::xml_node> nodes;
    collect_paragraphs(*story.names, note, nodes);
    FieldState fields;  // a field never runs from one note into the next
    for (pugi::xml_node node : nodes) index_paragraph(story, node, fields);
    item.paragraph_count = nodes.size();
    story.notes.push_back(item);
  }
}

void DocxDocument::index_paragraph(StoryModel& story, pugi::xml_node node, FieldState& fields) {
  if (story.paragraphs.size() == kMaxParagraphs) {
    throw OfficeError(story.part_name + " is larger than a document may hold (more than " +
                      std::to_string(kMaxParagraphs) + " paragraphs)");
  }
  Paragraph paragraph;
  paragraph.node = node;
  paragraph.entry = fields;
  paragraph.text = read_paragraph(*story.names, node, fields);
  paragraph.start = story.length;
  story.length += static_cast<long>(paragraph.text.length);
  story.paragraphs.push_back(std::move(paragraph));
}

XmlPart* DocxDocument::styles_part_if_any() {
  std::optional<std::string> name = relationships(main_part_).target_part(relationship_types::kStyles);
  if (name && package_->has_part(*name)) return &part(*name);
  return nullptr;
}

XmlPart& DocxDocument::styles_part() {
  if (XmlPart* styles = styles_part_if_any()) return *styles;
  // No styles part: add one beside the main part.
  std::string folder = main_part_.substr(0, main_part_.rfind('/') + 1);
  std::string new_name = package_->free_part_name(folder, "styles", ".xml");
  XmlPart& styles = package_->add_part(new_name, new_styles_part_xml(package_->conformance()), kStylesContentType);
  relationships(main_part_).add(relationship_types::kStyles, new_name.substr(folder.size()), false);
  return styles;
}

std::string DocxDocument::hyperlink_style_id() {
  if (!hyperlink_style_) hyperlink_style_ = ensure_hyperlink_style(styles_part());
  return *hyperlink_style_;
}

std::string DocxDocument::hyperlink_base() {
  std::optional<std::string> name =
      relationships("").target_part(relationship_types::kExtendedProperties);
  if (!name || !package_->has_part(*name)) return "";
  return office::hyperlink_base(part(*name));
}

void DocxDocument::set_hyperlink_base(const std::string& base) {
  Relationships& package_rels = relationships("");
  std::optional<std::string> name = package_rels.target_part(relationship_types::kExtendedProperties);
  if (name && package_->has_part(*name)) {
    office::set_hyperlink_base(part(*name), base);
    return;
  }
  if (base.empty()) return;  // nothing to clear
  std::string new_name = package_->free_part_name("docProps/", "app", ".xml");
  XmlPart& app = package_->add_part(new_name, new_extended_properties_xml(package_->conformance()),
                                    kExtendedPropertiesContentType);
  package_rels.add(relationship_types::kExtendedProperties, new_name, false);
  office::set_hyperlink_base(app, base);
}

void DocxDocument::save() {
  if (path_.empty()) throw OfficeError("The document has not been saved yet; use SaveAs2");
  if (read_only_) throw OfficeError("The document was opened read-only: " + path_);
  if (converted_) {
    throw OfficeError("Saving would replace the .doc file with a .docx; use SaveAs2: " + path_);
  }
  save_as(path_);
}

void DocxDocument::save_as(const std::string& path, Replace replace) {
  if (!path_.empty() && same_file(path, path_)) {
    if (read_only_) throw OfficeError("The document was opened read-only: " + path_);
    if (converted_) {
      throw OfficeError("Saving would replace the .doc file with a .docx; choose another name: " +
                        path_);
    }
  }
  // A .docx may not carry macros: saving a .docm under a .docx name leaves
  // its macro project out, as Word does.
  if (extension_of(path) == ".docx") package_->drop_macros(main_part_, kMainContentType);
  package_->write(env_, path, replace);
  // From here on the document stands for the file just written.
  std::string absolute = fs::absolute(path).string();
  package_->reopen(absolute);
  path_ = absolute;
  read_only_ = false;
  converted_ = false;
  temp_.reset();
}

void DocxDocument::export_pdf(const std::string& path) {
  const PrivateFolder folder = value_or_throw(env_.make_private_folder("export"));
  std::string stem = path_.empty() ? blank_name_ : fs::path(path_).stem().string();
  std::string copy = folder.file(stem + ".docx");
  package_->write(env_, copy, Replace::no);
  Conversion conversion;
  conversion.input = copy;
  conversion.output_dir = folder.path();
  conversion.target = "pdf:writer_pdf_Export";
  std::string pdf;
  try {
    pdf = convert_with_libreoffice(conversion);
  } catch (const OfficeError& error) {
    // The copy is ours; the user knows the file the document stands for.
    if (path_.empty()) throw;
    throw OfficeError(replace_all(error.what(), copy, path_));
  }
  throw_if_failed(env_.publish(pdf, path, Replace::yes));
}

}  // namespace parvello::office
