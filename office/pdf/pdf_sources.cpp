#include "office/pdf/pdf_sources.h"

#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include "office/files/readable_file.h"

namespace parvello::office {

namespace {

// A file QPDF had to repair on opening is read through once, so that a
// stream it cannot read fails here, for this source, and not in the middle
// of writing the assembly.
void read_through(QPDF& pdf) {
  Pl_Discard discard;
  QPDFWriter writer(pdf);
  writer.setOutputPipeline(&discard);
  writer.write();
}

Status damaged(const std::string& detail) { return Status::corrupt("it is damaged (" + detail + ")"); }

// A page tree whose leaf is no dictionary (an object lost to damage) gives
// a page that cannot be copied.
Status check_pages(std::vector<QPDFObjectHandle> pages) {
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!pages[i].isDictionary()) return damaged("page " + std::to_string(i + 1) + " cannot be read");
  }
  return Status();
}

}  // namespace

PdfSources::PdfSources() = default;
PdfSources::~PdfSources() = default;

Result<QPDF*> PdfSources::open(const std::string& path) {
  release();
  // Looked at before QPDF opens it by name: a FIFO would make the open wait.
  if (Status readable = check_regular_file(path); !readable.ok()) return readable;
  auto input = std::make_shared<ClosedFileInputSource>(path.c_str());
  input->stayOpen(true);
  open_input_ = input;
  auto pdf = std::make_unique<QPDF>();
  pdf->setSuppressWarnings(true);
  try {
    pdf->processInputSource(input);
    const std::vector<QPDFObjectHandle>& pages = pdf->getAllPages();
    if (pages.empty()) return Status::refused("it has no pages");
    if (Status readable = check_pages(pages); !readable.ok()) return readable;
    if (pdf->anyWarnings()) read_through(*pdf);
  } catch (const QPDFExc& error) {
    if (error.getErrorCode() == qpdf_e_password) return Status::refused("it is encrypted and needs a password");
    return damaged(error.getMessageDetail());
  } catch (const std::exception& error) {
    return damaged(error.what());
  }
  sources_.push_back(std::move(pdf));
  return sources_.back().get();
}

void PdfSources::release() {
  if (open_input_ && sources_.size() > kMaxOpenFiles) open_input_->stayOpen(false);
  open_input_.reset();
}

}  // namespace parvello::office
