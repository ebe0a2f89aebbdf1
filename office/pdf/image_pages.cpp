/*
 * Finds scanned pages in two passes over the same bytes: QPDF picks the pages that show an image,
 * then the text of those pages alone is read and the ones without any are kept. Page numbers count
 * from 0 between the passes and from 1 in the result.
 */
#include "office/pdf/image_pages.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include "core/text.h"
#include "office/files/office_error.h"
#include "office/pdf/pdf_text.h"
#include "office/pdf/qpdf_files.h"

namespace parvello::office {

bool shows_image(QPDFObjectHandle page, const ResourcesVisitor& each_resources) {
  QPDFPageObjectHelper helper(page);
  bool image = false;
  each_resources(helper.getAttribute("/Resources", false));
  // The true makes QPDF go into forms within forms, so an image nested at any depth counts.
  helper.forEachXObject(true, [&](QPDFObjectHandle& object, QPDFObjectHandle&, const std::string&) {
    if (object.getDict().getKey("/Subtype").isNameAndEquals("/Image")) {
      // The walk goes on after the first image, because each_resources must still see the forms
      // that follow.
      image = true;
    } else {
      each_resources(object.getDict().getKey("/Resources"));
    }
  });
  return image;
}

Result<std::vector<int>> without_text(const PdfBytes& bytes, const std::vector<int>& pages) {
  std::vector<int> found;
  if (pages.empty()) return found;
  Result<std::vector<std::string>> texts = read_page_texts(bytes, pages);
  if (!texts.ok()) return texts.status();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // texts runs parallel to pages; index 4 is reported as page 5.
    if (trim((*texts)[i]).empty()) found.push_back(pages[i] + 1);
  }
  return found;
}

Result<std::vector<int>> read_image_pages_without_text(const std::string& path) {
  Result<PdfBytes> bytes = read_pdf_bytes(path);
  if (!bytes.ok()) return bytes.status();
  std::vector<int> image_pages;
  try {
    std::unique_ptr<QPDF> pdf = open_pdf_bytes(bytes->path, bytes->bytes);
    std::vector<QPDFObjectHandle> pages = pdf->getAllPages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (shows_image(pages[i], [](QPDFObjectHandle) {})) image_pages.push_back(static_cast<int>(i));
    }
  } catch (const OfficeError& error) {
    return Status::corrupt(error.what());
  } catch (const std::exception& error) {
    return Status::corrupt("Could not read PDF " + path + ": " + error.what());
  }
  return without_text(*bytes, image_pages);
}

}  // namespace parvello::office
