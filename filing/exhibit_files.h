// The PDF behind each exhibit file of a filing, or the reason there is none.
//
// A PDF exhibit is taken as it is. A document, spreadsheet, presentation or
// text file is converted by LibreOffice into a private temporary folder
// first, and so is an image, whose picture then goes on a page of the
// filing's own size. An exhibit is left out, with a reason the court can
// read on the sheet that stands for it, when its file does not exist, is a
// folder or not a regular file (a FIFO, a device), has a name too long for
// the file system, is empty, is named a PDF but is not one, is of a kind
// LibreOffice does not convert, or fails to convert.
//
// An exhibit file that is a symbolic link to a file outside its folder is
// taken, with a warning that names both.
//
// With OCR, make_searchable takes all the exhibit files of a filing at once:
// the pages of each that show an image but hold no text
// (office/pdf/image_pages.h) are gathered into one PDF in a private
// temporary folder (office/pdf/page_batch.h), OCRmyPDF reads that in one
// run (office/convert/ocr.h), since each run pays most of a second to start,
// and the pages read are put back on each exhibit's own PDF, which keeps its
// bookmarks, links and labels; that copy is taken instead. A PDF whose
// pages all have text is taken as it is. A picture is first set on its page
// of the filing's size, and that page is read. When the one run fails and
// more than one exhibit was in it, each is read on its own, so that the
// exhibit at fault is named and the others still get their text; a run that
// used up its time limit is not tried again, and each of its exhibits gets
// the problem. An exhibit OCR fails on is taken without text (the PDF or
// the picture) and the problem says why.
//
// The converted PDFs stay until the object goes: the filing reads their
// pages while it is written.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/status.h"
#include "core/env.h"
#include "office/pdf/page_batch.h"
#include "office/pdf/pdf_assembly.h"

namespace parvello::filing {

struct ExhibitFile {
  std::string pdf;     // the PDF to take its pages from; "" when there is none
  bool image = false;  // the PDF holds a picture, to be set on a page of the filing's size
  std::string reason;  // why there is none, in the words of the sheet standing for it
  std::string detail;  // the same with what the filer needs to know
  std::optional<std::string> warning;  // a link to a file outside the folder
  std::optional<std::string> problem;  // what it lacks though included: text OCR could not add
};

class ExhibitFiles {
 public:
  // Conversions are made in private folders of `env`, which must outlive
  // the files. For OCR, a picture is set on a page of `page_size`.
  ExhibitFiles(Env& env, office::PageSize page_size) : env_(env), page_size_(page_size) {}
  ExhibitFile find(const std::string& file);
  // Each of `files` that has pages without text takes its PDF with them
  // made searchable, or the problem why not; files without a PDF are
  // passed over.
  void make_searchable(std::vector<ExhibitFile>& files);

 private:
  // An exhibit's PDF as OCR reads it, and its pages to read.
  struct Unread {
    ExhibitFile* found;
    office::PagesOfPdf pages;
  };

  // The PDF LibreOffice made of `file`; throws OfficeError saying why not.
  std::string convert(const std::string& file);
  // The exhibits of `files` with pages to read; a picture whose page could
  // not be made gets its problem instead.
  std::vector<Unread> pages_to_read(std::vector<ExhibitFile>& files, std::optional<PrivateFolder>& pictures);
  // The PDF OCR reads: the PDF found, or the page its picture goes on.
  Result<std::string> pdf_to_read(const ExhibitFile& found, int number, std::optional<PrivateFolder>& pictures);
  // One run of OCRmyPDF over the pages of `unread`, which then take their
  // searchable PDFs; the run's failure, after which none has changed. An
  // exhibit whose pages cannot be put back gets its problem.
  Status read_in_one_run(const std::vector<Unread>& unread);
  // How long OCRmyPDF may take over the pages of `unread`.
  static std::chrono::seconds time_limit(const std::vector<Unread>& unread);

  Env& env_;
  office::PageSize page_size_;
  std::vector<PrivateFolder> conversions_;  // one folder each: "Ex. 5.docx" and "Ex. 5.xlsx" both make "Ex. 5.pdf"
};

// The plain reason on the sheet for a PDF that could not be read: damage
// is said as such, without what the reader found.
std::string plain_reason(const Status& failure);

}  // namespace parvello::filing
