/*
 * Loads a PDF held in memory into poppler, then makes, reads and frees one page at a time. Both
 * readers go through opened(), which turns a file that cannot be used into a corrupt status. After
 * that a page poppler cannot make gives an empty string, so each text keeps its page's place in
 * the result.
 */
#include "office/pdf/pdf_text.h"

#include <climits>
#include <memory>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

namespace parvello::office {

namespace {

void ignore_message(const std::string&, void*) {}

void quiet_poppler() {
  // The handler holds for the whole process, so a static sets it once, on the first document
  // opened, even when threads race.
  static const bool quieted = [] {
    poppler::set_debug_error_function(ignore_message, nullptr);
    return true;
  }();
  (void)quieted;
}

Status unreadable(const std::string& path, const std::string& why) {
  return Status::corrupt("Could not read PDF " + path + ": " + why);
}

std::string page_text(const poppler::page& page) {
  // An empty rectangle asks poppler for the whole page.
  const poppler::byte_array utf8 = page.text(poppler::rectf(), poppler::page::raw_order_layout).to_utf8();
  return std::string(utf8.begin(), utf8.end());
}

// The document reads `pdf.bytes` in place; they outlive it.
Result<std::unique_ptr<poppler::document>> opened(const PdfBytes& pdf) {
  quiet_poppler();
  // poppler takes the length as an int; 2147483648 bytes would turn negative in the cast below.
  if (pdf.bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    return unreadable(pdf.path, "the file is larger than the text reader can take (2 GB)");
  }
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(pdf.bytes.data(), static_cast<int>(pdf.bytes.size())));
  if (!document) return unreadable(pdf.path, "not a PDF, or damaged beyond repair");
  if (document->is_locked()) return unreadable(pdf.path, "it is encrypted and needs a password");
  return document;
}

}  // namespace

Result<std::vector<std::string>> read_page_texts(const PdfBytes& pdf, const std::vector<int>& pages) {
  Result<std::unique_ptr<poppler::document>> document = opened(pdf);
  if (!document.ok()) return document.status();
  const int count = (*document)->pages();
  std::vector<std::string> texts;
  texts.reserve(pages.size());
  for (int index : pages) {
    // With 3 pages, the list {2, 5, 0} gives the last page's text, an empty string, then the first
    // page's.
    std::unique_ptr<poppler::page> page(index >= 0 && index < count ? (*document)->create_page(index) : nullptr);
    texts.push_back(page ? page_text(*page) : std::string());
  }
  return texts;
}

Result<std::vector<std::string>> read_page_texts(const PdfBytes& pdf) {
  Result<std::unique_ptr<poppler::document>> document = opened(pdf);
  if (!document.ok()) return document.status();
  const int pages = (*document)->pages();
  std::vector<std::string> texts;
  // A negative count would become a huge size_t.
  texts.reserve(static_cast<std::size_t>(pages > 0 ? pages : 0));
  for (int index = 0; index < pages; ++index) {
    std::unique_ptr<poppler::page> page((*document)->create_page(index));
    texts.push_back(page ? page_text(*page) : std::string());
  }
  return texts;
}

}  // namespace parvello::office
