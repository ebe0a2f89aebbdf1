// Assembling one PDF from others: a base PDF, kept as it is (its pages,
// page labels, named destinations, structure), followed by the pages of
// other PDFs and by sheets of text; then bookmarks and page labels for the
// whole, the base's links to files pointed at pages of the whole, and one
// file written. This is the format-level half of a filing PDF; what goes in
// and in what order is decided above office/ (filing/).
//
// Pages are counted from 0. Pages are only ever added at the end (or the
// last ones taken back), so a page keeps its number.
//
// What comes in is made self-contained and inert on the way:
//   - an appended PDF's links to its own pages (named destinations
//     included) go to the copies of those pages; its links to files
//     outside (file URLs, relative paths, other PDFs) are removed;
//   - active content (active_content.h) is removed from every page, the
//     base's included, and the base loses its document-level scripts,
//     actions and embedded files;
//   - bookmarks are read with a limit on their number and depth and with
//     every item read once, so a loop or an outline deeper than any real
//     one ends the reading where it is, and says so.
//
// Entry points:
//   PdfAssembly::open(base_pdf)   Result: not_found or io_error with the
//       reason when the file cannot be opened, corrupt when it cannot be
//       read as a PDF, has no pages, or QPDF had to drop an object on the
//       way to one of its links
//   append_pdf(path) / append_image_page(path)   Result: what was appended;
//       else, with nothing appended, the reason alone: corrupt "it is
//       damaged (<what QPDF found>)"; refused "it is encrypted and needs a
//       password", "it has no pages", "it holds no image"; why the file
//       cannot be read (office/files/readable_file.h: "not a regular file")
//   append_sheet(title, lines)    the new page's number
//   take_back(page_count)         removes the pages from `page_count` on
//   point_link_at / remove_link   the base's links to files
//   remove_web_links()            every link to a URI, from every page, when
//                                 written; how many went
//   label_pages / set_bookmarks   kept until written
//   write_as_pdfa(title)          the file is written as PDF/A-2b (pdfa.h);
//                                 after the write, fonts_not_pdfa() lists the
//                                 fonts that keep it from being one
//   write(env, path, replace)     io_error naming the file; the file appears
//                                 whole at its path or not at all
//   facts_as_written(path, image_text)  the preflight's facts of the file
//                                 just written, without parsing it again;
//                                 corrupt naming the file
//   page_costs()                  what each page adds to a file's size
//   write_volumes(env, volumes, image_text)  the whole as several files
//                                 instead (pdf_volumes.h), with the facts of
//                                 each; io_error naming the file
//   write_picture_pdf(env, picture_pdf, size, path)  a PDF of the one page
//       append_image_page would add, for a step in between (OCR); Status:
//       what append_image_page says, io_error naming the file
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/status.h"
#include "office/pdf/active_content.h"
#include "office/pdf/pdf_facts.h"
#include "office/pdf/pdf_fonts.h"

namespace parvello::office {

struct PageSize {
  double width = 0;  // points
  double height = 0;
};

// A place a bookmark goes to: a page, and how a viewer shows it, as the
// rest of a PDF destination array ("/XYZ 72 720 0", "/Fit").
struct PdfPlace {
  int page = 0;
  std::string view = "/Fit";
};

struct PdfBookmark {
  std::string title;  // UTF-8
  std::optional<PdfPlace> place;  // none: a bookmark that goes nowhere
  std::vector<PdfBookmark> kids;
};

// A PDF's bookmarks as read, and where the reading was cut and why
// ("its bookmarks loop back to 'Terms'; ..."), at most once for each reason.
struct PdfOutline {
  std::vector<PdfBookmark> top;
  std::vector<std::string> cuts;
};

// The label of a page and of the pages after it, up to the next label:
// `prefix` followed by a number counting up from `first_number`, or the
// prefix alone without a number.
struct PageLabel {
  std::string prefix;
  std::optional<long long> first_number;
};

// A link of the base that names a file: a URI other than a web or mail
// address, or a link that launches a file or opens another PDF.
struct PdfFileLink {
  int page = 0;
  double top = 0;   // where it stands on its page, in points from the bottom
  double left = 0;
  std::string written;  // the URI, or the name of the file launched or opened
};

struct AppendedPdf {
  int first_page = 0;
  int page_count = 0;
  PdfOutline outline;  // its bookmarks, going to its pages here
  int outside_links_removed = 0;
  std::vector<ActiveContent> active_content_removed;  // pages counted in the appended PDF
};

// An object a page uses (its content, an image, a font), and its size in
// bytes; pages that share an object name the same id.
struct PdfObjectCost {
  long long id = 0;
  long long bytes = 0;
};

// A page of text that stands at the front of a volume.
struct PdfSheet {
  std::string title;
  std::vector<std::string> lines;
};

// One file of a whole that is split: a run of its pages, after a cover.
struct PdfVolume {
  std::string name;  // its file name, as the other volumes' links name it
  std::string path;  // where it is written
  int first_page = 0;  // of the whole
  int page_count = 0;
  std::optional<PdfSheet> cover;
  // Every page, the cover included, numbered on from here; without it the
  // pages keep the whole's labels and the cover reads "Cover".
  std::optional<long long> numbered_from;
  std::vector<PdfBookmark> bookmarks;  // places are pages of the volume, its cover first
};

struct WrittenVolumes {
  std::vector<PdfFacts> facts;  // of each volume as written (its size among them), for a preflight
  int links_across = 0;  // links to a page of another volume, now to its file
  std::vector<PdfFont> fonts_not_pdfa;  // written as PDF/A: the fonts that keep a volume from being one
};

class PdfAssembly {
 public:
  static Result<PdfAssembly> open(const std::string& base_pdf);

  PdfAssembly(PdfAssembly&&) noexcept;
  PdfAssembly& operator=(PdfAssembly&&) noexcept;
  ~PdfAssembly();

  int page_count() const;
  // The size of the base's first page, as a viewer shows it (turned when
  // the page is): the size of every page added here.
  PageSize page_size() const;

  const PdfOutline& base_outline() const;
  const std::vector<PdfFileLink>& base_file_links() const;  // the index is the link's number
  const std::vector<ActiveContent>& base_active_content_removed() const;

  // Every page of the PDF at `path`. Its file stays in use until the
  // assembly is written.
  Result<AppendedPdf> append_pdf(const std::string& path);
  // The image of the first page of the PDF at `path` (as a converter makes
  // of an image file), centred on a page of page_size() and scaled to fit
  // its margins; no bookmarks.
  Result<AppendedPdf> append_image_page(const std::string& path);
  // A page of page_size() with `title` large, a third of the way down, and
  // each of `lines` centred below it.
  int append_sheet(const std::string& title, const std::vector<std::string>& lines);
  void take_back(int page_count);

  void point_link_at(int link, int page);
  void remove_link(int link);
  // For a court that allows no link outside the file: the links to web
  // (and mail) addresses go too, when the assembly is written.
  void remove_web_links();
  int web_links_removed() const;

  // The base's pages keep their own labels (numbers from 1 when it has
  // none) unless labelled here.
  void label_pages(int first, const PageLabel& label);
  void set_bookmarks(std::vector<PdfBookmark> top);
  void write_as_pdfa(const std::string& title);
  // The fonts not embedded, each with the first page using it (from 1).
  const std::vector<PdfFont>& fonts_not_pdfa() const;

  Status write(Env& env, const std::string& path, Replace replace);
  // After write: the facts of the file it wrote, now at `path`.
  Result<PdfFacts> facts_as_written(const std::string& path, ImageText image_text) const;

  // For each page, the objects it uses. Read once the pages are all added.
  std::vector<std::vector<PdfObjectCost>> page_costs() const;
  // Writes the volumes instead of one file; the labels and bookmarks given
  // to the whole are used only as the volumes take them. Each path is
  // replaced if it exists. The assembly cannot be written again after.
  Result<WrittenVolumes> write_volumes(Env& env, const std::vector<PdfVolume>& volumes, ImageText image_text);

 private:
  class Impl;
  // Points the base's links and removes active content: the same for one
  // file and for volumes.
  void prepare_to_write();
  explicit PdfAssembly(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A PDF at `path` whose one page, of `size`, shows the image of the first
// page of `picture_pdf` as append_image_page shows it.
Status write_picture_pdf(Env& env, const std::string& picture_pdf, PageSize size, const std::string& path);

}  // namespace parvello::office
