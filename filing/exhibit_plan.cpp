/*
 * Works out the list of exhibits for a filing from the request's citations, using names and
 * numbers alone. plan_exhibits first reduces the citations to distinct exhibits, then takes one of
 * two ways: a Bates prefix makes each file a production sorted by number, and without one the
 * exhibits are put in citation or exhibit order and then named. Order is settled on CitedExhibit
 * before naming, except in a production, whose sort needs the parsed Bates numbers. Record files
 * are kept out of that list and planned separately, in the request's order.
 */
#include "filing/exhibit_plan.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "core/text.h"

namespace fs = std::filesystem;

namespace parvello::filing {

namespace {

// One exhibit as the citations name it: by its file, or by the identifier
// cited when it has none.
struct CitedExhibit {
  std::string file;
  std::string identifier;
  // True once a citation of this exhibit has a link target; in_citation_order places the two kinds
  // differently.
  bool linked = false;
};

// What sorts exhibits in exhibit order: numbered identifiers by number (then
// the letter after it), then single letters, then files that name no
// exhibit, each group by name last.
struct NumberKey {
  int group = 2;
  std::string digits;  // without leading zeros, compared by length first
  std::string letter;
  std::string name;

  // Comparing length before text gives numeric order without converting, so a long number cannot
  // overflow: "9" comes before "10" because 1 is less than 2.
  bool operator<(const NumberKey& other) const {
    return std::tuple(group, digits.size(), digits, letter, name) <
           std::tuple(other.group, other.digits.size(), other.digits, other.letter, other.name);
  }
};

std::string file_name(const std::string& path) { return fs::path(path).filename().string(); }

NumberKey identifier_key(const std::string& id, std::string name) {
  NumberKey key;
  key.name = std::move(name);
  std::size_t digits_end = 0;
  while (digits_end < id.size() && id[digits_end] >= '0' && id[digits_end] <= '9') ++digits_end;
  // An identifier that starts with a digit goes in group 0, another in group 1; group 2 is left to
  // file names that parse as no exhibit.
  key.group = digits_end > 0 ? 0 : 1;
  key.digits = id.substr(0, digits_end);
  // "007" becomes "7". For "000" the search finds nothing and returns npos, which min cuts to 3,
  // so the digits end up empty and sort before "1".
  key.digits.erase(0, std::min(key.digits.find_first_not_of('0'), key.digits.size()));
  // Upper case makes "12a" and "12A" equal here, leaving the name to decide between them.
  key.letter = to_upper_ascii(id.substr(digits_end));
  return key;
}

NumberKey number_key(const CitedExhibit& exhibit) {
  // An exhibit without a file is sorted by its cited identifier, so it stands among the numbered
  // or lettered files and not after them.
  if (exhibit.file.empty()) return identifier_key(exhibit.identifier, "");
  const std::string name = file_name(exhibit.file);
  auto parsed = parse_exhibit_name(name);
  if (!parsed) return NumberKey{2, "", "", name};
  return identifier_key(parsed->identifier, name);
}

// A name with nothing after the identifier has an empty rest, so the bookmark falls back on the
// whole file name. The label prefix is built last because it follows from whichever title was
// chosen.
PlannedExhibit named_exhibit(const std::string& file) {
  const std::string name = file_name(file);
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

PlannedExhibit exhibit_without_file(const std::string& identifier) {
  PlannedExhibit exhibit;
  exhibit.title = "Ex. " + identifier;
  exhibit.bookmark = exhibit.title + " — " + kNotInExhibitFolder;
  exhibit.slip_text = "EXHIBIT " + to_upper_ascii(identifier);
  exhibit.label_prefix = exhibit.title + "-";
  return exhibit;
}

// Starts from the ordinary names, which remain in full when the file name holds no Bates number
// under this prefix. When it does, the title, bookmark and slip text are replaced, and the label
// prefix stays as named_exhibit set it.
PlannedExhibit production(const std::string& file, const std::string& prefix) {
  PlannedExhibit exhibit = named_exhibit(file);
  exhibit.bates = parse_bates_name(file_name(file), prefix);
  if (exhibit.bates) {
    exhibit.title = bates_text(prefix, exhibit.bates->start, exhibit.bates->digits);
    exhibit.bookmark = exhibit.title;
    exhibit.slip_text = exhibit.title;
  }
  return exhibit;
}

// The distinct exhibits of the citations, in the order first cited. An
// identifier cited without a file counts once, whatever its letter case,
// and not at all when a file of the citations has that identifier. A
// record file is not an exhibit.
std::vector<CitedExhibit> distinct_exhibits(const FilingRequest& request) {
  std::set<std::string> record_files;
  for (const RecordFile& record : request.record_files) record_files.insert(record.file);
  std::vector<const FilingCitation*> citations;
  for (const FilingCitation& citation : request.citations) {
    if (!record_files.count(citation.file)) citations.push_back(&citation);
  }
  // Collected in a pass of its own, so that an identifier cited before its file is recognised too.
  std::set<std::string> filed_identifiers;
  for (const FilingCitation* citation : citations) {
    if (citation->file.empty()) continue;
    if (auto parsed = parse_exhibit_name(file_name(citation->file))) {
      filed_identifiers.insert(to_upper_ascii(parsed->identifier));
    }
  }
  std::vector<CitedExhibit> exhibits;
  std::map<std::string, std::size_t> index;
  for (const FilingCitation* citation : citations) {
    // The line break sets identifiers apart from paths in the one index, so an exhibit cited as
    // "5" and a file called "5" stay two entries.
    const std::string key = citation->file.empty() ? "\n" + to_upper_ascii(citation->identifier) : citation->file;
    if (citation->file.empty() && filed_identifiers.count(to_upper_ascii(citation->identifier))) continue;
    // The index holds positions in the exhibits vector. A repeated key gives back the first
    // position, so a later citation with a target still marks the earlier entry as linked.
    auto [found, added] = index.emplace(key, exhibits.size());
    if (added) exhibits.push_back({citation->file, citation->identifier, false});
    if (!citation->target.empty()) exhibits[found->second].linked = true;
  }
  return exhibits;
}

// Linked exhibits in the order of `linked_files` (then in the order cited);
// each other exhibit right after the one cited before it.
std::vector<CitedExhibit> in_citation_order(const std::vector<CitedExhibit>& cited,
                                            const std::vector<std::string>& linked_files) {
  std::map<std::string, std::size_t> rank;
  // A repeated file is ignored and does not use up a rank.
  for (const std::string& file : linked_files) rank.emplace(file, rank.size());
  auto rank_of = [&](const CitedExhibit& e) {
    auto found = rank.find(e.file);
    // Files without a rank share the value after the last one, and the stable sort then leaves
    // them in the order cited.
    return found == rank.end() ? rank.size() : found->second;
  };
  std::vector<CitedExhibit> ordered;
  std::copy_if(cited.begin(), cited.end(), std::back_inserter(ordered), [](const CitedExhibit& e) { return e.linked; });
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&](const CitedExhibit& a, const CitedExhibit& b) { return rank_of(a) < rank_of(b); });
  auto same = [](const CitedExhibit& a, const CitedExhibit& b) { return a.file == b.file && a.identifier == b.identifier; };
  // Going through in cited order means the exhibit before this one is already placed, whether
  // linked or inserted a step earlier. If A, b, c, D are cited, A and D are linked and the links
  // are read D then A, the list grows from D A to D A b and then D A b c.
  for (std::size_t i = 0; i < cited.size(); ++i) {
    if (cited[i].linked) continue;
    auto after = i == 0 ? ordered.end()
                        : std::find_if(ordered.begin(), ordered.end(),
                                       [&](const CitedExhibit& e) { return same(e, cited[i - 1]); });
    // The first exhibit cited has none before it, so when it is not linked it goes to the front.
    ordered.insert(after == ordered.end() ? ordered.begin() : after + 1, cited[i]);
  }
  return ordered;
}

void sort_by_bates(std::vector<PlannedExhibit>& exhibits) {
  // false sorts before true, so files with a Bates number come first, by starting number; the rest
  // share 0 and are sorted by name.
  auto key = [](const PlannedExhibit& e) { return std::tuple(!e.bates, e.bates ? e.bates->start : 0, file_name(e.file)); };
  std::stable_sort(exhibits.begin(), exhibits.end(),
                   [&](const PlannedExhibit& a, const PlannedExhibit& b) { return key(a) < key(b); });
}

}  // namespace

std::string bates_text(const std::string& prefix, long long number, std::size_t digits) {
  std::string text = std::to_string(number);
  // Digits is a minimum width: 120 with 6 digits gives "000120", while 1234567 is kept whole.
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return prefix + text;
}

std::vector<PlannedExhibit> plan_exhibits(const FilingRequest& request, const std::vector<std::string>& linked_files) {
  std::vector<CitedExhibit> cited = distinct_exhibits(request);
  std::vector<PlannedExhibit> exhibits;
  // The prefix takes precedence over the requested order, and exhibits cited without a file are
  // dropped from a production.
  if (!request.bates_prefix.empty()) {
    for (const CitedExhibit& e : cited) {
      if (!e.file.empty()) exhibits.push_back(production(e.file, request.bates_prefix));
    }
    sort_by_bates(exhibits);
    return exhibits;
  }
  if (request.order == ExhibitOrder::by_citation) {
    cited = in_citation_order(cited, linked_files);
  } else {
    // The sort is stable, so exhibits with equal keys, such as files of the same name in two
    // folders, keep the order in which they were cited.
    std::stable_sort(cited.begin(), cited.end(),
                     [](const CitedExhibit& a, const CitedExhibit& b) { return number_key(a) < number_key(b); });
  }
  for (const CitedExhibit& e : cited) exhibits.push_back(e.file.empty() ? exhibit_without_file(e.identifier) : named_exhibit(e.file));
  return exhibits;
}

std::vector<PlannedExhibit> plan_record_files(const FilingRequest& request) {
  std::vector<PlannedExhibit> planned;
  for (const RecordFile& record : request.record_files) {
    PlannedExhibit file;
    file.file = record.file;
    file.title = "Record: " + file_name(record.file);
    file.bookmark = file.title;
    file.slip_text = "RECORD";
    // The prefix comes from the file's stem, so "ROA.1-500.pdf" gives "ROA.1-500-" without the
    // "Record: " of the title.
    file.label_prefix = fs::path(record.file).stem().string() + "-";
    file.record = true;
    file.page_labels = record.page_labels;
    planned.push_back(std::move(file));
  }
  return planned;
}

}  // namespace parvello::filing
