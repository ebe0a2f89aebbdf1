// Small Word documents for the tests, written from XML with libzip, and the
// helpers that look into the packages we write.
#pragma once

#include "tests/support/test_files.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "office/docx/docx_document.h"

namespace parvello::testing {

// A folder of our own for one test, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> entries() const;  // names, sorted

 private:
  std::string path_;
};

// The parts of a fixture document. The XML given is the content inside the
// root element; a missing optional part is left out of the package.
struct DocxLayout {
  std::string body;
  std::optional<std::string> footnotes;
  std::optional<std::string> endnotes;
  std::optional<std::string> styles = std::string();
  std::optional<std::string> app_properties = std::string("<Application>Fixture</Application>");
};

// The namespace declarations that fixture roots carry.
extern const char* const kWordNamespaces;

// Writes the package and returns `path`.
std::string write_docx(const std::string& path, const DocxLayout& layout);

// A body paragraph holding one run of `text`.
std::string paragraph(const std::string& text);

// A brief written from lines: "P text" a body paragraph, "F text" a
// footnote, "E text" an endnote, in that order of each; the texts are
// escaped. Returns `path`.
std::string write_brief(const std::string& path, const std::vector<std::string>& lines);

// A ZIP archive of exactly these parts (name, bytes).
void write_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts);

void write_file(const std::string& path, const std::string& bytes);

// A part of a package as stored: uncompressed, or its compressed bytes.
std::string read_part(const std::string& package, const std::string& name);
std::string read_raw_part(const std::string& package, const std::string& name);
std::vector<std::string> part_names(const std::string& package);

// The document at `path`, opened through the disk's Env.
std::unique_ptr<office::DocxDocument> open_docx(const std::string& path, bool read_only);

// The text of body paragraph `number`, counted from 1 as Word counts.
std::string paragraph_text(const office::DocxDocument& document, long number);

// Links the first occurrence of `citation` (any letter case) in body
// paragraph `number` (from 1), showing it as written; fails the test when
// the paragraph does not hold it.
office::HyperlinkRef link_citation(office::DocxDocument& document, long number, const std::string& citation,
                                   const std::string& address,
                                   const std::optional<std::string>& sub_address = std::nullopt,
                                   const std::string& tooltip = "tip");

// Runs a Python script with the system interpreter (which has python-docx)
// and returns what it printed; fails the test when it exits with an error.
std::string run_python(const std::string& script, const std::vector<std::string>& args);

// Reads a package as Python does: every XML part parsed by lxml (which,
// unlike pugixml, refuses what XML 1.0 forbids, such as "&#1;"), and, when
// `with_python_docx`, the document loaded by python-docx. Returns the text of
// its body paragraphs (links included), one per line; fails the test on any
// error.
std::string read_with_python(const std::string& package, bool with_python_docx);

// The link targets of a PDF that LibreOffice exports from `package`, a
// leading "./" left out.
std::vector<std::string> libreoffice_pdf_links(const std::string& package);

}  // namespace parvello::testing
