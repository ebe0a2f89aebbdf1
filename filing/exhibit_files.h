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
// With OCR, a PDF (converted or not) that has pages showing an image but no
// text (office/pdf/image_pages.h) is run through OCRmyPDF
// (office/convert/ocr.h) into a private temporary folder, and its result is
// taken instead; a PDF whose pages all have text is taken as it is. A
// picture is first set on its page of the filing's size, and that page is
// read. When OCR fails, the PDF (or the picture) is taken without text and
// the problem says why.
//
// The converted PDFs stay until the object goes: the filing reads their
// pages while it is written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/status.h"
#include "core/env.h"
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
  // the files. With `ocr`, a picture is set on a page of `page_size`.
  ExhibitFiles(Env& env, bool ocr, office::PageSize page_size) : env_(env), ocr_(ocr), page_size_(page_size) {}
  ExhibitFile find(const std::string& file);

 private:
  // The PDF LibreOffice made of `file`; throws OfficeError saying why not.
  std::string convert(const std::string& file);
  void make_searchable(ExhibitFile& found);
  // The PDF OCR reads: the PDF found, or the page its picture goes on.
  Result<std::string> pdf_to_read(const ExhibitFile& found, const PrivateFolder& folder);

  Env& env_;
  bool ocr_;
  office::PageSize page_size_;
  std::vector<PrivateFolder> conversions_;  // one folder each: "Ex. 5.docx" and "Ex. 5.xlsx" both make "Ex. 5.pdf"
};

// The plain reason on the sheet for a PDF that could not be read: damage
// is said as such, without what the reader found.
std::string plain_reason(const Status& failure);

}  // namespace parvello::filing
