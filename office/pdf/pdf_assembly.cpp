// An assembly is the base PDF's QPDF object, to which pages are added; the
// links, labels and bookmarks wait until the file is written, when the
// base's active content goes too (after its links to files were pointed at
// pages or removed: some of them launch files).
#include "office/pdf/pdf_assembly.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "office/files/office_error.h"
#include "office/files/readable_file.h"
#include "office/pdf/active_content_removal.h"
#include "office/pdf/appended_pages.h"
#include "office/pdf/pdf_file_links.h"
#include "office/pdf/pdf_outline.h"
#include "office/pdf/pdf_readers.h"
#include "office/pdf/page_label_ranges.h"
#include "office/pdf/pdf_sources.h"
#include "office/pdf/pdf_volumes.h"
#include "office/pdf/pdfa.h"
#include "office/pdf/qpdf_files.h"
#include "office/pdf/text_sheet.h"

namespace parvello::office {

namespace {

// US Letter, for a base whose first page has no usable size.
constexpr PageSize kLetter{612, 792};
// The sizes a page may have, in points: an inch, and the 200 inches that
// PDF readers allow.
constexpr double kLeastPageSide = 72;
// 200 inches of 72 points.
constexpr double kMostPageSide = 14400;
// An image keeps this far from the page's edges, in points.
constexpr double kImageMargin = 36;

// The size a viewer shows the page at: its media box, turned with the page.
PageSize size_of(QPDFObjectHandle page) {
  QPDFPageObjectHelper helper(page);
  QPDFObjectHandle box = helper.getMediaBox();
  if (!box.isRectangle()) return kLetter;
  const QPDFObjectHandle::Rectangle rect = box.getArrayAsRectangle();
  PageSize size{std::abs(rect.urx - rect.llx), std::abs(rect.ury - rect.lly)};
  // One side under an inch is enough to fall back to Letter, while a side that is too long is only
  // cut to the limit. The negated test also catches a value that is not a number.
  if (!(size.width >= kLeastPageSide && size.height >= kLeastPageSide)) return kLetter;
  size.width = std::min(size.width, kMostPageSide);
  size.height = std::min(size.height, kMostPageSide);
  QPDFObjectHandle rotate = helper.getAttribute("/Rotate", false);
  // Both quarter turns swap the sides: 270 % 180 is 90, and -90 becomes -90 + 180 = 90. A half
  // turn gives 0 and leaves them.
  if (rotate.isInteger() && (rotate.getIntValue() % 180 + 180) % 180 == 90) std::swap(size.width, size.height);
  return size;
}

// The image XObject of `page` with the most pixels, or null.
QPDFObjectHandle largest_image(QPDFObjectHandle page) {
  // Resources inherited from the page tree count too; images inside forms are not looked for.
  QPDFObjectHandle xobjects = QPDFPageObjectHelper(page).getAttribute("/Resources", false).getKey("/XObject");
  QPDFObjectHandle largest = QPDFObjectHandle::newNull();
  double most = 0;
  if (!xobjects.isDictionary()) return largest;
  for (auto& [name, object] : xobjects.ditems()) {
    if (!object.isStream()) continue;
    QPDFObjectHandle dict = object.getDict();
    QPDFObjectHandle width = dict.getKey("/Width");
    QPDFObjectHandle height = dict.getKey("/Height");
    if (!dict.getKey("/Subtype").isNameAndEquals("/Image") || !width.isInteger() || !height.isInteger()) continue;
    // Multiplied as doubles, so that huge sides cannot overflow an integer.
    const double pixels = static_cast<double>(width.getIntValue()) * static_cast<double>(height.getIntValue());
    // Requiring both sides above zero keeps image_page from dividing by zero. Of images with
    // equally many pixels, the first one met stays.
    if (width.getIntValue() > 0 && height.getIntValue() > 0 && pixels > most) {
      most = pixels;
      largest = object;
    }
  }
  return largest;
}

// A page of `size` showing `image` (of `width` by `height` pixels) centred
// and as large as the margins allow.
QPDFObjectHandle image_page(QPDF& pdf, QPDFObjectHandle image, double width, double height, PageSize size) {
  // The tighter direction decides, and small images are enlarged. On a 612 by 792 page, an image
  // of 2550 by 3300 pixels gets min(540 / 2550, 720 / 3300) = 0.2118 and shows at 540 by about 699
  // points, 36 from the left edge and about 47 from the bottom.
  const double scale = std::min((size.width - 2 * kImageMargin) / width, (size.height - 2 * kImageMargin) / height);
  const double shown_width = width * scale;
  const double shown_height = height * scale;
  // An image is drawn into a unit square, so the matrix holds its shown size and its lower left
  // corner. std::to_string writes no exponents, which PDF numbers do not allow.
  const std::string content = "q " + std::to_string(shown_width) + " 0 0 " + std::to_string(shown_height) + " " +
                              std::to_string((size.width - shown_width) / 2) + " " +
                              std::to_string((size.height - shown_height) / 2) + " cm /Image Do Q\n";
  QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /XObject << >> >>");
  // The key must match the name that the content stream draws with Do.
  resources.getKey("/XObject").replaceKey("/Image", image);
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
  page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, size.width, size.height)));
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
  return pdf.makeIndirectObject(page);
}

// A page that QPDF cannot copy (a stream it cannot read, an object it
// cannot parse) is damage it found only then.
Status not_copied(const std::exception& error) {
  return Status::corrupt(std::string("it is damaged (") + error.what() + ")");
}

// Takes the links to URIs out of `page`; returns how many.
int remove_uri_links(QPDFObjectHandle page) {
  QPDFObjectHandle annotations = page.getKey("/Annots");
  if (!annotations.isArray()) return 0;
  std::vector<QPDFObjectHandle> kept;
  for (QPDFObjectHandle annotation : annotations.aitems()) {
    const bool uri = annotation.isDictionary() && annotation.getKey("/Subtype").isNameAndEquals("/Link") &&
                     annotation.getKey("/A").isDictionary() &&
                     annotation.getKey("/A").getKey("/S").isNameAndEquals("/URI");
    // Links with another action, other annotations and entries that are not dictionaries all stay.
    if (!uri) kept.push_back(annotation);
  }
  const int removed = annotations.getArrayNItems() - static_cast<int>(kept.size());
  // The page gets a new array instead of a change to the old one, which another page could share.
  // A page that loses nothing keeps its array.
  if (removed > 0) page.replaceKey("/Annots", QPDFObjectHandle::newArray(kept));
  return removed;
}

}  // namespace

// The state of one assembly. Pages count from 0: the base's come first, up to base_pages - 1, and
// appended ones follow. pdf is declared first and so destroyed last, after the links and sheets
// built on it.
class PdfAssembly::Impl {
 public:
  // This is QPDF's own list, which changes as pages are added or removed, so no iterator into it
  // may be held across either.
  const std::vector<QPDFObjectHandle>& pages() const { return pdf->getAllPages(); }
  int page_count() const { return static_cast<int>(pages().size()); }

  std::unique_ptr<QPDF> pdf;
  int base_pages = 0;
  PageSize size;
  PdfOutline base_outline;
  std::unique_ptr<FileLinks> links;
  // Empty until prepare_to_write has run.
  std::vector<ActiveContent> base_active_content;
  std::unique_ptr<TextSheets> sheets;
  PdfSources sources;
  // Keyed by page index; the map's ascending order is the one PageLabels needs.
  std::map<int, PageLabel> labels;
  // Keyed by the copy's object number in this assembly; sheets and image pages have no entry.
  std::map<QPDFObjGen, QPDFObjectHandle> originals;  // a copied page's page in its source
  // While unset, write() does not touch the outline the base came with; an empty list still
  // replaces it.
  std::optional<std::vector<PdfBookmark>> bookmarks;
  bool prepared = false;  // links pointed, active content removed, labels set
  bool remove_web_links = false;
  int web_links_removed = 0;
  std::optional<std::string> pdfa_title;
  std::vector<PdfFont> fonts_not_pdfa;
};

PdfAssembly::PdfAssembly(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The moves and the destructor are defined here because the unique_ptr can destroy an Impl only
// where its type is complete. A moved-from assembly holds no Impl and can only be assigned to or
// destroyed.
PdfAssembly::PdfAssembly(PdfAssembly&&) noexcept = default;
PdfAssembly& PdfAssembly::operator=(PdfAssembly&&) noexcept = default;
PdfAssembly::~PdfAssembly() = default;

Result<PdfAssembly> PdfAssembly::open(const std::string& base_pdf) {
  if (Status readable = check_regular_file(base_pdf); !readable.ok()) {
    return readable.with_context("Could not read PDF " + base_pdf);
  }
  auto impl = std::make_unique<Impl>();
  try {
    impl->pdf = open_pdf(base_pdf);
    impl->base_pages = impl->page_count();
    if (impl->base_pages == 0) return Status::corrupt("Could not read PDF " + base_pdf + ": it has no pages");
    for (QPDFObjectHandle page : impl->pages()) {
      // The steps that follow read and replace keys of each page, which takes a dictionary.
      if (!page.isDictionary()) return Status::corrupt("Could not read PDF " + base_pdf + ": a page cannot be read");
    }
    // QPDF flattens the page tree before it adds the first page, and then
    // compares the pages it found with the tree's count: a count that was
    // wrong (a reader passes over it) is made right first.
    impl->pdf->getRoot().getKey("/Pages").replaceKey("/Count", QPDFObjectHandle::newInteger(impl->base_pages));
    // The first page's size becomes that of all sheets and image pages, whatever sizes the other
    // pages have.
    impl->size = size_of(impl->pages().front());
    impl->links = std::make_unique<FileLinks>(*impl->pdf, base_pdf);
    impl->base_outline = read_outline(*impl->pdf, 0);
    impl->sheets = std::make_unique<TextSheets>(*impl->pdf, impl->size);
  } catch (const std::exception& error) {
    return Status::corrupt(error.what());
  }
  return PdfAssembly(std::move(impl));
}

int PdfAssembly::page_count() const { return impl_->page_count(); }
PageSize PdfAssembly::page_size() const { return impl_->size; }
const PdfOutline& PdfAssembly::base_outline() const { return impl_->base_outline; }
const std::vector<PdfFileLink>& PdfAssembly::base_file_links() const { return impl_->links->links(); }
const std::vector<ActiveContent>& PdfAssembly::base_active_content_removed() const {
  return impl_->base_active_content;
}

Result<AppendedPdf> PdfAssembly::append_pdf(const std::string& path) {
  Result<QPDF*> source = impl_->sources.open(path);
  if (!source.ok()) return source.status();
  AppendedPdf appended;
  // The count before appending is the index of the first new page: after 12 pages, an exhibit of 3
  // gets first_page 12 and takes 12 to 14.
  appended.first_page = page_count();
  try {
    AppendedPages pages = append_pages(*impl_->pdf, **source);
    const std::vector<QPDFObjectHandle>& originals = (*source)->getAllPages();
    // Copies and originals are paired by position, so append_pages must return its pages in the
    // source's order. page_costs() looks the originals up here.
    for (std::size_t i = 0; i < pages.pages.size(); ++i) impl_->originals[pages.pages[i].getObjGen()] = originals[i];
    appended.page_count = static_cast<int>(pages.pages.size());
    appended.outline = std::move(pages.outline);
    appended.outside_links_removed = pages.outside_links_removed;
    appended.active_content_removed = std::move(pages.active_content_removed);
  } catch (const std::exception& error) {
    // The source is released on failure as well, before the reason is returned.
    impl_->sources.release();
    return not_copied(error);
  }
  impl_->sources.release();
  return appended;
}

Result<AppendedPdf> PdfAssembly::append_image_page(const std::string& path) {
  Result<QPDF*> source = impl_->sources.open(path);
  if (!source.ok()) return source.status();
  AppendedPdf appended;
  appended.first_page = page_count();
  appended.page_count = 1;
  // Kept outside the try block so that a refusal, a failed copy and a success all pass the one
  // release below.
  Status status;
  try {
    // Only the first page of the source is searched, and one image taken from it.
    QPDFObjectHandle image = largest_image((*source)->getAllPages().front());
    if (image.isNull()) {
      status = Status::refused("it holds no image");
    } else {
      const double width = static_cast<double>(image.getDict().getKey("/Width").getIntValue());
      const double height = static_cast<double>(image.getDict().getKey("/Height").getIntValue());
      // The copy brings along the objects the image refers to, such as a soft mask.
      QPDFObjectHandle copy = impl_->pdf->copyForeignObject(image);
      // false adds the page at the end, where first_page expects it.
      impl_->pdf->addPage(image_page(*impl_->pdf, copy, width, height, impl_->size), false);
    }
  } catch (const std::exception& error) {
    status = not_copied(error);
  }
  impl_->sources.release();
  if (!status.ok()) return status;
  return appended;
}

int PdfAssembly::append_sheet(const std::string& title, const std::vector<std::string>& lines) {
  const int page = page_count();
  impl_->pdf->addPage(impl_->sheets->make(title, lines), false);
  return page;
}

// Cuts the assembly back to `count` pages but never into the base. With a base of 10 and 25 pages
// in all, take_back(18) removes indexes 24 down to 18, and take_back(4) stops at 10.
void PdfAssembly::take_back(int count) {
  while (page_count() > std::max(count, impl_->base_pages)) impl_->pdf->removePage(impl_->pages().back());
  // Labels of removed pages must go too, or they would start a range on whatever page is appended
  // there next.
  impl_->labels.erase(impl_->labels.lower_bound(count), impl_->labels.end());
}

void PdfAssembly::point_link_at(int link, int page) {
  // The page must already be in the assembly: at() throws for an index past the end, and a
  // negative one becomes huge and throws as well.
  impl_->links->point_at(link, impl_->pages().at(static_cast<std::size_t>(page)));
}

// Has to come before the first write, since apply_removals runs only once, in prepare_to_write.
void PdfAssembly::remove_link(int link) { impl_->links->remove(link); }

// Only sets a flag that prepare_to_write reads, so it has no effect after the first write.
void PdfAssembly::remove_web_links() { impl_->remove_web_links = true; }

// Stays 0 until the assembly has been prepared for writing.
int PdfAssembly::web_links_removed() const { return impl_->web_links_removed; }

// A second label for the same page replaces the first.
void PdfAssembly::label_pages(int first, const PageLabel& label) { impl_->labels[first] = label; }

void PdfAssembly::set_bookmarks(std::vector<PdfBookmark> top) { impl_->bookmarks = std::move(top); }

void PdfAssembly::prepare_to_write() {
  // Both ways of writing call this, and a second run would overwrite the list of removed content
  // with a search of pages already stripped.
  if (impl_->prepared) return;
  impl_->prepared = true;
  QPDF& pdf = *impl_->pdf;
  impl_->links->apply_removals(pdf);
  std::vector<ActiveContent>& removed = impl_->base_active_content;
  removed = remove_document_active_content(pdf);
  // Only the base's pages are searched here; append_pdf reports what was removed from the pages it
  // adds. Findings are numbered from 1, hence page + 1.
  for (int page = 0; page < impl_->base_pages; ++page) {
    for (ActiveContent& found : remove_page_active_content(impl_->pages()[static_cast<std::size_t>(page)], page + 1)) {
      removed.push_back(std::move(found));
    }
  }
  // Reads the base's label ranges before write() replaces them in the catalog.
  PageLabels labels(pdf, impl_->base_pages);
  for (const auto& [page, label] : impl_->labels) labels.add(page, label);
  labels.write(pdf);
  if (impl_->remove_web_links) {
    // Covers appended pages as well as the base's.
    for (QPDFObjectHandle page : impl_->pages()) impl_->web_links_removed += remove_uri_links(page);
  }
}

// Storing a title is what switches later writes to PDF/A.
void PdfAssembly::write_as_pdfa(const std::string& title) { impl_->pdfa_title = title; }

const std::vector<PdfFont>& PdfAssembly::fonts_not_pdfa() const { return impl_->fonts_not_pdfa; }

Status PdfAssembly::write(Env& env, const std::string& path, Replace replace) {
  try {
    prepare_to_write();
    QPDF& pdf = *impl_->pdf;
    // Not part of the one-time preparation: bookmarks set between two writes are taken up by the
    // second, unlike new labels.
    if (impl_->bookmarks) write_outline(pdf, *impl_->bookmarks, impl_->pages());
    if (!impl_->pdfa_title) {
      // QPDFWriter keeps the input's encryption by default, so a base that opens without a
      // password but is encrypted would otherwise pass that on to the result.
      write_pdf(env, pdf, path, replace, [](QPDFWriter& writer) { writer.setPreserveEncryption(false); });
      return Status();
    }
    // The sheets' fonts are embedded before the PDF is marked, as the marking returns the list of
    // fonts that do not meet PDF/A.
    embed_sheet_fonts(*impl_->sheets);
    impl_->fonts_not_pdfa = mark_pdfa_2b(pdf, *impl_->pdfa_title);
    write_pdf(env, pdf, path, replace, pdfa_writer_options);
  } catch (const std::exception& error) {
    // Any exception ends up as io_error, including one thrown while preparing or marking.
    return Status::io_error(error.what());
  }
  return Status();
}

// Call it after write(): preparing changes the pages, so earlier facts could differ from the
// file's.
Result<PdfFacts> PdfAssembly::facts_as_written(const std::string& path, ImageText image_text) const {
  try {
    return facts_of_written(*impl_->pdf, path, image_text);
  } catch (const std::exception& error) {
    return Status::corrupt(error.what());
  }
}

std::vector<std::vector<PdfObjectCost>> PdfAssembly::page_costs() const {
  std::vector<QPDFObjectHandle> weighed;  // each page, or its original when it is a copy
  for (QPDFObjectHandle page : impl_->pages()) {
    const auto original = impl_->originals.find(page.getObjGen());
    // A copied page is weighed by the page it was copied from, any other page by itself; the order
    // stays that of the assembly.
    weighed.push_back(original == impl_->originals.end() ? page : original->second);
  }
  // The qualifier is needed because this method's name hides the free function.
  return office::page_costs(weighed);
}

Result<WrittenVolumes> PdfAssembly::write_volumes(Env& env, const std::vector<PdfVolume>& volumes,
                                                 ImageText image_text) {
  try {
    prepare_to_write();
    if (impl_->pdfa_title) embed_sheet_fonts(*impl_->sheets);
    // Only whether PDF/A is wanted is passed on; the stored title and the bookmarks from
    // set_bookmarks play no part here.
    WrittenVolumes written =
        write_pdf_volumes(env, *impl_->pdf, impl_->size, volumes, impl_->pdfa_title.has_value(), image_text);
    impl_->fonts_not_pdfa = written.fonts_not_pdfa;
    return written;
  } catch (const std::exception& error) {
    return Status::io_error(error.what());
  }
}

// Does without an assembly: the largest image on the first page of `picture_pdf` goes onto a
// single new page of `size`, within the usual margins.
Status write_picture_pdf(Env& env, const std::string& picture_pdf, PageSize size, const std::string& path) {
  if (Status readable = check_regular_file(picture_pdf); !readable.ok()) return readable;
  try {
    // Must outlive write_pdf below, because QPDF may fetch the copied image's data from its source
    // only while writing.
    std::unique_ptr<QPDF> source = open_pdf(picture_pdf);
    // at() throws when there are no pages, which is then reported as damage.
    QPDFObjectHandle image = largest_image(source->getAllPages().at(0));
    if (image.isNull()) return Status::refused("it holds no image");
    QPDF picture;
    picture.emptyPDF();
    const double width = static_cast<double>(image.getDict().getKey("/Width").getIntValue());
    const double height = static_cast<double>(image.getDict().getKey("/Height").getIntValue());
    picture.addPage(image_page(picture, picture.copyForeignObject(image), width, height, size), false);
    write_pdf(env, picture, path, Replace::no);
  } catch (const OfficeError& error) {
    return Status::io_error(error.what());
  } catch (const std::exception& error) {
    return not_copied(error);
  }
  return Status();
}

}  // namespace parvello::office
