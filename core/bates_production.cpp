/*
 * Finds the files of a Bates production in a folder listing and places a cited number on a page of
 * one of them. The prefix is escaped into one pattern for citations in text and another for file
 * names. The entries found come back sorted, for a map keyed by first number. A lookup in that map
 * takes the nearest file not above the number and then checks, through the page counts, that the
 * file reaches it. A number that has no page yields a reason instead of an error.
 */
#include "core/bates_production.h"

#include <algorithm>
#include <climits>

#include "core/link_paths.h"
#include "core/text.h"
#include "core/trace.h"

namespace parvello {

namespace {

std::string bates(long long number) { return "Bates " + std::to_string(number); }

// The last number the file reaches: by its page count, else by its name;
// none when neither is known.
std::optional<long long> last_number(const BatesMapEntry& entry, PageCounts& counts) {
  Result<long long> pages = counts.count(entry.path);
  if (!pages.ok()) return entry.end_page;
  // The second test keeps the sum below from overflowing. A file that starts at 120 and has 16
  // pages ends at 120 + 16 - 1 = 135.
  if (*pages < 1 || *pages - 1 > LLONG_MAX - entry.start_page) return entry.end_page;
  long long last = entry.start_page + *pages - 1;
  if (entry.end_page && *entry.end_page != last) {
    counts.warn(entry.filename + ": the name ends at " + bates(*entry.end_page) + ", but the PDF has " +
                std::to_string(*pages) + (*pages == 1 ? " page" : " pages") + " and ends at " + bates(last));
  }
  return last;
}

}  // namespace

Status check_bates_prefix(std::string_view prefix) {
  if (!is_valid_utf8(prefix)) return Status::invalid_argument("The Bates prefix is not valid UTF-8 text");
  return Status();
}

std::optional<Regex> bates_citation_pattern(std::string_view prefix) {
  if (prefix.empty() || !check_bates_prefix(prefix).ok()) return std::nullopt;
  // "\b" would misjudge a prefix that begins with a mark ("#12"): the look
  // behind applies only before a prefix that begins with a word character.
  static const Regex word_start(R"(^\w)");
  std::string before = word_start.search(prefix) ? R"((?<!\w))" : "";
  // The look ahead also stops the digits from being cut short: in "VORNA_12A" neither 12 nor a
  // backtracked 1 is accepted, since a word character follows both.
  return Regex(before + Regex::escape(prefix) + R"((\d+)(?!\w))");
}

std::vector<BatesMapEntry> find_bates_pdfs(const std::vector<std::string>& names, const std::string& folder,
                                           std::string_view prefix) {
  std::vector<BatesMapEntry> found;
  if (prefix.empty() || !check_bates_prefix(prefix).ok()) return found;
  const std::string literal = Regex::escape(prefix);
  const Regex file_rule("^" + literal + R"((\d+)(?:-(?:)" + literal + R"()?(\d+))?\.pdf$)");
  for (const std::string& name : names) {
    auto m = file_rule.search(name);
    if (!m) continue;
    auto first = parse_ascii_digits(m->group(1));
    if (!first) {
      trace("  Bates number too long, skipped: " + name);
      continue;
    }
    BatesMapEntry entry{name, join_path(folder, name), *first, std::nullopt};
    if (!m->group(2).empty()) {
      auto last = parse_ascii_digits(m->group(2));
      if (last && *last >= *first) {
        entry.end_page = last;
      } else {
        trace("  Bates range of " + name + " does not run forwards; its first number is used");
      }
    }
    found.push_back(std::move(entry));
  }
  // The sort must be stable: files sharing a first number keep their listing order, and that order
  // decides which one stays in a map filled from this list.
  std::stable_sort(found.begin(), found.end(),
                   [](const BatesMapEntry& a, const BatesMapEntry& b) { return a.start_page < b.start_page; });
  return found;
}

BatesLookup locate_bates_number(const BatesMap& map, long long number, PageCounts& counts) {
  if (map.empty()) return {std::nullopt, "the folder holds no Bates PDF"};
  // This is the first file that starts above the number, so the one before it is the candidate.
  // With files at 120 and 136, number 135 finds 136 here and steps back to 120.
  auto it = map.upper_bound(number);
  if (it == map.begin()) {
    return {std::nullopt, bates(number) + " lies before the first page of the production (" +
                              bates(map.begin()->first) + ")"};
  }
  auto next = it;
  --it;
  const BatesMapEntry& entry = it->second;
  std::optional<long long> last = last_number(entry, counts);
  if (last && number > *last) {
    if (next == map.end()) {
      return {std::nullopt, bates(number) + " lies past the end of the production (" + entry.filename +
                                " ends at " + bates(*last) + ")"};
    }
    return {std::nullopt, bates(number) + " lies in a gap of the production (" + entry.filename + " ends at " +
                              bates(*last) + ", " + next->second.filename + " begins at " +
                              bates(next->first) + ")"};
  }
  // Pages count from 1: number 123 in a file that starts at 120 is on page 123 - 120 + 1 = 4.
  BatesMatch match{"bates", entry.path, number - it->first + 1, number, std::nullopt};
  if (Result<long long> pages = counts.count(entry.path); pages.ok()) match.page_count = *pages;
  return {match, ""};
}

}  // namespace parvello
