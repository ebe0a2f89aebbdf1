/*
 * Builds a lookup from record page to PDF page and answers citations from it. build gathers the
 * facts of the folder's PDFs, from the cache or by reading them, and enter_pages then fills two
 * maps: the volumes and cases held per style, and the place of each record page. locate first
 * settles which volume and case is meant, then looks up the page; its failures say what the record
 * does hold. A place names its file by position in files_, so that list must not change once the
 * pages are entered.
 */
#include "record/record_index.h"

#include <algorithm>
#include <climits>
#include <filesystem>

#include "core/link_paths.h"
#include "core/text.h"
#include "record/index_cache.h"
#include "record/record_file.h"

namespace fs = std::filesystem;

namespace parvello::record {

namespace {

// A reason lists at most this many runs of pages ("1–500, 601–900, …").
constexpr std::size_t kRunsShown = 4;

bool is_pdf_name(const std::string& name) {
  constexpr std::string_view kExtension = ".pdf";
  // The name must be longer than the extension, which keeps substr in range and leaves out a file
  // called just ".pdf".
  return name.size() > kExtension.size() &&
         equals_ignore_case_ascii(std::string_view(name).substr(name.size() - kExtension.size()), kExtension);
}

// Which of two pages carrying one record page is linked: the lower rank.
int rank(PageSource source) {
  switch (source) {
    case PageSource::page_label: return 0;
    case PageSource::stamp: return 1;
    case PageSource::file_name: return 2;
    default: return 3;
  }
}

// What an index built for these styles depends on.
std::string fingerprint(const std::vector<RecordStyle>& styles) {
  std::vector<std::string> definitions;
  for (const RecordStyle& style : styles) {
    if (style.kind == StyleKind::record) definitions.push_back(style.definition);
  }
  // Sorting gives the same fingerprint whatever order the styles are named in. Transcript styles
  // are left out because read_record_file skips them.
  std::sort(definitions.begin(), definitions.end());
  std::string out = "record pages";
  for (const std::string& definition : definitions) out += "\n" + definition;
  return out;
}

// Expects ascending numbers without repeats: 1, 2, 3, 7, 9, 10 gives "1–3, 7, 9–10". A run past
// the limit is not written but ends the text with ", …".
std::string runs_of(const std::vector<long long>& numbers) {
  std::string out;
  std::size_t runs = 0;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (++runs > kRunsShown) return out + ", …";
    out += (out.empty() ? "" : ", ") + std::to_string(numbers[i]);
    if (j > i) out += "–" + std::to_string(numbers[j]);
    i = j + 1;
  }
  return out;
}

}  // namespace

Result<RecordIndex> RecordIndex::build(Env& env, const std::string& folder, const std::vector<RecordStyle>& styles,
                                       const std::optional<std::string>& cache_folder) {
  if (env.kind_of(folder) != FileKind::folder) return Status::not_found("Record folder does not exist: " + folder);
  std::error_code ec;
  // The canonical path becomes folder_, the start of every path that locate returns; page_labels
  // finds a file only by a path joined in the same way.
  const std::string root = fs::canonical(folder, ec).string();
  if (ec) return Status::io_error("Could not read the record folder " + folder + ": " + ec.message());
  Result<FolderListing> listed = env.list_folder(root);
  if (!listed.ok()) return Status::io_error("Could not list the record folder " + listed.status().message());
  const std::vector<std::string>& names = **listed;

  IndexCache cache = IndexCache::open(env, cache_folder, root, fingerprint(styles));
  RecordIndex index;
  index.folder_ = root;
  for (const std::string& name : names) {
    if (!is_pdf_name(name)) continue;
    const std::string path = join_path(root, name);
    Result<office::FileIdentity> identity = office::file_identity(path);
    // A file that fails here costs a warning and is left out of files_; the build goes on with the
    // rest.
    if (!identity.ok()) {
      index.warnings_.push_back(identity.status().message());
      continue;
    }
    if (const FileFacts* kept = cache.find(name, *identity)) {
      index.add_file(*kept);
      ++index.files_from_cache_;
      continue;
    }
    FileFacts facts = read_record_file(path, name, styles);
    if (!facts.unreadable.empty()) facts.identity = *identity;
    index.add_file(std::move(facts));
    ++index.files_read_;
  }
  // The size test notices files that are gone: ten in the cache and nine in the folder means a
  // save even if none was read. A failed save is only a warning, since the index in memory does
  // not depend on it.
  if (index.files_read_ > 0 || cache.size() != index.files_.size()) {
    if (Status kept = cache.save(index.files_); !kept.ok()) index.warnings_.push_back(kept.message());
  }
  index.enter_pages();
  return index;
}

void RecordIndex::add_file(FileFacts facts) {
  if (!facts.unreadable.empty()) warnings_.push_back(facts.unreadable);
  warnings_.insert(warnings_.end(), facts.warnings.begin(), facts.warnings.end());
  files_.push_back(std::move(facts));
}

void RecordIndex::enter_pages() {
  // Per pair of files (the linked one, the other), the record pages both hold.
  std::map<std::pair<std::size_t, std::size_t>, std::vector<const NumberedPage*>> doubles;
  for (std::size_t file = 0; file < files_.size(); ++file) {
    for (const NumberedPage& page : files_[file].pages) {
      parts_[page.style].insert({page.volume, page.record_case});
      const Place place{file, page.pdf_page, page.source};
      // The first file to hold a record page takes the entry. A later one replaces it only with a
      // strictly lower rank, so on a tie the file earlier in the listing stays linked.
      auto [entry, added] = pages_.try_emplace(Key{page.style, page.volume, page.record_case, page.number}, place);
      if (added) continue;
      std::size_t linked = entry->second.file;
      std::size_t other = file;
      // If the entry was counted from a file name (rank 2) and this page is stamped (rank 1), the
      // roles change: this file is linked and the former one becomes the other.
      if (rank(page.source) < rank(entry->second.source)) {
        std::swap(linked, other);
        entry->second = place;
      }
      // The pointer goes into files_, which does not change while this method runs.
      doubles[{linked, other}].push_back(&page);
    }
  }
  for (const auto& [files, pages] : doubles) {
    const NumberedPage& first = *pages.front();
    const std::string which = describe_page(first.style, first.volume, first.record_case, first.number);
    // The warning is per pair of files, not per page: two files sharing 500 pages give "ROA page 1
    // and 499 more".
    const std::string more = pages.size() > 1 ? " and " + std::to_string(pages.size() - 1) + " more" : "";
    if (files.first == files.second) {
      warnings_.push_back(files_[files.first].name + ": two of its pages carry " + which + more +
                          "; the first is linked");
    } else {
      warnings_.push_back(files_[files.second].name + " holds " + which + more + ", which " +
                          files_[files.first].name + " holds too; " + files_[files.first].name + " is linked");
    }
  }
}

std::optional<RecordIndex::Part> RecordIndex::part_of(const RecordCitation& citation, std::string& reason) const {
  const std::set<Part>& parts = parts_.at(citation.style);
  // A record held as one unnamed volume is volume 1.
  if (parts.size() == 1 && !parts.begin()->first && citation.volume == 1 && citation.record_case.empty()) {
    return *parts.begin();
  }
  // A volume or case the citation leaves out fits anything; one it names must be equal, so volume
  // 2 does not fit a part without a volume.
  std::vector<Part> fitting;
  for (const Part& part : parts) {
    const bool volume_fits = !citation.volume || part.first == citation.volume;
    const bool case_fits = citation.record_case.empty() || part.second == citation.record_case;
    if (volume_fits && case_fits) fitting.push_back(part);
  }
  if (fitting.size() == 1) return fitting.front();
  // Several parts can fit when the citation leaves something out. If the record holds an unnamed
  // volume and volume 2, a citation without a volume fits both, and the exact match picks the
  // unnamed one.
  const Part exact{citation.volume, citation.record_case};
  if (std::find(fitting.begin(), fitting.end(), exact) != fitting.end()) return exact;
  std::string held;
  for (const Part& part : parts) held += (held.empty() ? "" : "; ") + describe_part(citation.style, part.first, part.second);
  if (fitting.empty()) {
    reason = describe_part(citation.style, citation.volume, citation.record_case) +
             " is not in the record, which holds " + held;
  } else {
    reason = "the record holds several volumes of " + citation.style + " (" + held + "), and the citation names none";
  }
  return std::nullopt;
}

std::string RecordIndex::pages_held(const std::string& style, const Part& part) const {
  std::vector<long long> numbers;
  // Keys are ordered by style, volume, case and number, so LLONG_MIN leads to the first page of
  // the part, the loop ends at the first key of another part, and the numbers come out ascending
  // as runs_of needs.
  for (auto it = pages_.lower_bound(Key{style, part.first, part.second, LLONG_MIN});
       it != pages_.end() && std::get<0>(it->first) == style && std::get<1>(it->first) == part.first &&
       std::get<2>(it->first) == part.second;
       ++it) {
    numbers.push_back(std::get<3>(it->first));
  }
  const bool named = part.first || !part.second.empty();
  return describe_part(style, part.first, part.second) + (named ? ", pages " : " pages ") + runs_of(numbers);
}

RecordLookup RecordIndex::locate(const RecordCitation& citation) const {
  if (!parts_.contains(citation.style)) {
    return RecordLookup::not_found("no file of the record folder holds " + citation.style + " pages");
  }
  std::string reason;
  const std::optional<Part> part = part_of(citation, reason);
  if (!part) return RecordLookup::not_found(reason);
  // Volume and case come from the part, not the citation: if only volume 3 is held, a citation
  // without a volume is looked up in volume 3.
  auto found = pages_.find(Key{citation.style, part->first, part->second, citation.page});
  if (found == pages_.end()) {
    return RecordLookup::not_found(describe_page(citation.style, part->first, part->second, citation.page) +
                                   " is not in the record, which holds " + pages_held(citation.style, *part));
  }
  const Place& place = found->second;
  return RecordLookup::found(join_path(folder_, files_[place.file].name), place.pdf_page, place.source);
}

std::vector<std::string> RecordIndex::page_labels(const std::string& file,
                                                  const std::vector<RecordStyle>& styles) const {
  auto facts = std::find_if(files_.begin(), files_.end(),
                            [&](const FileFacts& f) { return join_path(folder_, f.name) == file; });
  if (facts == files_.end()) return {};
  std::vector<std::string> labels(static_cast<std::size_t>(facts->page_count));
  for (const NumberedPage& page : facts->pages) {
    if (page.pdf_page < 1 || page.pdf_page > facts->page_count) continue;
    std::string& label = labels[static_cast<std::size_t>(page.pdf_page - 1)];
    auto style = std::find_if(styles.begin(), styles.end(), [&](const RecordStyle& s) { return s.name == page.style; });
    if (!label.empty() || style == styles.end()) continue;
    // A page of two styles reads as the first.
    const PageNumbers numbers{page.volume, page.record_case, page.number, std::nullopt};
    // When these numbers cannot be written in the style's own form, the label falls back to words,
    // such as "ER volume 2, page 301".
    label = written_page(*style, numbers)
                .value_or(describe_page(page.style, page.volume, page.record_case, page.number));
  }
  return labels;
}

}  // namespace parvello::record
