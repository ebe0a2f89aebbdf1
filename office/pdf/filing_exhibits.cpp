/*
 * Turns the request's links into an ordered list of exhibits with the texts that name them in the
 * filing. plan_exhibits reduces the links to distinct files, then takes one of three routes: with
 * a Bates prefix it builds the exhibits and sorts them by Bates number; otherwise it sorts the
 * files by first citation or by exhibit number and names them afterwards. The sorts are stable, so
 * files that tie keep the order of the links.
 */
#include "office/pdf/filing_exhibits.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "core/text.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

// What sorts exhibits in exhibit order: numbered identifiers by number (then
// the letter after it), then single letters, then files that name no
// exhibit, each group by file name last.
struct NumberKey {
  // 0 is a numbered identifier and 1 a lettered one; the default 2 is what number_key leaves when
  // the name does not parse.
  int group = 2;
  std::string digits;  // without leading zeros, compared by length first
  std::string letter;
  std::string name;

  bool operator<(const NumberKey& other) const {
    // Comparing the length before the text orders digit strings as numbers without converting
    // them: "9" comes before "12", and a very long number cannot overflow.
    return std::tuple(group, digits.size(), digits, letter, name) <
           std::tuple(other.group, other.digits.size(), other.digits, other.letter, other.name);
  }
};

NumberKey number_key(const std::string& file) {
  NumberKey key;
  key.name = fs::path(file).filename().string();
  auto name = parse_exhibit_name(key.name);
  if (!name) return key;
  const std::string& id = name->identifier;
  std::size_t digits_end = 0;
  while (digits_end < id.size() && id[digits_end] >= '0' && id[digits_end] <= '9') ++digits_end;
  key.group = digits_end > 0 ? 0 : 1;
  key.digits = id.substr(0, digits_end);
  // With nothing but zeros, find_first_not_of gives npos and std::min turns that into erasing the
  // whole string: "007" becomes "7", "0" becomes "".
  key.digits.erase(0, std::min(key.digits.find_first_not_of('0'), key.digits.size()));
  key.letter = to_upper_ascii(id.substr(digits_end));
  return key;
}

PlannedExhibit named_exhibit(const std::string& file) {
  const std::string name = fs::path(file).filename().string();
  PlannedExhibit exhibit;
  exhibit.file = file;
  if (auto parsed = parse_exhibit_name(name)) {
    exhibit.title = "Ex. " + parsed->identifier;
    exhibit.bookmark = exhibit.title + " — " + (parsed->rest.empty() ? name : parsed->rest);
    exhibit.slip_text = "EXHIBIT " + to_upper_ascii(parsed->identifier);
  } else {
    exhibit.title = fs::path(file).stem().string();
    exhibit.bookmark = name;
    exhibit.slip_text = exhibit.title;
  }
  exhibit.label_prefix = exhibit.title + "-";
  return exhibit;
}

PlannedExhibit production(const std::string& file, const std::string& prefix) {
  PlannedExhibit exhibit = named_exhibit(file);
  // A name that does not parse keeps the texts of named_exhibit, and sort_by_bates puts it after
  // the numbered files.
  exhibit.bates = parse_bates_name(fs::path(file).filename().string(), prefix);
  if (exhibit.bates) {
    exhibit.title = bates_text(prefix, exhibit.bates->start, exhibit.bates->digits);
    exhibit.bookmark = exhibit.title;
    exhibit.slip_text = exhibit.title;
  }
  return exhibit;
}

// The distinct files of the links, in the order of the links.
std::vector<std::string> distinct_files(const std::vector<FilingLink>& links) {
  std::vector<std::string> files;
  std::set<std::string> seen;
  for (const FilingLink& link : links) {
    if (seen.insert(link.file).second) files.push_back(link.file);
  }
  return files;
}

void sort_by_citation(std::vector<std::string>& files, const std::vector<std::string>& cited_files) {
  std::map<std::string, std::size_t> first_citation;
  // A file listed twice keeps its first rank, and since the map does not grow then, the ranks stay
  // consecutive.
  for (const std::string& file : cited_files) first_citation.emplace(file, first_citation.size());
  auto rank = [&](const std::string& file) {
    auto found = first_citation.find(file);
    // Uncited files share one rank past the last cited one, so the stable sort leaves them at the
    // end in link order.
    return found == first_citation.end() ? first_citation.size() : found->second;
  };
  std::stable_sort(files.begin(), files.end(),
                   [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
}

void sort_by_bates(std::vector<PlannedExhibit>& exhibits) {
  auto key = [](const PlannedExhibit& e) {
    // false sorts before true, so files with a Bates number come first.
    return std::tuple(!e.bates, e.bates ? e.bates->start : 0, fs::path(e.file).filename().string());
  };
  std::stable_sort(exhibits.begin(), exhibits.end(),
                   [&](const PlannedExhibit& a, const PlannedExhibit& b) { return key(a) < key(b); });
}

}  // namespace

std::string bates_text(const std::string& prefix, long long number, std::size_t digits) {
  std::string text = std::to_string(number);
  // Zeros only fill up to `digits`; a number that has outgrown it is written whole.
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return prefix + text;
}

std::vector<PlannedExhibit> plan_exhibits(const FilingRequest& request,
                                          const std::vector<std::string>& cited_files) {
  std::vector<std::string> files = distinct_files(request.links);
  std::vector<PlannedExhibit> exhibits;
  if (!request.bates_prefix.empty()) {
    // With a Bates prefix, request.order is not consulted.
    for (const std::string& file : files) exhibits.push_back(production(file, request.bates_prefix));
    sort_by_bates(exhibits);
    return exhibits;
  }
  if (request.order == ExhibitOrder::by_citation) {
    sort_by_citation(files, cited_files);
  } else {
    std::stable_sort(files.begin(), files.end(),
                     [](const std::string& a, const std::string& b) { return number_key(a) < number_key(b); });
  }
  for (const std::string& file : files) exhibits.push_back(named_exhibit(file));
  return exhibits;
}

}  // namespace parvello::office
