// The filing PDF is assembled on the document's own PDF (office/pdf's
// PdfAssembly): its pages, labels, named destinations and structure stay as
// they are, and the exhibits are appended to it. The steps:
//   1. check that the output replaces none of the inputs;
//   2. open the document's PDF and read its links and bookmarks;
//   3. plan the exhibits and the record files (which, in what order,
//      called what);
//   4. add each exhibit (a slip sheet first when asked), then each record
//      file, or a sheet that stands for one when it cannot be included;
//   5. point the document's links into the filing;
//   6. set the bookmarks and page labels, then write the file (as PDF/A
//      when asked, naming the fonts that keep it from being one), or the
//      volumes when the court's caps ask for them.
#include "filing/filing_pdf.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "core/text.h"
#include "filing/document_links.h"
#include "filing/exhibit_files.h"
#include "filing/exhibit_plan.h"
#include "filing/preflight.h"
#include "filing/volumes.h"
#include "office/convert/ocr.h"
#include "office/files/output_plan.h"
#include "office/files/readable_file.h"
#include "office/pdf/pdf_assembly.h"
#include "office/pdf/pdf_page_labels.h"

namespace fs = std::filesystem;

namespace parvello::filing {

namespace {

using office::PdfAssembly;

// The filing, or one of its volumes, must not replace what it is made of.
Status check_not_an_input(const FilingRequest& request, const std::string& output) {
  if (office::same_file(output, request.document_pdf)) {
    return Status::invalid_argument("The filing PDF cannot replace the document's PDF: " + output);
  }
  std::set<std::string> exhibits;  // a file is cited many times over
  for (const FilingCitation& citation : request.citations) {
    if (!citation.file.empty()) exhibits.insert(citation.file);
  }
  for (const std::string& exhibit : exhibits) {
    if (office::same_file(output, exhibit)) {
      return Status::invalid_argument("The filing PDF cannot replace an exhibit: " + output);
    }
  }
  for (const RecordFile& record : request.record_files) {
    if (office::same_file(output, record.file)) {
      return Status::invalid_argument("The filing PDF cannot replace a record file: " + output);
    }
  }
  return Status();
}

Status check_request(const FilingRequest& request) {
  if (request.output.empty()) return Status::invalid_argument("No path was given for the filing PDF");
  if (Status readable = office::check_regular_file(request.document_pdf); !readable.ok()) {
    if (readable.code() == Status::Code::not_found) {
      return Status::not_found("The document's PDF does not exist: " + request.document_pdf);
    }
    return readable.with_context("Could not read the document's PDF " + request.document_pdf);
  }
  return check_not_an_input(request, request.output);
}

// The caps the court sets on each file, when it sets any.
std::optional<VolumeCaps> volume_caps(const FilingRequest& request) {
  if (!request.court || (!request.court->size_cap_bytes && !request.court->volume_page_cap)) return std::nullopt;
  const CourtProfile& court = *request.court;
  return VolumeCaps{court.size_cap_bytes, court.volume_page_cap, court.volume_covers,
                    court.pages_numbered_across_volumes};
}

long long size_of_file(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<long long>(size);
}

std::string absolute_path(const std::string& path) { return fs::absolute(path).lexically_normal().string(); }

std::string file_name(const std::string& path) { return fs::path(path).filename().string(); }

// "a link that runs JavaScript (page 2); ..." for the active content removed.
std::string listed(const std::vector<office::ActiveContent>& removed) {
  std::string list;
  for (const office::ActiveContent& found : removed) {
    if (!list.empty()) list += "; ";
    list += found.what + (found.page > 0 ? " (page " + std::to_string(found.page) + ")" : "");
  }
  return list;
}

// The document's bookmark, and the filing's title.
std::string document_title(const FilingRequest& request) {
  return request.document_title.empty() ? fs::path(request.document_pdf).stem().string() : request.document_title;
}

// `text` as a sentence: its first letter upper case.
std::string sentence(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

class FilingBuilder {
 public:
  FilingBuilder(Env& env, const FilingRequest& request, PdfAssembly filing)
      : env_(env),
        request_(request),
        filing_(std::move(filing)),
        links_(filing_.base_file_links(), request),
        files_(env, filing_.page_size()) {}

  void add_exhibits();
  void point_links_into_filing();
  Status write();
  FilingResult& result() { return result_; }

 private:
  std::vector<ExhibitFile> find_files(const std::vector<PlannedExhibit>& planned);
  FiledExhibit add_exhibit(const PlannedExhibit& planned, ExhibitFile file);
  void place_exhibit(const PlannedExhibit& planned, const office::AppendedPdf& appended,
                     std::optional<int> slip_sheet, FiledExhibit& filed);
  void place_stand_in(const PlannedExhibit& planned, const std::string& reason, const std::string& detail,
                      FiledExhibit& filed);
  void label_bates_pages(int first, int count, const BatesName& bates);
  void label_record_pages(const PlannedExhibit& planned, int first, int count);
  void label_each_page(int first, const std::vector<std::string>& labels);
  void note_bookmark_cuts(const std::string& file, const office::PdfOutline& outline);
  void check_court_rules();
  Status write_within_caps(VolumeCaps caps);
  Status write_volumes(const std::vector<PageSpan>& spans, const VolumeCaps& caps);
  Status publish_volumes(const std::vector<office::PdfVolume>& volumes, const std::vector<std::string>& paths);
  void note_fonts_not_pdfa();
  std::string file_on_page(int page) const;

  Env& env_;
  const FilingRequest& request_;
  PdfAssembly filing_;
  DocumentLinks links_;
  ExhibitFiles files_;
  std::map<std::string, ExhibitPlacement> placements_;
  std::vector<office::PdfBookmark> exhibit_bookmarks_;
  std::vector<TopBookmark> top_bookmarks_;  // with the pages each stands for, for volumes
  std::vector<office::PdfFacts> volume_facts_;  // each volume's as written, for the court's preflight
  FilingResult result_;
};

// Every file is found first, so that OCR reads the pages of all in one run.
void FilingBuilder::add_exhibits() {
  result_.document_pages = filing_.page_count();
  const std::vector<PlannedExhibit> exhibits = plan_exhibits(request_, links_.linked_files());
  const std::vector<PlannedExhibit> record_files = plan_record_files(request_);
  std::vector<ExhibitFile> files = find_files(exhibits);
  const std::size_t first_record_file = files.size();
  for (ExhibitFile& file : find_files(record_files)) files.push_back(std::move(file));
  if (request_.ocr) files_.make_searchable(files);
  for (std::size_t i = 0; i < exhibits.size(); ++i) {
    result_.exhibits.push_back(add_exhibit(exhibits[i], std::move(files[i])));
  }
  for (std::size_t i = 0; i < record_files.size(); ++i) {
    result_.record_files.push_back(add_exhibit(record_files[i], std::move(files[first_record_file + i])));
  }
}

// The file of each planned exhibit; none for one not in the exhibit folder.
std::vector<ExhibitFile> FilingBuilder::find_files(const std::vector<PlannedExhibit>& planned) {
  std::vector<ExhibitFile> files;
  for (const PlannedExhibit& exhibit : planned) {
    files.push_back(exhibit.file.empty() ? ExhibitFile{} : files_.find(exhibit.file));
  }
  return files;
}

FiledExhibit FilingBuilder::add_exhibit(const PlannedExhibit& planned, ExhibitFile file) {
  FiledExhibit filed;
  filed.title = planned.title;
  filed.file = planned.file;
  if (planned.file.empty()) {
    place_stand_in(planned, kNotInExhibitFolder, kNotInExhibitFolder, filed);
    return filed;
  }
  if (file.warning) result_.warnings.push_back({planned.file, *file.warning});
  if (!file.pdf.empty()) {
    const int before = filing_.page_count();
    std::optional<int> slip_sheet;
    if (request_.slip_sheets && !planned.record) {
      slip_sheet = filing_.append_sheet(planned.slip_text, {file_name(planned.file)});
    }
    Result<office::AppendedPdf> appended = file.image ? filing_.append_image_page(file.pdf) : filing_.append_pdf(file.pdf);
    if (appended.ok()) {
      place_exhibit(planned, *appended, slip_sheet, filed);
      if (file.problem) result_.problems.push_back({planned.file, *file.problem});
      return filed;
    }
    filing_.take_back(before);
    file.reason = plain_reason(appended.status());
    file.detail = appended.status().message();
  }
  place_stand_in(planned, file.reason, file.detail, filed);
  return filed;
}

void FilingBuilder::place_exhibit(const PlannedExhibit& planned, const office::AppendedPdf& appended,
                                  std::optional<int> slip_sheet, FiledExhibit& filed) {
  std::string title = planned.title;
  std::string bookmark = planned.bookmark;
  if (planned.bates) {
    const long long last = planned.bates->start + appended.page_count - 1;
    title += "–" + bates_text(request_.bates_prefix, last, planned.bates->digits);
    bookmark = title;
  }
  if (slip_sheet) {
    filing_.label_pages(*slip_sheet, {title, std::nullopt});
    filed.slip_sheet_page = *slip_sheet + 1;
  }
  if (planned.bates) {
    label_bates_pages(appended.first_page, appended.page_count, *planned.bates);
  } else if (planned.record) {
    label_record_pages(planned, appended.first_page, appended.page_count);
  } else {
    filing_.label_pages(appended.first_page, {planned.label_prefix, 1});
  }
  exhibit_bookmarks_.push_back(
      {bookmark, office::PdfPlace{slip_sheet.value_or(appended.first_page), "/Fit"}, appended.outline.top});
  note_bookmark_cuts(planned.file, appended.outline);
  if (appended.outside_links_removed > 0) {
    result_.problems.push_back({planned.file, std::to_string(appended.outside_links_removed) +
                                                  " of its links led to files outside the filing and were removed"});
  }
  if (!appended.active_content_removed.empty()) {
    result_.warnings.push_back({planned.file, "Active content was removed: " + listed(appended.active_content_removed)});
  }
  placements_[planned.file] = {appended.first_page, appended.page_count};
  filed.included = true;
  filed.title = title;
  filed.first_page = appended.first_page + 1;
  filed.last_page = appended.first_page + appended.page_count;
}

// The pages read their Bates numbers.
void FilingBuilder::label_bates_pages(int first, int count, const BatesName& bates) {
  std::vector<std::string> labels;
  for (int i = 0; i < count; ++i) labels.push_back(bates_text(request_.bates_prefix, bates.start + i, bates.digits));
  label_each_page(first, labels);
}

// The pages read their record numbers; a page the record does not number
// keeps the file's own label, or else reads as an exhibit's page would
// ("ROA.1-500-3").
void FilingBuilder::label_record_pages(const PlannedExhibit& planned, int first, int count) {
  std::vector<std::string> labels = planned.page_labels;
  labels.resize(static_cast<std::size_t>(count));
  std::vector<std::string> own;
  if (std::find(labels.begin(), labels.end(), "") != labels.end()) {
    Result<office::PdfBytes> pdf = office::read_pdf_bytes(planned.file);
    Result<std::vector<std::string>> read = pdf.ok() ? office::read_page_labels(*pdf) : pdf.status();
    if (read.ok()) own = std::move(read).value();
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (!labels[i].empty()) continue;
    labels[i] = i < own.size() && !own[i].empty() ? own[i] : planned.label_prefix + std::to_string(i + 1);
  }
  label_each_page(first, labels);
}

// Each page its label as written. A label that ends in a number continues
// the range of the page before when it has the same prefix and the next
// number; else it begins a range. A range counts up from 1 at the least,
// so a number's leading zeros belong to the prefix ("VORNA_000" 123), and
// a label whose number is 0, or that ends in none, is a prefix alone.
void FilingBuilder::label_each_page(int first, const std::vector<std::string>& labels) {
  std::optional<office::PageLabel> range;
  long long last = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string& text = labels[i];
    std::size_t digits = text.size();
    while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
    while (digits < text.size() && text[digits] == '0') ++digits;
    const std::optional<long long> number = parse_ascii_digits(std::string_view(text).substr(digits));
    office::PageLabel label{text.substr(0, digits), number};
    if (!number || *number == 0) label = {text, std::nullopt};
    if (range && range->first_number && label.first_number && label.prefix == range->prefix &&
        *label.first_number == last + 1) {
      last = *label.first_number;
      continue;
    }
    filing_.label_pages(first + static_cast<int>(i), label);
    range = label;
    last = label.first_number.value_or(0);
  }
}

void FilingBuilder::place_stand_in(const PlannedExhibit& planned, const std::string& reason,
                                   const std::string& detail, FiledExhibit& filed) {
  std::vector<std::string> lines;
  if (!planned.file.empty()) lines.push_back(file_name(planned.file));
  const int sheet = filing_.append_sheet(planned.slip_text + " — " + reason, lines);
  filing_.label_pages(sheet, {planned.title, std::nullopt});
  exhibit_bookmarks_.push_back({planned.bookmark, office::PdfPlace{sheet, "/Fit"}, {}});
  if (!planned.file.empty()) placements_[planned.file] = {sheet, 0};
  const std::string& concerned = planned.file.empty() ? planned.title : planned.file;
  result_.problems.push_back({concerned, "It could not be included: " + detail + "; a sheet stands for it"});
  filed.first_page = filed.last_page = sheet + 1;
}

void FilingBuilder::note_bookmark_cuts(const std::string& file, const office::PdfOutline& outline) {
  for (const std::string& cut : outline.cuts) result_.problems.push_back({file, sentence(cut)});
}

void FilingBuilder::note_fonts_not_pdfa() {
  for (const office::PdfFont& font : filing_.fonts_not_pdfa()) {
    const std::string message = "Not PDF/A: the font " + font.name + " is not embedded";
    result_.problems.push_back({file_on_page(font.first_page), message});
  }
}

// The file whose pages (or sheets) hold `page` (from 1): the document's
// PDF, an exhibit's or record file's file, or an exhibit's title when it
// has none.
std::string FilingBuilder::file_on_page(int page) const {
  for (const std::vector<FiledExhibit>* filed : {&result_.exhibits, &result_.record_files}) {
    for (const FiledExhibit& exhibit : *filed) {
      if (page >= exhibit.slip_sheet_page.value_or(exhibit.first_page) && page <= exhibit.last_page) {
        return exhibit.file.empty() ? exhibit.title : exhibit.file;
      }
    }
  }
  return request_.document_pdf;
}

void FilingBuilder::point_links_into_filing() {
  result_.links_made = links_.relink(filing_, placements_, result_.problems);
  std::vector<office::PdfBookmark> top = {
      {document_title(request_), office::PdfPlace{0, "/Fit"}, filing_.base_outline().top}};
  top_bookmarks_.push_back({top.front(), PageSpan{0, result_.document_pages}});
  note_bookmark_cuts(request_.document_pdf, filing_.base_outline());
  std::vector<const FiledExhibit*> filed;
  for (const FiledExhibit& exhibit : result_.exhibits) filed.push_back(&exhibit);
  for (const FiledExhibit& record : result_.record_files) filed.push_back(&record);
  for (std::size_t i = 0; i < exhibit_bookmarks_.size(); ++i) {
    const int first = filed[i]->slip_sheet_page.value_or(filed[i]->first_page) - 1;
    top_bookmarks_.push_back({exhibit_bookmarks_[i], PageSpan{first, filed[i]->last_page - first}});
    top.push_back(std::move(exhibit_bookmarks_[i]));
  }
  filing_.set_bookmarks(std::move(top));
}

Status FilingBuilder::write() {
  result_.page_count = filing_.page_count();
  if (request_.court && !request_.court->outside_links_allowed) filing_.remove_web_links();
  if (request_.pdfa || (request_.court && request_.court->pdfa)) filing_.write_as_pdfa(document_title(request_));
  const std::optional<VolumeCaps> caps = volume_caps(request_);
  Status written = caps ? write_within_caps(*caps) : filing_.write(env_, request_.output, request_.replace);
  if (!written.ok()) return written;
  note_fonts_not_pdfa();
  if (!filing_.base_active_content_removed().empty()) {
    result_.warnings.push_back({request_.document_pdf, "Active content was removed from the document's PDF: " +
                                                           listed(filing_.base_active_content_removed())});
  }
  if (result_.volumes.empty()) {
    result_.path = absolute_path(request_.output);
    result_.size = size_of_file(result_.path);
  }
  if (request_.court) check_court_rules();
  return Status();
}

// What the court's preflight finds in each file written is a problem: the
// filer must mend it before filing.
void FilingBuilder::check_court_rules() {
  const CourtProfile& court = *request_.court;
  if (const int removed = filing_.web_links_removed(); removed > 0) {
    const std::string links = removed == 1 ? " link to a web address was" : " links to web addresses were";
    result_.warnings.push_back({request_.document_pdf, std::to_string(removed) + links + " removed: " + court.name +
                                                           " allows no links outside the file"});
  }
  const auto check = [&](const std::string& path, const Result<office::PdfFacts>& facts) {
    const std::vector<std::string> problems =
        facts.ok() ? preflight_problems(*facts, court) : std::vector<std::string>{facts.status().message()};
    for (const std::string& problem : problems) {
      result_.problems.push_back({path, "Does not meet " + court.name + ": " + problem});
    }
  };
  if (result_.volumes.empty()) check(result_.path, filing_.facts_as_written(result_.path, image_text_needed(court)));
  for (std::size_t v = 0; v < result_.volumes.size(); ++v) check(result_.volumes[v].path, volume_facts_[v]);
}

// One file when the filing fits in one; it is written aside first, as its
// size is known only once it is written.
Status FilingBuilder::write_within_caps(VolumeCaps caps) {
  std::vector<PageSpan> units;
  for (const TopBookmark& item : top_bookmarks_) units.push_back(item.pages);
  const std::vector<std::vector<office::PdfObjectCost>> costs = filing_.page_costs();
  VolumeCaps one_file = caps;
  one_file.covers = false;
  if (plan_volumes(units, costs, one_file).size() == 1) {
    Result<PrivateFolder> folder = env_.make_private_folder("filing");
    if (!folder.ok()) return folder.status();
    const std::string aside = folder->file(fs::path(request_.output).filename().string());
    if (Status written = filing_.write(env_, aside, Replace::yes); !written.ok()) return written;
    const long long size = size_of_file(aside);
    if (!caps.bytes || size <= *caps.bytes) return env_.publish(aside, request_.output, request_.replace);
    // The estimate fell short of the file: plan the volumes with the share
    // of the cap it would have had to keep to.
    caps.bytes = static_cast<long long>(static_cast<double>(*caps.bytes) *
                                        static_cast<double>(estimated_size(costs)) / static_cast<double>(size));
  }
  return write_volumes(plan_volumes(units, costs, caps), caps);
}

Status FilingBuilder::write_volumes(const std::vector<PageSpan>& spans, const VolumeCaps& caps) {
  std::vector<office::PdfVolume> volumes =
      describe_volumes(request_.output, document_title(request_), spans, top_bookmarks_, caps);
  Result<PrivateFolder> folder = env_.make_private_folder("volumes");
  if (!folder.ok()) return folder.status();
  std::vector<std::string> paths;
  for (office::PdfVolume& volume : volumes) {
    if (Status checked = check_not_an_input(request_, volume.path); !checked.ok()) return checked;
    paths.push_back(volume.path);
    volume.path = folder->file(volume.name);
  }
  Result<office::WrittenVolumes> written = filing_.write_volumes(env_, volumes, image_text_needed(*request_.court));
  if (!written.ok()) return written.status();
  if (Status published = publish_volumes(volumes, paths); !published.ok()) return published;
  for (std::size_t v = 0; v < volumes.size(); ++v) {
    const FilingVolume volume{absolute_path(paths[v]), written->facts[v].size,
                              volumes[v].page_count + (caps.covers ? 1 : 0), spans[v].first + 1, spans[v].end()};
    result_.size += volume.size;
    result_.volumes.push_back(volume);
  }
  volume_facts_ = std::move(written->facts);
  result_.path = result_.volumes.front().path;
  if (written->links_across > 0) {
    result_.warnings.push_back(
        {request_.output, std::to_string(written->links_across) +
                              (written->links_across == 1 ? " link goes" : " links go") +
                              " to a page of another volume through that volume's file; viewers in web browsers do "
                              "not follow such links"});
  }
  return Status();
}

// All the volumes, or none: those already in place go again when one fails.
Status FilingBuilder::publish_volumes(const std::vector<office::PdfVolume>& volumes,
                                      const std::vector<std::string>& paths) {
  for (std::size_t v = 0; v < volumes.size(); ++v) {
    Status published = env_.publish(volumes[v].path, paths[v], request_.replace);
    if (published.ok()) continue;
    for (std::size_t done = 0; done < v; ++done) {
      // What is left behind is said in the error when it cannot be removed.
      if (Status removed = env_.remove_file(paths[done]); !removed.ok()) {
        return Status::io_error(published.message() + "; " + removed.message());
      }
    }
    return published;
  }
  return Status();
}

}  // namespace

Result<FilingResult> build_filing_pdf(Env& env, const FilingRequest& request) {
  if (Status checked = check_request(request); !checked.ok()) return checked;
  if (request.ocr) {
    if (Status tools = office::check_ocr_tools(); !tools.ok()) return tools;
  }
  Result<PdfAssembly> document = PdfAssembly::open(request.document_pdf);
  if (!document.ok()) return document.status();
  try {
    FilingBuilder builder(env, request, std::move(document).value());
    builder.add_exhibits();
    builder.point_links_into_filing();
    if (Status written = builder.write(); !written.ok()) return written;
    return std::move(builder.result());
  } catch (const std::exception& error) {
    return Status::failed(std::string("Could not build the filing PDF: ") + error.what());
  }
}

}  // namespace parvello::filing
