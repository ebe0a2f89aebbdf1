// What a court's preflight asks of a PDF file, read once: its size and
// pages, which pages show an image but hold no text, its fonts that are not
// embedded, bookmarks, page labels, links that leave the file, active
// content, encryption, PDF/A identification and output intent, and how it
// opens. The facts only; what a court makes of them is decided above
// office/ (filing/preflight.h).
//
// Which pages show an image without text is judged as image_pages.h says,
// which fonts are not embedded as pdf_fonts.h says.
//
// Reading the text of every page that shows an image is most of the time a
// scanned file takes, so it is done only when asked.
//
// Entry point:
//   read_pdf_facts(path, image_text)  Result: the facts; not_found, io_error or corrupt
//                         (a regular file that cannot be read) with the
//                         reason, "Could not read PDF <path>: it is
//                         encrypted and needs a password" among them
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/status.h"
#include "office/pdf/active_content.h"
#include "office/pdf/pdf_fonts.h"
#include "office/pdf/pdf_link_list.h"

namespace parvello::office {

struct PdfFacts {
  long long size = 0;  // bytes
  int page_count = 0;
  bool encrypted = false;  // even when it opens without a password
  std::vector<int> image_pages_without_text;  // from 1
  std::vector<PdfFont> fonts_not_embedded;
  std::vector<std::string> bookmark_titles;  // every bookmark, depth first
  bool has_page_labels = false;
  std::vector<std::string> page_labels;  // one per page; "" without labels
  std::vector<PdfLink> outside_links;  // web addresses, other files, programs
  std::vector<ActiveContent> active_content;
  std::optional<std::string> pdfa;  // the XMP identification: "2b", "1a", "3u"
  bool has_pdfa_output_intent = false;
  bool opens_with_bookmarks = false;  // /PageMode /UseOutlines
};

// Whether to read the text of the pages that show an image; without it,
// image_pages_without_text stays empty.
enum class ImageText { read, skip };

Result<PdfFacts> read_pdf_facts(const std::string& path, ImageText image_text);

}  // namespace parvello::office
