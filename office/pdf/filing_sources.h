// The PDF behind each exhibit of a filing, or the reason there is none.
// Internal to office/pdf.
//
// A PDF exhibit is read as it is; a document, spreadsheet, presentation,
// text or image file is converted by LibreOffice into a private temporary
// folder first. An exhibit is left out, with a reason a user understands,
// when its file is missing or a folder, of a kind LibreOffice does not
// convert, fails to convert, needs a password, has no pages, or is too
// damaged for its pages to be copied.
//
// Every source stays readable until the filing has been written (QPDF copies
// page data from it while writing). With many exhibits, a source holds its
// file open only while its pages are being copied and reopens it for each
// read after that, so that a filing of hundreds of exhibits does not run out
// of file handles.
#pragma once

#include <memory>
#include <optional>
#include <qpdf/ClosedFileInputSource.hh>
#include <qpdf/QPDF.hh>
#include <string>
#include <vector>

#include "office/files/system_env.h"

namespace parvello::office {

struct ExhibitSource {
  std::unique_ptr<QPDF> pdf;  // null when the exhibit cannot be included
  std::string problem;        // why not ("the file does not exist")
};

class ExhibitSources {
 public:
  // Up to this many exhibits keep their files open, as the qpdf program
  // does; beyond it, reopening for each read costs less than running out of
  // file handles.
  static constexpr std::size_t kMaxOpenFiles = 200;

  explicit ExhibitSources(std::size_t exhibits);
  ~ExhibitSources();

  // Opens the exhibit's PDF, converting the file when it is not one. The
  // file stays open until release().
  ExhibitSource& open(const std::string& file);
  // Done with copying from the source last opened: with many exhibits, its
  // file is closed, to be reopened when read again.
  void release();

 private:
  std::unique_ptr<QPDF> open_pdf_file(const std::string& path);
  std::string convert(const std::string& file);

  std::vector<std::unique_ptr<ExhibitSource>> sources_;
  bool keep_files_open_;
  std::shared_ptr<ClosedFileInputSource> open_input_;
  std::optional<PrivateFolder> conversions_;
  int conversion_count_ = 0;
};

}  // namespace parvello::office
