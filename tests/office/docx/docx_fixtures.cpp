/*
 * Builds small Word packages from XML strings and reads packages back by independent routes:
 * libzip, DocxDocument, Python's XML tools, and a PDF exported by LibreOffice and read with qpdf.
 * Lines become a DocxLayout in write_brief, write_docx turns a layout into named parts with
 * matching content types and relationships, and write_zip stores those parts in order. A package
 * that cannot be written or read throws std::runtime_error, while a Python script that fails is
 * recorded as a test failure and its output is still returned.
 */
#include "tests/office/docx/docx_fixtures.h"
#include "tests/support/test_files.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "office/convert/libreoffice.h"
#include "office/files/system_env.h"

namespace fs = std::filesystem;

namespace parvello::testing {

// write_docx puts these on the root of the document, styles and note parts, so the XML in a
// DocxLayout can use prefixes such as w: and r: without declaring them.
const char* const kWordNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

ScratchFolder::ScratchFolder() {
  // mkdtemp replaces the six X characters in place, so it needs a writable string, which
  // afterwards holds the name of the folder it made.
  std::string pattern = (fs::temp_directory_path() / "parvello-docx-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // The error_code overload keeps a failed cleanup from throwing out of the destructor, which
  // would end the whole test process.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::vector<std::string> ScratchFolder::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  // A directory iterator gives no fixed order, so the names are sorted before a test can compare
  // them with a list.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// `type` starts after the host, for example "officeDocument/2006/relationships/styles". The values
// go into attributes as they are, so they must already be valid there.
std::string relationship(const std::string& id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/" + type +
         "\" Target=\"" + target + "\"/>";
}

// Content types name a part with a leading slash and ZIP entries have none. Callers pass the entry
// name, so "word/styles.xml" is listed as "/word/styles.xml".
std::string override_entry(const std::string& part, const std::string& type) {
  return "<Override PartName=\"/" + part + "\" ContentType=\"application/vnd.openxmlformats-" + type +
         "\"/>";
}

}  // namespace

// The content types and both relationship lists are kept as open strings while the optional parts
// are gone through, so each part that is written is also registered, and a part left out is
// mentioned nowhere.
std::string write_docx(const std::string& path, const DocxLayout& layout) {
  std::vector<std::pair<std::string, std::string>> optional_parts;
  std::string types = std::string(kDeclaration) +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" ContentType=\"application/"
                      "vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
                      override_entry("word/document.xml", "officedocument.wordprocessingml.document.main+xml");
  std::string package_rels = std::string(kDeclaration) +
                             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                             relationship("rId1", "officeDocument/2006/relationships/officeDocument", "word/document.xml");
  std::string document_rels = std::string(kDeclaration) +
                              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  if (layout.app_properties) {
    types += override_entry("docProps/app.xml", "officedocument.extended-properties+xml");
    // Relationship ids need to be unique only within one .rels part, so rId2 here does not clash
    // with the rId2 of the footnotes in the document's own list.
    package_rels += relationship("rId2", "officeDocument/2006/relationships/extended-properties", "docProps/app.xml");
    optional_parts.emplace_back("docProps/app.xml",
                       std::string(kDeclaration) +
                           "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "extended-properties\">" +
                           *layout.app_properties + "</Properties>");
  }
  // Adds one part under word/ with its registrations. A missing value adds nothing, but an empty
  // string still gives a part with an empty root, which is what the default `styles` of DocxLayout
  // leads to.
  auto add_story = [&](const std::optional<std::string>& xml, const char* name, const char* root,
                       const char* type, const char* rel_type, const char* id) {
    if (!xml) return;
    std::string part = std::string("word/") + name;
    types += override_entry(part, type);
    // The target is relative to the folder of word/document.xml, hence "styles.xml" without
    // "word/".
    document_rels += relationship(id, rel_type, name);
    optional_parts.emplace_back(part, std::string(kDeclaration) + "<w:" + root + " " + kWordNamespaces + ">" + *xml +
                                 "</w:" + root + ">");
  };
  add_story(layout.styles, "styles.xml", "styles", "officedocument.wordprocessingml.styles+xml",
            "officeDocument/2006/relationships/styles", "rId1");
  add_story(layout.footnotes, "footnotes.xml", "footnotes", "officedocument.wordprocessingml.footnotes+xml",
            "officeDocument/2006/relationships/footnotes", "rId2");
  add_story(layout.endnotes, "endnotes.xml", "endnotes", "officedocument.wordprocessingml.endnotes+xml",
            "officeDocument/2006/relationships/endnotes", "rId3");
  // The three lists are closed here, so a new optional part has to be added above this point.
  types += "</Types>";
  package_rels += "</Relationships>";
  document_rels += "</Relationships>";
  std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml", types},
      {"_rels/.rels", package_rels},
      {"word/_rels/document.xml.rels", document_rels},
      {"word/document.xml", std::string(kDeclaration) + "<w:document " + kWordNamespaces + "><w:body>" +
                                layout.body + "</w:body></w:document>"}};
  // The four fixed parts come first and the optional ones follow, an order that part_names shows
  // again.
  parts.insert(parts.end(), optional_parts.begin(), optional_parts.end());
  write_zip(path, parts);
  return path;
}

// The text goes in unescaped, so a caller with plain text must pass it through `escaped` first.
// The xml:space attribute keeps spaces at either end, as in "See ".
std::string paragraph(const std::string& text) {
  return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

namespace {

// Works character by character, so the ampersand of an entity it has just written is not escaped
// again: "a&<" becomes "a&amp;&lt;". Quotes stay as they are, which is enough for element text but
// not for attributes.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string note(const char* kind, int id, const std::string& text) {
  return std::string("<w:") + kind + " w:id=\"" + std::to_string(id) + "\">" + paragraph(escaped(text)) + "</w:" +
         kind + ">";
}

}  // namespace

std::string write_brief(const std::string& path, const std::vector<std::string>& lines) {
  DocxLayout layout;
  std::string footnotes;
  std::string endnotes;
  // Footnotes and endnotes are numbered separately, each from 1, because the counters are raised
  // before use.
  int footnote_id = 0;
  int endnote_id = 0;
  for (const std::string& line : lines) {
    // Drops the letter and the space after it. A line of two characters or fewer has no text, so
    // "P " still gives an empty paragraph.
    const std::string text = line.size() > 2 ? line.substr(2) : "";
    if (line.rfind("F ", 0) == 0) {
      footnotes += note("footnote", ++footnote_id, text);
    } else if (line.rfind("E ", 0) == 0) {
      endnotes += note("endnote", ++endnote_id, text);
    } else {
      // Every line without an "F " or "E " prefix lands here, whatever its first two characters
      // are.
      layout.body += paragraph(escaped(text));
    }
  }
  // The part is set only when a note was seen, so a brief without footnotes has no footnotes part
  // instead of an empty one.
  if (footnote_id > 0) layout.footnotes = footnotes;
  if (endnote_id > 0) layout.endnotes = endnotes;
  return write_docx(path, layout);
}

// zip_source_buffer does not copy the bytes and libzip reads them when the archive is closed, so
// `parts` must stay alive and unchanged until zip_close returns.
void write_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts) {
  int code = 0;
  // ZIP_TRUNCATE makes an existing archive start empty, so writing to the same path replaces the
  // package and does not add to it.
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) throw std::runtime_error("cannot create " + path);
  for (const auto& [name, bytes] : parts) {
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      throw std::runtime_error("cannot add " + name);
    }
  }
  // The archive is written out at this point, so a full disk or an unwritable folder shows up here
  // and not in the loop.
  if (zip_close(zip) != 0) throw std::runtime_error("cannot write " + path);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

namespace {

// Serves both read_part and read_raw_part. ZIP_FL_COMPRESSED in `flags` selects the stored bytes,
// and the buffer size has to follow the same choice, or the length check at the end would fail.
std::string read_entry(const std::string& package, const std::string& name, zip_flags_t flags) {
  int code = 0;
  zip_t* zip = zip_open(package.c_str(), ZIP_RDONLY, &code);
  if (zip == nullptr) throw std::runtime_error("cannot open " + package);
  zip_stat_t st;
  if (zip_stat(zip, name.c_str(), 0, &st) != 0) {
    zip_discard(zip);
    throw std::runtime_error("no part " + name + " in " + package);
  }
  std::string bytes((flags & ZIP_FL_COMPRESSED) ? st.comp_size : st.size, '\0');
  zip_file_t* file = zip_fopen(zip, name.c_str(), flags);
  // An empty part is not read at all: zero bytes wanted and zero got, so it comes back as an empty
  // string.
  zip_int64_t got = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
  zip_fclose(file);
  zip_discard(zip);
  // Checked after both handles are closed, so this throw leaves nothing open.
  if (got != static_cast<zip_int64_t>(bytes.size())) throw std::runtime_error("short read of " + name);
  return bytes;
}

}  // namespace

std::string read_part(const std::string& package, const std::string& name) {
  return read_entry(package, name, 0);
}

// Equal compressed bytes show that a part was carried over as stored, a stronger check than equal
// content, since compressing again may give other bytes.
std::string read_raw_part(const std::string& package, const std::string& name) {
  return read_entry(package, name, ZIP_FL_COMPRESSED);
}

// The names come in archive order, unsorted, so two lists are equal only if the order matches too.
std::vector<std::string> part_names(const std::string& package) {
  int code = 0;
  zip_t* zip = zip_open(package.c_str(), ZIP_RDONLY, &code);
  if (zip == nullptr) throw std::runtime_error("cannot open " + package);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    names.emplace_back(zip_get_name(zip, static_cast<zip_uint64_t>(i), 0));
  }
  zip_discard(zip);
  return names;
}

std::unique_ptr<office::DocxDocument> open_docx(const std::string& path, bool read_only) {
  return office::DocxDocument::open(office::system_env(), path, read_only);
}

// Numbers count from 1 and the document's paragraphs from 0. The result includes the paragraph
// mark, a final "\r".
std::string paragraph_text(const office::DocxDocument& document, long number) {
  return document.text(office::Story::main, document.paragraph(number - 1));
}

office::HyperlinkRef link_citation(office::DocxDocument& document, long number, const std::string& citation,
                                   const std::string& address, const std::optional<std::string>& sub_address,
                                   const std::string& tooltip) {
  const std::optional<office::Span> anchor =
      document.find(office::Story::main, document.paragraph(number - 1), citation, false);
  if (!anchor) throw std::runtime_error("no '" + citation + "' in paragraph " + std::to_string(number));
  // The shown text is read from the document and not taken from `citation`, so "EX. 5" found for
  // "Ex. 5" stays "EX. 5".
  const std::string shown = document.text(office::Story::main, *anchor);
  return document.add_hyperlink(office::Story::main, *anchor, address, sub_address, shown, tooltip);
}

std::string run_python(const std::string& script, const std::vector<std::string>& args) {
  ScratchFolder folder;
  std::string script_path = folder.file("check.py");
  write_file(script_path, script);
  std::string command = std::string(PARVELLO_SYSTEM_PYTHON) + " '" + script_path + "'";
  // The quotes make the shell pass an argument with spaces as one word.
  for (const std::string& arg : args) command += " '" + arg + "'";
  // Error output joins the pipe, so a traceback appears in the failure message.
  command += " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run python");
  std::string output;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  // pclose waits for the script and gives a wait status, not an exit code, so it has to be taken
  // apart with WIFEXITED and WEXITSTATUS. EXPECT is used because ASSERT cannot stand in a function
  // that returns a value.
  int status = ::pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  return output;
}

namespace {

// sys.exit with a message prints it to the error output and exits with status 1, which run_python
// reports as a failure. The text is gathered from all w:t elements below a paragraph, so text
// inside links and tracked insertions is included. python-docx is imported only when asked for.
constexpr const char* kReadPackage = R"(
import sys, zipfile
from lxml import etree
path, with_docx = sys.argv[1], sys.argv[2] == '1'
with zipfile.ZipFile(path) as z:
    for name in z.namelist():
        if name.endswith('.xml') or name.endswith('.rels'):
            try:
                etree.fromstring(z.read(name))
            except etree.XMLSyntaxError as e:
                sys.exit('%s: %s' % (name, e))
if with_docx:
    import docx
    from docx.oxml.ns import qn
    for p in docx.Document(path).paragraphs:
        print(''.join(t.text or '' for t in p._p.iter(qn('w:t'))))
)";

}  // namespace

std::string read_with_python(const std::string& package, bool with_python_docx) {
  return run_python(kReadPackage, {package, with_python_docx ? "1" : "0"});
}

std::vector<std::string> libreoffice_pdf_links(const std::string& package) {
  // Declared before `pdf` so that it is destroyed after it: qpdf reads objects from the file on
  // demand and needs it in place until the end.
  ScratchFolder folder;
  office::Conversion conversion;
  conversion.input = package;
  conversion.output_dir = folder.path();
  conversion.target = "pdf:writer_pdf_Export";
  std::string pdf_path = office::convert_with_libreoffice(conversion);
  QPDF pdf;
  pdf.processFile(pdf_path.c_str());
  std::vector<std::string> uris;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    for (QPDFAnnotationObjectHelper& annotation : page.getAnnotations("/Link")) {
      QPDFObjectHandle action = annotation.getObjectHandle().getKey("/A");
      // A link without an action, such as a jump within the PDF, gives a null object here and is
      // passed over.
      if (!action.isDictionary() || !action.getKey("/URI").isString()) continue;
      // LibreOffice writes a file beside the document as "./name".
      std::string uri = action.getKey("/URI").getUTF8Value();
      // Only a "./" at the very start is cut, so "./Ex.%205.pdf" becomes "Ex.%205.pdf" while
      // "../Other/a.pdf" stays whole.
      uris.push_back(uri.rfind("./", 0) == 0 ? uri.substr(2) : uri);
    }
  }
  return uris;
}

}  // namespace parvello::testing
