// Record and transcript citations as a citation style: the styles the run
// names ("ROA", "Tr"; record_style.h, with a user's styles file over the
// built-in ones), found in each text unit (record_citations.h) and linked
// to the page of the record that holds the cited page (record.h).
//
// The record is opened when the style is built: its index is read (or taken
// from the cache) before the scan begins. A citation the record does not
// hold is "not_in_record", with the reason. Warnings of the record (a stamp
// that disagrees with a file's name, an unreadable PDF) reach the run.
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "core/citation_style.h"
#include "core/trace.h"
#include "record/index_cache.h"
#include "record/record.h"
#include "record/record_citations.h"
#include "record/styles_file.h"

namespace parvello {

namespace {

// Citation::kind of the two kinds of citation.
constexpr const char* kRecordKind = "record";
constexpr const char* kTranscriptKind = "transcript";

std::string file_name_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

class RecordCitationStyle : public CitationStyle {
 public:
  RecordCitationStyle(std::vector<record::RecordStyle> styles, record::Record record)
      : styles_(std::move(styles)), record_(std::move(record)) {}

  bool may_cite(std::string_view text) const override { return !text.empty(); }

  std::vector<Citation> find(std::string_view text, ScanContext&) override {
    std::vector<Citation> found;
    for (const record::RecordStyle& style : styles_) {
      for (const record::RecordCitation& cited : record::find_record_citations(style, text)) {
        found.push_back(citation_of(style, cited));
      }
    }
    std::sort(found.begin(), found.end(), [](const Citation& a, const Citation& b) { return a.start < b.start; });
    return found;
  }

  Result<Resolution> resolve(const Citation& citation) override {
    const record::RecordLookup lookup = record_.locate(record_citation_of(citation));
    Resolution resolution;
    if (lookup.outcome != record::RecordOutcome::linked) {
      resolution.outcome = CitationOutcome::not_in_record;
      resolution.reason = lookup.reason;
      return resolution;
    }
    if (citation.kind == kRecordKind) record_files_.insert(lookup.file);
    resolution.outcome = CitationOutcome::linked;
    resolution.file = lookup.file;
    resolution.matches = {lookup.file};
    resolution.page = lookup.page;
    resolution.tooltip = "Link to " + file_name_of(lookup.file) + " page " + std::to_string(lookup.page) + " (" +
                         citation.text + ")";
    return resolution;
  }

  std::vector<std::string> warnings() const override { return record_.warnings(); }

  std::map<std::string, std::vector<std::string>> page_labels() const override {
    std::map<std::string, std::vector<std::string>> labels;
    for (const std::string& file : record_files_) labels.emplace(file, record_.page_labels(file));
    return labels;
  }

 private:
  static Citation citation_of(const record::RecordStyle& style, const record::RecordCitation& cited) {
    Citation citation;
    citation.kind = style.kind == record::StyleKind::transcript ? kTranscriptKind : kRecordKind;
    citation.start = cited.start;
    citation.end = cited.end;
    citation.text = cited.text;
    citation.style = cited.style;
    citation.volume = cited.volume;
    citation.page = cited.page;
    citation.line = cited.line;
    const std::string& source = style.kind == record::StyleKind::transcript ? cited.transcript : cited.record_case;
    if (!source.empty()) citation.source = source;
    return citation;
  }

  record::RecordCitation record_citation_of(const Citation& citation) const {
    record::RecordCitation cited;
    cited.start = citation.start;
    cited.end = citation.end;
    cited.text = citation.text;
    cited.style = citation.style.value_or("");
    cited.volume = citation.volume;
    cited.page = citation.page.value_or(0);
    cited.line = citation.line;
    if (citation.kind == kTranscriptKind) {
      cited.transcript = citation.source.value_or("");
    } else {
      cited.record_case = citation.source.value_or("");
    }
    return cited;
  }

  std::vector<record::RecordStyle> styles_;
  record::Record record_;
  std::set<std::string> record_files_;  // the record files linked (transcripts are not)
};

}  // namespace

Result<std::unique_ptr<CitationStyle>> make_record_style(const StyleContext& context) {
  const LinkSettings& settings = context.settings;
  if (settings.record_styles().empty()) return std::unique_ptr<CitationStyle>();
  Result<record::StyleSet> all = record::load_styles(settings.styles_file());
  if (!all.ok()) return all.status();
  Result<std::vector<record::RecordStyle>> chosen = all->select(settings.record_styles());
  if (!chosen.ok()) return chosen.status();
  trace("Record folder: " + settings.record_folder());
  Result<record::Record> opened = record::Record::open(
      context.env, {settings.record_folder(), settings.exhibit_folder(), *chosen, record::default_cache_folder()});
  if (!opened.ok()) return opened.status();
  return std::unique_ptr<CitationStyle>(
      std::make_unique<RecordCitationStyle>(std::move(chosen).value(), std::move(opened).value()));
}

}  // namespace parvello
