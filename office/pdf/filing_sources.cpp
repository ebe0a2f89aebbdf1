/*
 * Opens exhibits one at a time, converting those that need it, and turns a failure into a reason
 * on that exhibit, so that one bad file does not end the filing. open() picks the way; convert()
 * and open_pdf_file() throw the reason as an exception, which open() stores. open_input_ follows
 * the file last opened, so copying from a source belongs between its open() and the next release()
 * or open().
 */
#include "office/pdf/filing_sources.h"

#include <array>
#include <filesystem>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include "core/text.h"
#include "office/convert/libreoffice.h"
#include "office/files/office_error.h"
#include "office/pdf/pdf_link_list.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

// The kinds of file LibreOffice turns into a PDF for a filing.
constexpr std::array<const char*, 13> kConvertible = {".docx", ".doc", ".xlsx", ".xls",  ".pptx", ".odt", ".txt",
                                                      ".jpg",  ".jpeg", ".png", ".tif", ".tiff", ".rtf"};
// Goes by the extension alone, in any letter case: "Scan.TIF" gives ".tif" and matches.
bool is_convertible(const std::string& path) {
  const std::string extension = to_lower_ascii(fs::path(path).extension().string());
  for (const char* kind : kConvertible) {
    if (extension == kind) return true;
  }
  return false;
}

// A file QPDF had to repair on opening is read through once, so that a
// stream it cannot read fails here, for this exhibit, and not in the middle
// of writing the filing.
void read_through(QPDF& pdf) {
  Pl_Discard discard;
  QPDFWriter writer(pdf);
  writer.setOutputPipeline(&discard);
  writer.write();
}

}  // namespace

// With 200 exhibits all files stay open; with 201 each is closed on release.
ExhibitSources::ExhibitSources(std::size_t exhibits) : keep_files_open_(exhibits <= kMaxOpenFiles) {}
ExhibitSources::~ExhibitSources() = default;

ExhibitSource& ExhibitSources::open(const std::string& file) {
  release();
  sources_.push_back(std::make_unique<ExhibitSource>());
  ExhibitSource& source = *sources_.back();
  std::error_code ec;
  try {
    if (fs::is_directory(file, ec)) {
      source.problem = "it is a folder, not a file";
    } else if (!fs::is_regular_file(file, ec)) {
      source.problem = "the file does not exist";
    } else if (looks_like_pdf(file)) {
      source.pdf = open_pdf_file(file);
    } else if (is_convertible(file)) {
      source.pdf = open_pdf_file(convert(file));
    } else {
      source.problem = "it is not a PDF, and files of this kind are not converted";
    }
  } catch (const std::exception& error) {
    // A source has a PDF or a problem, never both.
    source.pdf.reset();
    source.problem = error.what();
  }
  return source;
}

void ExhibitSources::release() {
  // Closing does not end the source: QPDF shares the input object, which opens the file again at
  // its next read.
  if (open_input_ && !keep_files_open_) open_input_->stayOpen(false);
  open_input_.reset();
}

std::unique_ptr<QPDF> ExhibitSources::open_pdf_file(const std::string& path) {
  auto input = std::make_shared<ClosedFileInputSource>(path.c_str());
  input->stayOpen(true);
  // Set before parsing, so that release() also lets go of a file that fails to parse.
  open_input_ = input;
  auto pdf = std::make_unique<QPDF>();
  pdf->setSuppressWarnings(true);
  try {
    pdf->processInputSource(input);
    // The pages are walked before warnings are asked for, so that damage met on the walk leads to
    // the read-through too.
    if (pdf->getAllPages().empty()) throw OfficeError("it has no pages");
    if (pdf->anyWarnings()) read_through(*pdf);
  } catch (const QPDFExc& error) {
    if (error.getErrorCode() == qpdf_e_password) throw OfficeError("it is encrypted and needs a password");
    throw OfficeError("it is damaged (" + error.getMessageDetail() + ")");
  } catch (const OfficeError&) {
    // Passed on as it is; the handler below would report "it has no pages" as damage.
    throw;
  } catch (const std::exception& error) {
    throw OfficeError(std::string("it is damaged (") + error.what() + ")");
  }
  return pdf;
}

std::string ExhibitSources::convert(const std::string& file) {
  // The private folder is made at the first conversion and serves the later ones.
  if (!conversions_) conversions_.emplace(value_or_throw(system_env().make_private_folder("filing")));
  // One folder per conversion: "Ex. 5.docx" and "Ex. 5.xlsx" both become "Ex. 5.pdf".
  const std::string folder = conversions_->file(std::to_string(++conversion_count_));
  fs::create_directory(folder);
  Conversion conversion;
  conversion.input = file;
  conversion.output_dir = folder;
  conversion.target = "pdf";
  try {
    return convert_with_libreoffice(conversion);
  } catch (const OfficeError& error) {
    throw OfficeError(std::string("it could not be converted to PDF: ") + error.what());
  }
}

}  // namespace parvello::office
