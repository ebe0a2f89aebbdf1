#include "filing/volumes.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace parvello::filing {

namespace {

// What a file adds beyond its pages' objects: for each object its number,
// "endobj" and its cross-reference entry; the page tree's entry for each
// page; the catalog, bookmarks and labels.
constexpr long long kBytesPerObject = 40;
constexpr long long kBytesPerFile = 4096;
constexpr long long kBytesPerPage = 16;
// The share of a size cap a volume is planned to fill: the estimate counts
// what QPDF writes, not how it compresses or lays it out.
constexpr double kSizeMargin = 0.92;

// What the pages of `span` add to a file that holds the objects `present`:
// each object they use that is not there yet, counted once.
long long bytes_added(const std::vector<std::vector<office::PdfObjectCost>>& costs, PageSpan span,
                      const std::set<long long>& present) {
  long long bytes = kBytesPerPage * span.count;
  std::set<long long> counted;
  for (int page = span.first; page < span.end(); ++page) {
    for (const office::PdfObjectCost& object : costs.at(static_cast<std::size_t>(page))) {
      if (present.count(object.id) == 0 && counted.insert(object.id).second) bytes += object.bytes + kBytesPerObject;
    }
  }
  return bytes;
}

class VolumeFiller {
 public:
  VolumeFiller(const std::vector<std::vector<office::PdfObjectCost>>& costs, const VolumeCaps& caps)
      : costs_(costs), caps_(caps) {
    if (caps.bytes) byte_budget_ = static_cast<long long>(static_cast<double>(*caps.bytes) * kSizeMargin);
    page_budget_ = caps.pages ? *caps.pages - (caps.covers ? 1 : 0) : 0;
  }

  void add_unit(PageSpan unit) {
    if (!empty() && !fits(unit)) close();
    if (fits(unit)) return take(unit);
    // Larger than a whole volume: cut between pages.
    for (int page = unit.first; page < unit.end(); ++page) {
      if (!empty() && !fits({page, 1})) close();
      take({page, 1});
    }
  }

  std::vector<PageSpan> finish() {
    if (!empty()) close();
    return volumes_;
  }

 private:
  bool empty() const { return current_.count == 0; }

  long long added_bytes(PageSpan span) const { return bytes_added(costs_, span, ids_); }

  bool fits(PageSpan span) const {
    if (caps_.pages && current_.count + span.count > page_budget_) return false;
    return !caps_.bytes || bytes_ + added_bytes(span) <= byte_budget_;
  }

  void take(PageSpan span) {
    bytes_ += added_bytes(span);
    for (int page = span.first; page < span.end(); ++page) {
      for (const office::PdfObjectCost& object : costs_.at(static_cast<std::size_t>(page))) ids_.insert(object.id);
    }
    if (empty()) current_.first = span.first;
    current_.count += span.count;
  }

  void close() {
    volumes_.push_back(current_);
    current_ = {};
    ids_.clear();
    bytes_ = kBytesPerFile;
  }

  const std::vector<std::vector<office::PdfObjectCost>>& costs_;
  const VolumeCaps& caps_;
  long long byte_budget_ = 0;
  int page_budget_ = 0;
  PageSpan current_;
  std::set<long long> ids_;
  long long bytes_ = kBytesPerFile;
  std::vector<PageSpan> volumes_;
};

std::string roman(int number) {
  static const std::pair<int, const char*> kNumerals[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"},
                                                          {100, "C"},  {90, "XC"},  {50, "L"},  {40, "XL"},
                                                          {10, "X"},   {9, "IX"},   {5, "V"},   {4, "IV"},
                                                          {1, "I"}};
  std::string text;
  for (const auto& [value, numeral] : kNumerals) {
    for (; number >= value; number -= value) text += numeral;
  }
  return text;
}

bool overlaps(PageSpan a, PageSpan b) { return a.first < b.end() && b.first < a.end(); }

// The bookmarks among `kids` (and, for one whose page is elsewhere, among
// its children) that go to pages of `volume`, their places made pages of
// the volume.
std::vector<office::PdfBookmark> kept_in(const std::vector<office::PdfBookmark>& kids, PageSpan volume, int cover) {
  std::vector<office::PdfBookmark> kept;
  for (const office::PdfBookmark& kid : kids) {
    std::vector<office::PdfBookmark> grandchildren = kept_in(kid.kids, volume, cover);
    if (kid.place && overlaps({kid.place->page, 1}, volume)) {
      kept.push_back({kid.title, office::PdfPlace{kid.place->page - volume.first + cover, kid.place->view},
                      std::move(grandchildren)});
    } else {
      for (office::PdfBookmark& grandchild : grandchildren) kept.push_back(std::move(grandchild));
    }
  }
  return kept;
}

// How many of `spans` the bookmark's pages run across, and which of them
// is `volume` (from 1).
std::pair<int, int> part_of(PageSpan pages, const std::vector<PageSpan>& spans, std::size_t volume) {
  int parts = 0;
  int part = 0;
  for (std::size_t v = 0; v < spans.size(); ++v) {
    if (!overlaps(pages, spans[v])) continue;
    ++parts;
    if (v == volume) part = parts;
  }
  return {part, parts};
}

struct VolumeContents {
  std::vector<office::PdfBookmark> bookmarks;
  std::vector<std::string> index;  // "Ex. 5 — Letter.pdf, page 312"
};

// `number_offset` added to a page of the filing gives the number it is
// known by on the cover.
VolumeContents contents_of(const std::vector<TopBookmark>& top, const std::vector<PageSpan>& spans, std::size_t v,
                           int cover, long long number_offset) {
  VolumeContents contents;
  const PageSpan volume = spans[v];
  for (const TopBookmark& item : top) {
    if (!overlaps(item.pages, volume)) continue;
    const auto [part, parts] = part_of(item.pages, spans, v);
    std::string title = item.bookmark.title;
    if (parts > 1) title += " (part " + std::to_string(part) + " of " + std::to_string(parts) + ")";
    const int first = std::max(item.pages.first, volume.first);
    int page = first;
    if (item.bookmark.place && overlaps({item.bookmark.place->page, 1}, volume)) page = item.bookmark.place->page;
    const std::string view = item.bookmark.place ? item.bookmark.place->view : "/Fit";
    contents.bookmarks.push_back(
        {title, office::PdfPlace{page - volume.first + cover, view}, kept_in(item.bookmark.kids, volume, cover)});
    contents.index.push_back(title + ", page " + std::to_string(first + number_offset));
  }
  return contents;
}

std::string pages_text(long long first, long long last) {
  if (first == last) return "Page " + std::to_string(first);
  return "Pages " + std::to_string(first) + " to " + std::to_string(last);
}

}  // namespace

long long estimated_size(const std::vector<std::vector<office::PdfObjectCost>>& costs) {
  return kBytesPerFile + bytes_added(costs, PageSpan{0, static_cast<int>(costs.size())}, {});
}

std::vector<PageSpan> plan_volumes(const std::vector<PageSpan>& units,
                                   const std::vector<std::vector<office::PdfObjectCost>>& costs, const VolumeCaps& caps) {
  VolumeFiller filler(costs, caps);
  for (PageSpan unit : units) filler.add_unit(unit);
  return filler.finish();
}

std::vector<office::PdfVolume> describe_volumes(const std::string& filing, const std::string& title,
                                                const std::vector<PageSpan>& spans,
                                                const std::vector<TopBookmark>& bookmarks, const VolumeCaps& caps) {
  const fs::path path(filing);
  std::vector<office::PdfVolume> volumes;
  const int cover = caps.covers ? 1 : 0;
  long long next_number = 1;
  for (std::size_t v = 0; v < spans.size(); ++v) {
    office::PdfVolume volume;
    volume.name = path.stem().string() + " - Vol. " + std::to_string(v + 1) + ".pdf";
    volume.path = (path.parent_path() / volume.name).string();
    volume.first_page = spans[v].first;
    volume.page_count = spans[v].count;
    // The numbers the cover and index give: the volume's own when pages are
    // numbered across volumes (its cover the first), else the filing's.
    long long number_offset = 1;
    long long first_number = spans[v].first + 1;
    long long last_number = spans[v].end();
    if (caps.numbered_across) {
      volume.numbered_from = next_number;
      number_offset = next_number + cover - spans[v].first;
      first_number = next_number;
      last_number = next_number + cover + spans[v].count - 1;
    }
    VolumeContents contents = contents_of(bookmarks, spans, v, cover, number_offset);
    volume.bookmarks = std::move(contents.bookmarks);
    if (caps.covers) {
      std::vector<std::string> lines = {title, pages_text(first_number, last_number), ""};
      for (std::string& entry : contents.index) lines.push_back(std::move(entry));
      volume.cover = office::PdfSheet{"VOLUME " + roman(static_cast<int>(v + 1)), std::move(lines)};
    }
    next_number += spans[v].count + cover;
    volumes.push_back(std::move(volume));
  }
  return volumes;
}

}  // namespace parvello::filing
