#include "office/pdf/pdf_facts.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <regex>
#include <set>

#include "core/text.h"
#include "office/files/office_error.h"
#include "office/pdf/pdf_bytes.h"
#include "office/pdf/pdf_outline.h"
#include "office/pdf/pdf_readers.h"
#include "office/pdf/pdf_text.h"
#include "office/pdf/qpdf_files.h"

namespace parvello::office {

namespace {

// The fonts a PDF may use without embedding them, as viewers have them.
bool is_standard_font(const std::string& name) {
  static const std::set<std::string> kStandard = {
      "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
      "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
      "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique",
      "Symbol", "ZapfDingbats"};
  return kStandard.count(name) > 0;
}

// A subset's name is six capitals and "+" before the font's:
// "ABCDEF+Garamond" is a subset of "Garamond".
constexpr std::size_t kSubsetTagLength = 6;

std::string font_name(QPDFObjectHandle font) {
  QPDFObjectHandle base = font.getKey("/BaseFont");
  std::string name = base.isName() ? base.getName().substr(1) : "(unnamed)";
  const std::size_t plus = name.find('+');
  if (plus == kSubsetTagLength) name = name.substr(plus + 1);
  return name;
}

bool is_embedded(QPDFObjectHandle font) {
  if (font.getKey("/Subtype").isNameAndEquals("/Type3")) return true;
  if (font.getKey("/Subtype").isNameAndEquals("/Type0")) {
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (!descendants.isArray() || descendants.getArrayNItems() < 1) return false;
    font = descendants.getArrayItem(0);
  }
  QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
  if (!descriptor.isDictionary()) return false;
  return descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") || descriptor.hasKey("/FontFile3");
}

// The fonts and images of the pages, each font judged once.
class PageResources {
 public:
  // Whether the page shows an image; notes its fonts.
  bool read_page(QPDFObjectHandle page, int number) {
    QPDFPageObjectHelper helper(page);
    bool image = false;
    note_fonts(helper.getAttribute("/Resources", false), number);
    helper.forEachXObject(true, [&](QPDFObjectHandle& object, QPDFObjectHandle&, const std::string&) {
      if (object.getDict().getKey("/Subtype").isNameAndEquals("/Image")) {
        image = true;
      } else {
        note_fonts(object.getDict().getKey("/Resources"), number);
      }
    });
    return image;
  }

  std::vector<PdfFont> not_embedded;

 private:
  void note_fonts(QPDFObjectHandle resources, int page) {
    if (!resources.isDictionary()) return;
    QPDFObjectHandle fonts = resources.getKey("/Font");
    if (!fonts.isDictionary()) return;
    for (auto [key, font] : fonts.ditems()) {
      if (!font.isDictionary()) continue;
      if (font.isIndirect() && !seen_.insert(font.getObjGen()).second) continue;
      if (is_embedded(font)) continue;
      const std::string name = font_name(font);
      if (!names_.insert(name).second) continue;
      not_embedded.push_back({name, page, is_standard_font(name)});
    }
  }

  std::set<QPDFObjGen> seen_;
  std::set<std::string> names_;
};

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
    return std::nullopt;
  }
  static const std::regex kPart(R"(pdfaid:part\s*(?:=\s*["']|>)\s*(\d+))");
  static const std::regex kConformance(R"(pdfaid:conformance\s*(?:=\s*["']|>)\s*([A-Za-z]))");
  std::smatch part;
  if (!std::regex_search(xmp, part, kPart)) return std::nullopt;
  std::smatch conformance;
  std::string level = part[1];
  if (std::regex_search(xmp, conformance, kConformance)) level += to_lower_ascii(conformance[1].str());
  return level;
}

bool has_pdfa_output_intent(QPDF& pdf) {
  QPDFObjectHandle intents = pdf.getRoot().getKey("/OutputIntents");
  if (!intents.isArray()) return false;
  for (QPDFObjectHandle intent : intents.aitems()) {
    if (intent.isDictionary() && intent.getKey("/S").isNameAndEquals("/GTS_PDFA1") &&
        intent.getKey("/DestOutputProfile").isStream()) {
      return true;
    }
  }
  return false;
}

// What QPDF reads of the file, parsed once; the pages that show an image
// are listed (from 0) for the text reader.
std::vector<int> read_structure(const PdfBytes& bytes, PdfFacts& facts) {
  std::unique_ptr<QPDF> pdf = open_pdf_bytes(bytes.path, bytes.bytes);
  facts.encrypted = pdf->isEncrypted();
  std::vector<QPDFObjectHandle> pages = pdf->getAllPages();
  facts.page_count = static_cast<int>(pages.size());
  PageResources resources;
  std::vector<int> image_pages;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (resources.read_page(pages[i], static_cast<int>(i) + 1)) image_pages.push_back(static_cast<int>(i));
  }
  facts.fonts_not_embedded = std::move(resources.not_embedded);
  flatten(read_outline(*pdf, 0).top, facts.bookmark_titles);
  QPDFObjectHandle root = pdf->getRoot();
  facts.has_page_labels = root.getKey("/PageLabels").isDictionary();
  facts.opens_with_bookmarks = root.getKey("/PageMode").isNameAndEquals("/UseOutlines");
  facts.pdfa = pdfa_identification(*pdf);
  facts.has_pdfa_output_intent = has_pdfa_output_intent(*pdf);
  if (facts.has_page_labels) facts.page_labels = page_labels_of(*pdf);
  for (PdfLink& link : links_of(*pdf, bytes.path).links) {
    if (link.kind != PdfLinkKind::internal) facts.outside_links.push_back(std::move(link));
  }
  facts.active_content = active_content_of(*pdf, bytes.path);
  return image_pages;
}

Status read_text_of_image_pages(const PdfBytes& bytes, const std::vector<int>& image_pages, PdfFacts& facts) {
  if (image_pages.empty()) return {};
  Result<std::vector<std::string>> texts = read_page_texts(bytes, image_pages);
  if (!texts.ok()) return texts.status();
  for (std::size_t i = 0; i < image_pages.size(); ++i) {
    if (trim((*texts)[i]).empty()) facts.image_pages_without_text.push_back(image_pages[i] + 1);
  }
  return {};
}

}  // namespace

Result<PdfFacts> read_pdf_facts(const std::string& path, ImageText read_image_text) {
  Result<PdfBytes> bytes = read_pdf_bytes(path);
  if (!bytes.ok()) return bytes.status();
  PdfFacts facts;
  facts.size = static_cast<long long>(bytes->bytes.size());
  std::vector<int> image_pages;
  try {
    image_pages = read_structure(*bytes, facts);
  } catch (const OfficeError& error) {
    return Status::corrupt(error.what());
  } catch (const std::exception& error) {
    return Status::corrupt("Could not read PDF " + path + ": " + error.what());
  }
  if (read_image_text == ImageText::read) {
    if (Status read = read_text_of_image_pages(*bytes, image_pages, facts); !read.ok()) return read;
  }
  return facts;
}

}  // namespace parvello::office
