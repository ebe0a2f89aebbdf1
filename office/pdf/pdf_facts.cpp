/*
 * Collects what a preflight wants to know of a PDF: its structure through QPDF, then which of its
 * image pages lack text. read_pdf_facts starts from a path, loads and parses the file, and reports
 * failure as a Status; facts_of_written starts from a QPDF already in memory and throws
 * OfficeError instead. Both pass through read_structure, which fills the facts and returns the
 * image pages that read_text_of_image_pages needs, so it has to run first.
 */
#include "office/pdf/pdf_facts.h"

#include <qpdf/Buffer.hh>
#include <filesystem>
#include <regex>

#include "core/text.h"
#include "office/files/office_error.h"
#include "office/pdf/image_pages.h"
#include "office/pdf/pdf_bytes.h"
#include "office/pdf/pdf_fonts.h"
#include "office/pdf/pdf_outline.h"
#include "office/pdf/pdf_readers.h"
#include "office/pdf/pdf_text.h"
#include "office/pdf/qpdf_files.h"

namespace parvello::office {

namespace {

// A parent comes before its kids: A with kids A1 and A2, followed by B, gives A, A1, A2, B.
void flatten(const std::vector<PdfBookmark>& bookmarks, std::vector<std::string>& titles) {
  for (const PdfBookmark& bookmark : bookmarks) {
    titles.push_back(bookmark.title);
    flatten(bookmark.kids, titles);
  }
}

// "2b" from the XMP's pdfaid:part and pdfaid:conformance, written as
// attributes or as elements; none without a part.
std::optional<std::string> pdfa_identification(QPDF& pdf) {
  QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
  if (!metadata.isStream()) return std::nullopt;
  std::string xmp;
  try {
    std::shared_ptr<Buffer> data = metadata.getStreamData();
    xmp.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  } catch (const std::exception&) {
    // Metadata whose stream cannot be decoded counts as no identification, so the other facts can
    // still be read.
    return std::nullopt;
  }
  // Both pdfaid:part="2" and <pdfaid:part>2 match and capture 2.
  static const std::regex kPart(R"(pdfaid:part\s*(?:=\s*["']|>)\s*(\d+))");
  static const std::regex kConformance(R"(pdfaid:conformance\s*(?:=\s*["']|>)\s*([A-Za-z]))");
  std::smatch part;
  if (!std::regex_search(xmp, part, kPart)) return std::nullopt;
  std::smatch conformance;
  std::string level = part[1];
  // A conformance of B makes "2" into "2b"; without one the part stands alone.
  if (std::regex_search(xmp, conformance, kConformance)) level += to_lower_ascii(conformance[1].str());
  return level;
}

bool has_pdfa_output_intent(QPDF& pdf) {
  QPDFObjectHandle intents = pdf.getRoot().getKey("/OutputIntents");
  if (!intents.isArray()) return false;
  for (QPDFObjectHandle intent : intents.aitems()) {
    // Both are needed, the subtype and an embedded profile; an entry with just one of them is
    // passed over and the next is tried. Later parts of PDF/A use the name /GTS_PDFA1 as well.
    if (intent.isDictionary() && intent.getKey("/S").isNameAndEquals("/GTS_PDFA1") &&
        intent.getKey("/DestOutputProfile").isStream()) {
      return true;
    }
  }
  return false;
}

// What QPDF reads of the file, parsed once; the pages that show an image
// are listed (from 0) for the text reader.
std::vector<int> read_structure(QPDF& pdf, const std::string& path, PdfFacts& facts) {
  std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
  facts.page_count = static_cast<int>(pages.size());
  UnembeddedFonts fonts;
  std::vector<int> image_pages;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    // Fonts are noted through the callback while the page is searched for images. The two count
    // differently: the third page is 3 for the fonts and 2 in image_pages.
    if (shows_image(pages[i], [&](QPDFObjectHandle resources) { fonts.note(resources, number); })) {
      image_pages.push_back(static_cast<int>(i));
    }
  }
  facts.fonts_not_embedded = std::move(fonts.found);
  flatten(read_outline(pdf, 0).top, facts.bookmark_titles);
  QPDFObjectHandle root = pdf.getRoot();
  facts.has_page_labels = root.getKey("/PageLabels").isDictionary();
  facts.opens_with_bookmarks = root.getKey("/PageMode").isNameAndEquals("/UseOutlines");
  facts.pdfa = pdfa_identification(pdf);
  facts.has_pdfa_output_intent = has_pdfa_output_intent(pdf);
  if (facts.has_page_labels) facts.page_labels = page_labels_of(pdf);
  // The loop keeps the temporary result of links_of alive until it ends, and nothing else reads
  // it, so its links can be moved out.
  for (PdfLink& link : links_of(pdf, path).links) {
    if (link.kind != PdfLinkKind::internal) facts.outside_links.push_back(std::move(link));
  }
  facts.active_content = active_content_of(pdf, path);
  return image_pages;
}

Status read_text_of_image_pages(const PdfBytes& bytes, const std::vector<int>& image_pages, PdfFacts& facts) {
  Result<std::vector<int>> found = without_text(bytes, image_pages);
  if (!found.ok()) return found.status();
  facts.image_pages_without_text = std::move(found).value();
  return {};
}

}  // namespace

Result<PdfFacts> read_pdf_facts(const std::string& path, ImageText read_image_text) {
  Result<PdfBytes> bytes = read_pdf_bytes(path);
  if (!bytes.ok()) return bytes.status();
  PdfFacts facts;
  facts.size = static_cast<long long>(bytes->bytes.size());
  // Declared outside the try, as `bytes` is, because both are needed for the text after the QPDF
  // object is gone.
  std::vector<int> image_pages;
  try {
    std::unique_ptr<QPDF> pdf = open_pdf_bytes(bytes->path, bytes->bytes);
    facts.encrypted = pdf->isEncrypted();
    image_pages = read_structure(*pdf, path, facts);
  } catch (const OfficeError& error) {
    // An OfficeError's message is passed on as it stands; the general handler below adds the path
    // to messages that may lack it.
    return Status::corrupt(error.what());
  } catch (const std::exception& error) {
    return Status::corrupt("Could not read PDF " + path + ": " + error.what());
  }
  if (read_image_text == ImageText::read) {
    if (Status read = read_text_of_image_pages(*bytes, image_pages, facts); !read.ok()) return read;
  }
  return facts;
}

PdfFacts facts_of_written(QPDF& pdf, const std::string& path, ImageText read_image_text) {
  PdfFacts facts;
  std::error_code ec;
  // `pdf` does not tell the size of the file written from it, so the file must already be at
  // `path`. On failure the value stored is no size, hence the check of `ec` before anything else
  // is done.
  facts.size = static_cast<long long>(std::filesystem::file_size(path, ec));
  if (ec) throw OfficeError("Could not read PDF " + path + ": " + ec.message());
  const std::vector<int> image_pages = read_structure(pdf, path, facts);
  // The file is loaded only when there is an image page to look at: for a document of 300 pages
  // without images, its size is all that is read from `path`.
  if (read_image_text == ImageText::skip || image_pages.empty()) return facts;
  Result<PdfBytes> bytes = read_pdf_bytes(path);
  if (!bytes.ok()) throw OfficeError(bytes.status().message());
  if (Status read = read_text_of_image_pages(*bytes, image_pages, facts); !read.ok()) throw OfficeError(read.message());
  return facts;
}

}  // namespace parvello::office
