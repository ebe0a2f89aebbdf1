// "Id.": a citation of the exhibit cited immediately before it.
//
// "Id.", "id.", "Id. at 5", "See id. at 5–6", "(Id. ¶ 3)", "Id. at 5, 9".
// It refers to the citation right before it in reading order, in the same
// story: the body, or the notes in note order. The first "Id." of a note may
// refer to the citation of the note before it, when that note cites one
// exhibit and nothing else.
//
// Precision before recall, for a wrong link is worse than none:
//   - it is linked only when that citation names one exhibit (or one Bates
//     page) that was resolved to a file, and nothing that cites another
//     authority stands between them (authorities.h); after another
//     authority it is left alone and not reported;
//   - after a citation of several exhibits (a list, a range, a string cite
//     of several) it is recorded as skipped, with the reason;
//   - it links to the page written with it, or to the file alone: never to
//     the earlier citation's page.
// "Id." counts as a citation itself, so a second "Id." follows the first.
#include <optional>

#include "core/authorities.h"
#include "core/citation_style.h"
#include "core/pinpoint.h"
#include "core/regex.h"
#include "core/text.h"

namespace parvello {

namespace {

// How many units back an "Id." may look for its citation; further back it
// is left alone.
constexpr std::size_t kMaxUnitsBack = 20;

// "Id." as a word of its own, in either letter case of its first letter.
const Regex& id_pattern() {
  static const Regex pattern(R"((?<![\w.])[Ii]d\.(?!\w))", Regex::Case::sensitive);
  return pattern;
}

// What joins the citations of one string cite: blanks, ";", ",", "and",
// and the signals a brief puts before a citation.
const Regex& string_cite_joint() {
  static const Regex pattern(R"([\s;,]*(?:and\s+)?(?:(?:see(?:\s+also)?|cf\.|accord|but\s+see|e\.g\.,?)\s+)?$)");
  return pattern;
}

struct Antecedent {
  const ScannedCitation* cited = nullptr;
  std::size_t unit = 0;  // index into the context's units
};

// Where a citation's own pinpoint ends ("Ex. 4 ¶ 3", "Agreement § 4, at 3").
std::size_t end_with_pinpoint(std::string_view text, const Citation& citation) {
  return read_pinpoint(text, citation.end).end;
}

class IdStyle : public CitationStyle {
 public:
  IdStyle(PageCounts& counts, bool page_links) : counts_(counts), page_links_(page_links) {}

  bool may_cite(std::string_view text) const override { return text.find("d.") != std::string_view::npos; }

  std::vector<Citation> find(std::string_view text, ScanContext& context) override {
    std::vector<Citation> found;
    // The citations of this unit before each "Id.", its own "Id."s among them.
    std::vector<ScannedCitation> earlier = context.units.back().citations;
    for (const RegexMatch& match : id_pattern().find_all(text)) {
      std::optional<Citation> id = read_id(text, match, earlier, context);
      if (!id) continue;
      ScannedCitation scanned{*id, Resolution()};
      if (id->file) scanned.resolution.file = id->file;
      earlier.push_back(scanned);
      std::sort(earlier.begin(), earlier.end(),
                [](const ScannedCitation& a, const ScannedCitation& b) { return a.citation.start < b.citation.start; });
      found.push_back(std::move(*id));
      for (Citation& page : further_pages_) found.push_back(std::move(page));
      further_pages_.clear();
    }
    return found;
  }

  Result<Resolution> resolve(const Citation& citation) override {
    if (!citation.file) {
      Resolution skipped;
      skipped.outcome = CitationOutcome::skipped;
      skipped.reason = citation.reason;
      return skipped;
    }
    return resolve_file(counts_, *citation.file, citation.page);
  }

 private:
  std::optional<Citation> read_id(std::string_view text, const RegexMatch& match,
                                  const std::vector<ScannedCitation>& earlier, const ScanContext& context) {
    const std::optional<Antecedent> antecedent = antecedent_of(match.start, earlier, context);
    if (!antecedent) return std::nullopt;
    const Citation& before = antecedent->cited->citation;
    Citation id;
    id.kind = "id";
    id.start = match.start;
    id.end = match.end;
    id.text = match.text();
    id.identifier = before.identifier;
    id.number = before.number;
    if (several_exhibits(*antecedent, context)) {
      id.reason = "id. follows a citation of several exhibits";
      id.listed = true;  // and so does an "Id." after this one
    } else if (!antecedent->cited->resolution.file) {
      id.reason = "id. follows a citation that names no file";
    } else {
      id.file = antecedent->cited->resolution.file;
    }
    read_pages(text, id);
    return id;
  }

  void read_pages(std::string_view text, Citation& id) {
    const Pinpoint pinpoint = read_pinpoint(text, id.end);
    if (!page_links_) return;
    if (pinpoint.kind == Pinpoint::Kind::not_understood) id.note = kPageNotUnderstood;
    if (pinpoint.kind != Pinpoint::Kind::pages) return;
    id.page = pinpoint.pages.front().number;
    for (std::size_t i = 1; i < pinpoint.pages.size(); ++i) {
      Citation further = id;
      further.start = pinpoint.pages[i].start;
      further.end = pinpoint.pages[i].end;
      further.text = std::string(text.substr(further.start, further.end - further.start));
      further.page = pinpoint.pages[i].number;
      further_pages_.push_back(std::move(further));
    }
  }

  // The citation right before `start` in reading order, unless another
  // authority stands between; none when "Id." is to be left alone.
  std::optional<Antecedent> antecedent_of(std::size_t start, const std::vector<ScannedCitation>& earlier,
                                          const ScanContext& context) const {
    const std::vector<ScannedUnit>& units = context.units;
    const std::size_t current = units.size() - 1;
    std::string between;  // the text from the antecedent's end to the "Id."
    const ScannedCitation* last = nullptr;
    for (const ScannedCitation& cited : earlier) {
      if (cited.citation.start < start && cited.citation.written) last = &cited;
    }
    if (last) {
      between = units[current].text.substr(0, start).substr(end_with_pinpoint(units[current].text, last->citation));
      if (cites_other_authority(between, context.exhibit_names)) return std::nullopt;
      return Antecedent{last, current};
    }
    between = units[current].text.substr(0, start);
    const Story story = units[current].story;
    for (std::size_t back = 1; back <= kMaxUnitsBack && back <= current; ++back) {
      const ScannedUnit& unit = units[current - back];
      if (unit.story != story) return std::nullopt;
      const ScannedCitation* final_one = nullptr;
      for (const ScannedCitation& cited : unit.citations) {
        if (cited.citation.written) final_one = &cited;
      }
      if (story != Story::body) {
        // A note's first "Id." reaches into the note before it only.
        if (!final_one || !cites_one_exhibit_alone(unit, context)) return std::nullopt;
      }
      if (final_one) {
        between = unit.text.substr(end_with_pinpoint(unit.text, final_one->citation)) + "\n" + between;
        if (cites_other_authority(between, context.exhibit_names)) return std::nullopt;
        return Antecedent{final_one, current - back};
      }
      between = unit.text + "\n" + between;
      if (cites_other_authority(between, context.exhibit_names)) return std::nullopt;
    }
    return std::nullopt;
  }

  // A note that cites exactly one exhibit (perhaps more than once) and no
  // other authority.
  static bool cites_one_exhibit_alone(const ScannedUnit& note, const ScanContext& context) {
    std::optional<std::string> file;
    std::string rest = note.text;
    for (auto cited = note.citations.rbegin(); cited != note.citations.rend(); ++cited) {
      if (!cited->resolution.file || cited->citation.listed) return false;
      if (file && *file != *cited->resolution.file) return false;
      file = cited->resolution.file;
      rest.replace(cited->citation.start, end_with_pinpoint(rest, cited->citation) - cited->citation.start, " ");
    }
    return file && !cites_other_authority(rest, context.exhibit_names);
  }

  // Whether the antecedent is one of several exhibits cited together: a
  // list or range, or a string cite ("See Ex. 3; Ex. 4.") of other files.
  static bool several_exhibits(const Antecedent& antecedent, const ScanContext& context) {
    const Citation& citation = antecedent.cited->citation;
    if (citation.listed) return true;
    const ScannedUnit& unit = context.units[antecedent.unit];
    const std::string& text = unit.text;
    std::size_t start = citation.start;
    for (auto cited = unit.citations.rbegin(); cited != unit.citations.rend(); ++cited) {
      const Citation& other = cited->citation;
      if (other.start >= start || !other.written) continue;
      const std::size_t other_end = end_with_pinpoint(text, other);
      if (other_end > start) {
        // A further page of `other` ("7" of "Ex. 4 at 3, 7"): one citation.
        start = other.start;
        continue;
      }
      if (!string_cite_joint().match_at(text.substr(0, start), other_end)) return false;
      if (cited->resolution.file != antecedent.cited->resolution.file) return true;
      start = other.start;
    }
    return false;
  }

  PageCounts& counts_;
  bool page_links_;
  std::vector<Citation> further_pages_;  // of the "Id." just read
};

}  // namespace

Result<std::unique_ptr<CitationStyle>> make_id_style(const StyleContext& context) {
  if (context.kind != LinkerKind::word) return std::unique_ptr<CitationStyle>();
  return std::unique_ptr<CitationStyle>(std::make_unique<IdStyle>(context.page_counts, context.settings.page_links()));
}

}  // namespace parvello
