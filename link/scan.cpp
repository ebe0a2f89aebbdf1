// The scan's steps: for each unit, find and resolve (style by style, each
// reading what the styles before it found), then link and record. Links
// never change a unit's text, so the byte spans the styles report stay good
// for every link of the unit, in any order.
#include "link/scan.h"

#include <algorithm>
#include <cmath>

#include "core/link_paths.h"
#include "core/trace.h"

namespace parvello {

namespace {

// Units between two progress reports of a long story: one repaint per
// paragraph would slow a long document down.
constexpr long kReportInterval = 10;

// The whole part of done / total as a percentage, dividing first (29 of
// 100 is 28); 0 of nothing is 0.
int percent_of(std::size_t done, std::size_t total) {
  if (total == 0) return 0;
  return static_cast<int>(std::floor(static_cast<double>(done) / static_cast<double>(total) * 100.0));
}

// What the scan needs of the run for each link.
struct LinkContext {
  LinkableDocument& document;
  const LinkSettings& settings;
  PathStyle path_style;
};

// The link path of a file, relative to the chosen document's folder.
std::string link_path_of(const LinkContext& context, const std::string& file) {
  const std::string& chosen = context.document.chosen_path();
  if (context.document.kind() == LinkerKind::excel) {
    return excel_link_path(chosen, chosen, file, context.path_style);
  }
  return word_link_path(chosen, folder_of(chosen, context.path_style.flavour), file, context.path_style);
}

std::string target_of(const LinkContext& context, const Resolution& resolution) {
  std::string target = link_path_of(context, *resolution.file);
  if (resolution.page) target += "#page=" + std::to_string(*resolution.page);
  return target;
}

CitationRecord record_of(const TextUnit& unit, const ScannedCitation& scanned) {
  const Citation& citation = scanned.citation;
  const Resolution& resolution = scanned.resolution;
  CitationRecord record;
  record.kind = citation.kind;
  record.location = unit.location;
  record.text = citation.text;
  record.identifier = citation.identifier;
  record.bates_number = citation.number;
  record.style = citation.style;
  record.volume = citation.volume;
  record.line = citation.line;
  record.outcome = resolution.outcome;
  record.file = resolution.file;
  record.page = citation.page ? citation.page : resolution.page;
  record.page_count = resolution.page_count;
  record.reason = resolution.reason;
  record.note = citation.note;
  return record;
}

bool names_a_file(const Resolution& resolution) {
  return resolution.file && (resolution.outcome == CitationOutcome::linked ||
                             resolution.outcome == CitationOutcome::page_past_end);
}

// Of two citations that overlap, the one that begins first stays (on a tie,
// the one of the style registered first).
std::vector<ScannedCitation> without_overlaps(std::vector<ScannedCitation> citations) {
  std::vector<ScannedCitation> kept;
  for (ScannedCitation& candidate : citations) {
    const bool overlaps = !kept.empty() && kept.back().citation.written && candidate.citation.written &&
                          candidate.citation.start < kept.back().citation.end;
    if (!overlaps) kept.push_back(std::move(candidate));
  }
  return kept;
}

// Links one citation over [start, end) of its unit; the record says what
// became of it.
CitationRecord link_citation(const LinkContext& context, std::size_t unit_index, const TextUnit& unit,
                             const ScannedCitation& scanned, std::size_t start, std::size_t end) {
  CitationRecord record = record_of(unit, scanned);
  NewLink link{unit_index, start, end, target_of(context, scanned.resolution), scanned.resolution.tooltip,
               context.settings.hidden_links()};
  Result<std::string> stored = context.document.add_link(link);
  if (!stored.ok()) {
    trace("  ✗ " + unit.location + ": no link for '" + scanned.citation.text + "': " + stored.status().message());
    record.outcome = CitationOutcome::skipped;
    record.reason = stored.status().message();
    return record;
  }
  trace("  ✓ " + unit.location + ": '" + scanned.citation.text + "' -> " + *stored);
  record.target = std::move(stored).value();
  return record;
}

class Scanner {
 public:
  Scanner(LinkableDocument& document, std::vector<std::unique_ptr<CitationStyle>>& styles,
          const LinkSettings& settings, RunProgress& progress, RunOutcome& outcome)
      : context_{document, settings, native_path_style()}, styles_(styles), progress_(progress), outcome_(outcome) {}

  Status scan(const std::vector<TextUnit>& units);
  int links() const { return links_; }

 private:
  Status scan_cells(const std::vector<TextUnit>& units);
  Status scan_stories(const std::vector<TextUnit>& units);
  Result<std::vector<ScannedCitation>> find_citations(const TextUnit& unit);
  Status scan_unit(std::size_t index, const TextUnit& unit);
  void scan_running_text(std::size_t index, const TextUnit& unit, const std::vector<ScannedCitation>& found);
  void scan_cell(std::size_t index, const TextUnit& unit, const std::vector<ScannedCitation>& found);
  void record(CitationRecord record);

  LinkContext context_;
  std::vector<std::unique_ptr<CitationStyle>>& styles_;
  RunProgress& progress_;
  RunOutcome& outcome_;
  std::vector<ScannedUnit> scanned_;  // every unit so far, for styles that look back
  std::vector<std::string> exhibit_names_;
  int links_ = 0;
};

void Scanner::record(CitationRecord record) {
  if (record.is_linked()) ++links_;
  outcome_.citations.push_back(std::move(record));
}

Status Scanner::scan(const std::vector<TextUnit>& units) {
  const bool cells = context_.document.kind() == LinkerKind::excel;
  if (Status scanned = cells ? scan_cells(units) : scan_stories(units); !scanned.ok()) return scanned;
  for (const auto& style : styles_) {
    for (std::string& warning : style->warnings()) outcome_.warnings.push_back(std::move(warning));
    outcome_.record_page_labels.merge(style->page_labels());
  }
  progress_.update(100, "Processing complete! " + std::to_string(links_) + " links created");
  trace("  📊 " + std::to_string(links_) + " links added");
  return Status();
}

Status Scanner::scan_cells(const std::vector<TextUnit>& units) {
  for (std::size_t index = 0; index < units.size(); ++index) {
    const TextUnit& unit = units[index];
    if (index == 0 || unit.number % kReportInterval == 0) {
      progress_.update(percent_of(index, units.size()), "Processing row " + std::to_string(unit.number) + "...");
    }
    if (Status scanned = scan_unit(index, unit); !scanned.ok()) return scanned;
  }
  return Status();
}

// The body, then the footnotes, then the endnotes, each announced with its
// count (a document without notes still hears of its 0 footnotes); a
// paragraph reports every tenth and the last of them, a note each one.
Status Scanner::scan_stories(const std::vector<TextUnit>& units) {
  struct StoryNames {
    Story story;
    const char* plural;
    const char* singular;
  };
  static const StoryNames kStories[] = {{Story::body, "paragraphs", nullptr},
                                        {Story::footnotes, "footnotes", "footnote"},
                                        {Story::endnotes, "endnotes", "endnote"}};
  std::size_t index = 0;
  for (const StoryNames& names : kStories) {
    const long count = static_cast<long>(std::count_if(
        units.begin(), units.end(), [&](const TextUnit& unit) { return unit.story == names.story; }));
    progress_.update(percent_of(index, units.size()), "Processing " + std::to_string(count) + " " + names.plural + "...");
    for (long number = 1; index < units.size() && units[index].story == names.story; ++number, ++index) {
      if (Status scanned = scan_unit(index, units[index]); !scanned.ok()) return scanned;
      const int percent = percent_of(index + 1, units.size());
      const std::string of = std::to_string(number) + "/" + std::to_string(count);
      if (!names.singular) {
        if (number % kReportInterval == 0 || number == count) {
          progress_.update(percent, "Processed " + of + " paragraphs, " + std::to_string(links_) + " links found");
        }
      } else {
        progress_.update(percent, "Processed " + std::string(names.singular) + " " + of + ", " +
                                      std::to_string(links_) + " links total");
      }
    }
  }
  return Status();
}

// The unit's citations from every style, each resolved, in text order.
Result<std::vector<ScannedCitation>> Scanner::find_citations(const TextUnit& unit) {
  scanned_.push_back(ScannedUnit{unit.story, unit.number, unit.text, {}});
  ScanContext context{scanned_, exhibit_names_};
  std::vector<ScannedCitation>& found = scanned_.back().citations;
  for (auto& style : styles_) {
    if (!style->may_cite(unit.text)) continue;
    for (Citation& citation : style->find(unit.text, context)) {
      Result<Resolution> resolved = style->resolve(citation);
      if (!resolved.ok()) return resolved.status();
      found.push_back({std::move(citation), std::move(resolved).value()});
    }
    std::stable_sort(found.begin(), found.end(), [](const ScannedCitation& a, const ScannedCitation& b) {
      return a.citation.start < b.citation.start;
    });
  }
  found = without_overlaps(std::move(found));
  return found;
}

Status Scanner::scan_unit(std::size_t index, const TextUnit& unit) {
  if (unit.unreadable) {
    trace("  ⚠️ " + unit.location + ": skipped (" + *unit.unreadable + ")");
    CitationRecord record;
    record.location = unit.location;
    record.text = unit.text;
    record.outcome = CitationOutcome::skipped;
    record.reason = unit.unreadable;
    this->record(std::move(record));
    return Status();
  }
  Result<std::vector<ScannedCitation>> found = find_citations(unit);
  if (!found.ok()) return found.status();
  if (found->empty()) return Status();
  if (unit.story == Story::cells) {
    scan_cell(index, unit, *found);
  } else {
    scan_running_text(index, unit, *found);
  }
  return Status();
}

void Scanner::scan_running_text(std::size_t index, const TextUnit& unit, const std::vector<ScannedCitation>& found) {
  for (const ScannedCitation& scanned : found) {
    const Citation& citation = scanned.citation;
    trace("  📎 " + unit.location + ": '" + citation.text + "'");
    if (!names_a_file(scanned.resolution) || citation.reason) {
      record(record_of(unit, scanned));
      continue;
    }
    if (!citation.written) {
      // An identifier a range only implies ("4" of "Exs. 3–5") is cited, and
      // its file found, but it has no text of its own to carry a link.
      CitationRecord implied = record_of(unit, scanned);
      implied.outcome = CitationOutcome::skipped;
      implied.reason = "cited by the range '" + citation.text + "', which holds no text of its own to link";
      record(std::move(implied));
      continue;
    }
    record(link_citation(context_, index, unit, scanned, citation.start, citation.end));
  }
}

// A cell is one reference: its first citation that names a file is linked
// over the whole cell; with none, its first citation is recorded. A
// tentative citation (a bare number) counts only when it names a file. The
// record carries the cell's text either way.
void Scanner::scan_cell(std::size_t index, const TextUnit& unit, const std::vector<ScannedCitation>& found) {
  const ScannedCitation* unresolved = nullptr;
  for (const ScannedCitation& scanned : found) {
    if (names_a_file(scanned.resolution) && !scanned.citation.reason) {
      CitationRecord linked = link_citation(context_, index, unit, scanned, 0, unit.text.size());
      linked.text = unit.text;
      record(std::move(linked));
      return;
    }
    if (!unresolved && !scanned.citation.tentative) unresolved = &scanned;
  }
  if (!unresolved) return;
  trace("  ✗ " + unit.location + ": no match for '" + unit.text + "'");
  CitationRecord record = record_of(unit, *unresolved);
  record.text = unit.text;
  this->record(std::move(record));
}

}  // namespace

Result<int> scan_document(LinkableDocument& document, std::vector<std::unique_ptr<CitationStyle>>& styles,
                          const LinkSettings& settings, RunProgress& progress, RunOutcome& outcome) {
  trace("");
  trace("=== PROCESSING DOCUMENT ===");
  Result<std::vector<TextUnit>> units = document.text_units();
  if (!units.ok()) return units.status().with_context("Could not read the document");
  Scanner scanner(document, styles, settings, progress, outcome);
  if (Status scanned = scanner.scan(*units); !scanned.ok()) return scanned;
  return scanner.links();
}

}  // namespace parvello
