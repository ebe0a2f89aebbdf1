/*
 * Finds which page of a production's PDFs carries which Bates number and answers lookups from
 * that. For one file, read_stamps collects the numbers of the prefix's form on each page and hands
 * them to choose_stamps beside the numbers that counting would give. BatesStamps::read runs it
 * where the index cache has no answer, then builds the map that locate consults. facts_[i]
 * describes files_[i], and Place::file indexes both.
 */
#include "record/bates_stamps.h"

#include <filesystem>

#include "core/text.h"
#include "office/pdf/pdf_text.h"
#include "record/index_cache.h"
#include "record/stamp_choice.h"

namespace fs = std::filesystem;

namespace parvello::record {

namespace {

constexpr std::string_view kBatesStyle = "Bates";

std::string bates(long long number) { return "Bates " + std::to_string(number); }

FileFacts read_stamps(const BatesMapEntry& entry, const Regex& stamp) {
  FileFacts facts;
  const std::optional<office::PdfBytes> pdf = read_for_facts(entry.path, entry.filename, facts);
  if (!pdf) return facts;
  Result<std::vector<std::string>> texts = office::read_page_texts(*pdf);
  if (!readable(texts, facts)) return facts;
  facts.page_count = static_cast<int>(texts->size());
  std::vector<std::vector<PageNumbers>> found(texts->size());
  std::vector<std::optional<PageNumbers>> expected(texts->size());
  for (std::size_t i = 0; i < texts->size(); ++i) {
    // Counting gives page i the file's first number plus i: in a file that starts at 100, the
    // third page (i = 2) is expected to carry 102.
    expected[i] = PageNumbers{std::nullopt, "", entry.start_page + static_cast<long long>(i), std::nullopt};
    for (const RegexMatch& match : stamp.find_all((*texts)[i])) {
      if (std::optional<long long> number = parse_ascii_digits(match.group(1))) {
        found[i].push_back(PageNumbers{std::nullopt, "", number, std::nullopt});
      }
    }
  }
  const std::vector<std::optional<PageNumbers>> chosen = choose_stamps(found, expected);
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (!chosen[i]) continue;
    facts.pages.push_back(
        {std::string(kBatesStyle), std::nullopt, "", *chosen[i]->page, static_cast<int>(i) + 1, PageSource::stamp});
  }
  return facts;
}

}  // namespace

BatesStamps BatesStamps::read(Env& env, const std::string& folder, std::string_view prefix,
                              const std::vector<BatesMapEntry>& files, const std::optional<std::string>& cache_folder) {
  BatesStamps result;
  result.files_ = files;
  const std::optional<Regex> stamp = bates_citation_pattern(prefix);
  // facts_ stays empty here while files_ is filled; locate returns before it indexes either,
  // because stamps_ is empty too.
  if (!stamp) return result;
  std::error_code ec;
  std::string root = fs::weakly_canonical(folder, ec).string();
  if (ec || root.empty()) root = folder;
  IndexCache cache = IndexCache::open(env, cache_folder, root, "bates stamps\n" + std::string(prefix));
  for (const BatesMapEntry& entry : files) {
    Result<office::FileIdentity> identity = office::file_identity(entry.path);
    FileFacts facts;
    if (!identity.ok()) {
      facts.name = entry.filename;
      facts.unreadable = identity.status().message();
    } else if (const FileFacts* kept = cache.find(entry.filename, *identity)) {
      // A copy, since cache.save below clears the map this pointer leads into.
      facts = *kept;
    } else {
      facts = read_stamps(entry, *stamp);
      // read_for_facts notes no identity when the bytes cannot be read. With this one the failure
      // is kept as well, and the unchanged file is not tried again next run.
      if (!facts.unreadable.empty()) facts.identity = *identity;
      ++result.files_read_;
    }
    if (!facts.unreadable.empty()) result.warnings_.push_back(facts.unreadable);
    result.facts_.push_back(std::move(facts));
  }
  // The sizes differ when a file has gone: with ten kept and nine listed, the cache is rewritten
  // without the tenth even if nothing was read.
  if (result.files_read_ > 0 || cache.size() != result.facts_.size()) {
    if (Status kept = cache.save(result.facts_); !kept.ok()) result.warnings_.push_back(kept.message());
  }
  for (std::size_t file = 0; file < result.facts_.size(); ++file) {
    // The first page to carry a number keeps it, by order of files and then of pages; a later
    // duplicate is ignored.
    for (const NumberedPage& page : result.facts_[file].pages) result.stamps_.try_emplace(page.number, Place{file, page.pdf_page});
  }
  return result;
}

BatesStampLookup BatesStamps::locate(long long number) const {
  BatesStampLookup lookup;
  if (!stamped()) return lookup;
  // The file the names' count puts the number in: the greatest first number
  // not above it.
  std::optional<std::size_t> counted_file;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].start_page <= number && (!counted_file || files_[i].start_page >= files_[*counted_file].start_page)) {
      counted_file = i;
    }
  }
  auto found = stamps_.find(number);
  if (found == stamps_.end()) {
    // With files starting at 100 and 200, an unstamped 150 belongs to the first. If that file has
    // no stamps at all, the answer stays count_pages; otherwise, or for a number below 100, it is
    // not in the production.
    if (counted_file && facts_[*counted_file].pages.empty()) return lookup;  // count_pages
    lookup.answer = StampAnswer::not_in_production;
    lookup.reason = bates(number) + " is stamped on no page of the production";
    return lookup;
  }
  const Place& place = found->second;
  const BatesMapEntry& entry = files_[place.file];
  lookup.answer = StampAnswer::stamped;
  lookup.match = BatesMatch{"bates", entry.path, place.pdf_page, number, facts_[place.file].page_count};
  // In a file starting at 100, number 105 is counted as page 6 (105 - 100 + 1); a stamp on its
  // page 7, or in another file, gives the warning.
  const bool as_counted = counted_file == place.file && number - entry.start_page + 1 == place.pdf_page;
  if (!as_counted) {
    const std::string counted = counted_file ? "page " + std::to_string(number - files_[*counted_file].start_page + 1) +
                                                   " of " + files_[*counted_file].filename
                                             : "no page";
    lookup.warning = bates(number) + " is stamped on page " + std::to_string(place.pdf_page) + " of " +
                     entry.filename + ", but the file names count it as " + counted + "; the stamped page is linked";
  }
  return lookup;
}

}  // namespace parvello::record
