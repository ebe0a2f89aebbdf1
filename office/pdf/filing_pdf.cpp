// The filing PDF is built on the document's own PDF: its pages, labels,
// named destinations and structure stay as they are, and the exhibits are
// appended to it. The steps:
//   1. check that the output replaces none of the inputs;
//   2. open the document's PDF and read its links, bookmarks and labels;
//   3. plan the exhibits (which, in what order, called what);
//   4. append each exhibit (a slip sheet first when asked), or a sheet that
//      stands for it when it cannot be included;
//   5. point the document's links into the filing;
//   6. write the bookmarks and page labels, then the file.
#include "office/pdf/filing_pdf.h"

#include <filesystem>
#include <map>
#include <memory>

#include "office/pdf/filing_document_links.h"
#include "office/pdf/filing_exhibit_pages.h"
#include "office/pdf/filing_exhibits.h"
#include "office/pdf/filing_labels.h"
#include "office/pdf/filing_outline.h"
#include "office/pdf/filing_sources.h"
#include "office/pdf/pdf_destinations.h"
#include "office/pdf/qpdf_files.h"
#include "office/pdf/slip_sheet.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

// Compares the normalized paths first, because the output often does not exist yet and
// fs::equivalent cannot match a missing file. fs::equivalent then finds two different paths to one
// existing file, such as a symbolic link; an error there counts as not the same.
bool same_file(const std::string& a, const std::string& b) {
  if (fs::absolute(a).lexically_normal() == fs::absolute(b).lexically_normal()) return true;
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

Status check_request(const FilingRequest& request) {
  if (request.output.empty()) return Status::invalid_argument("No path was given for the filing PDF");
  std::error_code ec;
  if (!fs::is_regular_file(request.document_pdf, ec)) {
    return Status::not_found("The document's PDF does not exist: " + request.document_pdf);
  }
  if (same_file(request.output, request.document_pdf)) {
    return Status::invalid_argument("The filing PDF cannot replace the document's PDF: " + request.output);
  }
  // Exhibits are not tested for existence here: one that cannot be opened gets a sheet in
  // add_exhibits instead of failing the request.
  for (const FilingLink& link : request.links) {
    if (same_file(request.output, link.file)) {
      return Status::invalid_argument("The filing PDF cannot replace an exhibit: " + request.output);
    }
  }
  return Status();
}

std::string file_name(const std::string& path) { return fs::path(path).filename().string(); }

// Holds the state that the steps share. The calls must come in the order open_document,
// add_exhibits, point_links_into_filing, write, each once, since each uses what the one before has
// filled in. The request is held by reference and must outlive the builder.
class FilingBuilder {
 public:
  explicit FilingBuilder(const FilingRequest& request) : request_(request) {}

  Status open_document();
  void add_exhibits();
  void point_links_into_filing();
  Status write();
  FilingResult& result() { return result_; }

 private:
  // Counted afresh from the PDF; before a page is appended, this is also the index, from 0, that
  // the page will get.
  int page_count() const { return static_cast<int>(document_->getAllPages().size()); }
  void place_exhibit(const PlannedExhibit& planned, QPDF& exhibit, FiledExhibit& filed);
  void place_stand_in(const PlannedExhibit& planned, const std::string& reason, FiledExhibit& filed);
  QPDFObjectHandle insert_slip_sheet(const std::string& text, const std::string& file, QPDFObjectHandle before);

  const FilingRequest& request_;
  // Declared first and so destroyed last, after links_, which keeps a reference to it.
  std::unique_ptr<QPDF> document_;  // becomes the filing
  std::unique_ptr<DocumentLinks> links_;
  std::vector<OutlineNode> document_outline_;
  std::unique_ptr<PageLabels> labels_;
  std::unique_ptr<SheetMaker> sheets_;
  std::unique_ptr<ExhibitSources> sources_;
  // Keyed by the file path exactly as the request's links spell it.
  std::map<std::string, ExhibitPlacement> placements_;
  std::vector<OutlineNode> exhibit_outline_;
  FilingResult result_;
};

// Links, bookmarks and labels are read before any exhibit is appended, so they describe the
// document's pages alone. Any exception on the way is reported as a corrupt document.
Status FilingBuilder::open_document() {
  try {
    document_ = open_pdf(request_.document_pdf);
    result_.document_pages = page_count();
    if (result_.document_pages == 0) return Status::corrupt("The document's PDF has no pages: " + request_.document_pdf);
    links_ = std::make_unique<DocumentLinks>(*document_, request_);
    const std::vector<QPDFObjectHandle> pages = document_->getAllPages();
    // The document's pages become the filing's pages themselves, so each bookmark is mapped to the
    // very page it had.
    document_outline_ = read_outline(*document_, [&](int page) { return pages[static_cast<std::size_t>(page)]; });
    labels_ = std::make_unique<PageLabels>(*document_, result_.document_pages);
    sheets_ = std::make_unique<SheetMaker>(*document_);
  } catch (const std::exception& error) {
    return Status::corrupt(error.what());
  }
  return Status();
}

void FilingBuilder::add_exhibits() {
  const std::vector<PlannedExhibit> plan = plan_exhibits(request_, links_->cited_files());
  sources_ = std::make_unique<ExhibitSources>(plan.size());
  for (const PlannedExhibit& planned : plan) {
    FiledExhibit filed;
    filed.title = planned.title;
    filed.file = planned.file;
    ExhibitSource& source = sources_->open(planned.file);
    // Holds the reason from opening; an exception while placing replaces it.
    std::string reason = source.problem;
    if (source.pdf) {
      try {
        place_exhibit(planned, *source.pdf, filed);
      } catch (const std::exception& error) {
        reason = std::string("it is damaged (") + error.what() + ")";
      }
    }
    sources_->release();
    // place_exhibit sets `included` only near its end, so this covers both a source that did not
    // open and one that threw while being placed.
    if (!filed.included) place_stand_in(planned, reason, filed);
    result_.exhibits.push_back(std::move(filed));
  }
}

void FilingBuilder::place_exhibit(const PlannedExhibit& planned, QPDF& exhibit, FiledExhibit& filed) {
  // Taken before appending, so it is the index of the exhibit's first page.
  const int first = page_count();
  AppendedExhibit appended = append_exhibit(*document_, exhibit);
  const int count = static_cast<int>(appended.pages.size());

  std::string title = planned.title;
  std::string bookmark = planned.bookmark;
  std::string slip_text = planned.slip_text;
  if (planned.bates) {
    // The range can only be named now that the pages are counted: 3 pages from 120 end at 120 + 3
    // - 1 = 122, giving "VORNA_000120–VORNA_000122".
    const long long last = planned.bates->start + count - 1;
    title += "–" + bates_text(request_.bates_prefix, last, planned.bates->digits);
    bookmark = slip_text = title;
  }
  QPDFObjectHandle bookmark_page = appended.pages.front();
  int content_first = first;
  if (request_.slip_sheets) {
    // The sheet goes in front of pages already appended, so the exhibit's own pages move back by
    // one and content_first follows. The bookmark then opens the sheet.
    bookmark_page = insert_slip_sheet(slip_text, planned.file, appended.pages.front());
    // Labelled before the exhibit's pages, because PageLabels keeps entries in the order they are
    // added.
    labels_->add_sheet(first, title);
    filed.slip_sheet_page = first + 1;
    content_first = first + 1;
  }
  if (planned.bates) {
    labels_->add_bates(content_first, count, request_.bates_prefix, planned.bates->start, planned.bates->digits);
  } else {
    labels_->add_numbered(content_first, planned.label_prefix);
  }
  exhibit_outline_.push_back({bookmark, destination_to(bookmark_page), std::move(appended.outline)});
  if (appended.outside_links_removed > 0) {
    result_.problems.push_back({planned.file, std::to_string(appended.outside_links_removed) +
                                                  " of its links led to files outside the filing and were removed"});
  }
  // The slip sheet is not among `pages`, so a link's cited page is counted from the exhibit's own
  // first page. `appended.pages` is moved from here and must not be used below.
  placements_[planned.file] = {std::move(appended.pages), QPDFObjectHandle::newNull()};
  filed.included = true;
  filed.title = title;
  // Reported from 1: after a 10-page document, a 3-page exhibit with a slip sheet has first = 10,
  // its sheet on page 11 and its own pages on 12 to 14.
  filed.first_page = content_first + 1;
  filed.last_page = content_first + count;
}

QPDFObjectHandle FilingBuilder::insert_slip_sheet(const std::string& text, const std::string& file,
                                                  QPDFObjectHandle before) {
  QPDFObjectHandle sheet = sheets_->make(text, {file_name(file)});
  // true puts the sheet before the given page rather than after it.
  document_->addPageAt(sheet, true, before);
  return sheet;
}

// Gives a left-out exhibit one page with a label, a bookmark and a placement, so that links to it
// still have somewhere to go. The planned title is used as it stands: for a Bates production that
// is the first number alone, since no pages were counted.
void FilingBuilder::place_stand_in(const PlannedExhibit& planned, const std::string& reason, FiledExhibit& filed) {
  const int index = page_count();
  QPDFObjectHandle sheet = sheets_->make(planned.slip_text, {file_name(planned.file), "", "could not be included: " + reason});
  document_->addPage(sheet, false);
  labels_->add_sheet(index, planned.title);
  exhibit_outline_.push_back({planned.bookmark, destination_to(sheet), {}});
  placements_[planned.file] = {{}, sheet};
  result_.problems.push_back({planned.file, "It could not be included: " + reason + "; a sheet stands for it"});
  filed.first_page = filed.last_page = index + 1;
}

// Runs once all exhibits are placed, because relink looks up its targets in placements_. The
// outlines are moved out, so a second call would write them empty.
void FilingBuilder::point_links_into_filing() {
  result_.links_made = links_->relink(placements_, result_.problems);
  std::vector<OutlineNode> outline;
  const std::string title =
      request_.document_title.empty() ? fs::path(request_.document_pdf).stem().string() : request_.document_title;
  // The exhibits come after the document's pages, so the filing's first page is still the
  // document's, and open_document has made sure there is one.
  outline.push_back({title, destination_to(document_->getAllPages().front()), std::move(document_outline_)});
  for (OutlineNode& node : exhibit_outline_) outline.push_back(std::move(node));
  write_outline(*document_, outline);
  labels_->write(*document_);
}

Status FilingBuilder::write() {
  result_.page_count = page_count();
  try {
    // QPDFWriter would otherwise carry the encryption of the document's PDF over to the filing.
    write_pdf_atomically(*document_, request_.output, [](QPDFWriter& writer) { writer.setPreserveEncryption(false); });
  } catch (const std::exception& error) {
    return Status::io_error(error.what());
  }
  result_.path = fs::absolute(request_.output).lexically_normal().string();
  std::error_code ec;
  // The file is already written, so a failure to read its size does not fail the build.
  result_.size = static_cast<long long>(fs::file_size(result_.path, ec));
  return Status();
}

}  // namespace

// Expected failures come back as the Status of the step that met them; exceptions that escape a
// step, such as from add_exhibits or point_links_into_filing, become a failed Status. An exhibit
// that cannot be included is not a failure but an entry in the result's problems. The output path
// is not written before builder.write().
Result<FilingResult> build_filing_pdf(const FilingRequest& request) {
  if (Status checked = check_request(request); !checked.ok()) return checked;
  try {
    FilingBuilder builder(request);
    if (Status opened = builder.open_document(); !opened.ok()) return opened;
    builder.add_exhibits();
    builder.point_links_into_filing();
    if (Status written = builder.write(); !written.ok()) return written;
    // result() returns a reference, so without std::move the whole result would be copied.
    return std::move(builder.result());
  } catch (const std::exception& error) {
    return Status::failed(std::string("Could not build the filing PDF: ") + error.what());
  }
}

}  // namespace parvello::office
