// The PDFs whose pages an assembly copies. Internal to office/pdf.
//
// Every source stays readable until the assembly has been written (QPDF
// copies page data from it while writing). The first kMaxOpenFiles sources
// keep their files open, as the qpdf program does; each one after them
// holds its file open only while its pages are copied, and reopens it for
// each read after that, so that hundreds of sources do not run out of file
// handles.
#pragma once

#include <cstddef>
#include <memory>
#include <qpdf/ClosedFileInputSource.hh>
#include <qpdf/QPDF.hh>
#include <string>
#include <vector>

#include "core/status.h"

namespace parvello::office {

class PdfSources {
 public:
  static constexpr std::size_t kMaxOpenFiles = 200;

  PdfSources();
  ~PdfSources();

  // The PDF at `path`, its file open until release(). Fails with the reason
  // alone: refused "it is encrypted and needs a password" or "it has no
  // pages"; corrupt "it is damaged (<what QPDF found>)"; why the file cannot
  // be read (readable_file.h).
  Result<QPDF*> open(const std::string& path);
  // Done with copying from the source last opened.
  void release();

 private:
  std::vector<std::unique_ptr<QPDF>> sources_;
  std::shared_ptr<ClosedFileInputSource> open_input_;
};

}  // namespace parvello::office
