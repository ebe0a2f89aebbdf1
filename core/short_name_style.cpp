// Defined short names: "the Smith Declaration (Ex. 4) (“Smith Decl.”)" makes
// "Smith Decl." stand for Exhibit 4, and a later "Smith Decl. ¶ 5" or
// "Agreement at 3" cites it.
//
// A short name is defined where a quoted name, in parentheses or after
// "the", stands next to an exhibit citation that names one file: after it
// ("Ex. 2 (the “Agreement”)", "(Ex. 2, “Agreement”)", "(Ex. 4) (“Smith
// Decl.”)") or before it ("(“Agreement”) (Ex. 2)", "the “Agreement” (Ex.
// 2)"), in straight or curly quotes. A later mention of the name, whole and
// in the same letter case, is a citation when a pinpoint follows it (a page,
// a paragraph, a section: pinpoint.h); "the Agreement provides" is none. A
// name defined for two exhibits stands for neither, and the run is warned.
//
// The style reads the exhibit citations of a unit as the exhibit style
// found and resolved them (the registry runs it before this one), and keeps
// the definitions for the units that follow.
#include <algorithm>
#include <map>

#include "core/citation_style.h"
#include "core/pinpoint.h"
#include "core/regex.h"
#include "core/text.h"
#include "core/trace.h"

namespace parvello {

namespace {

// A quoted name: 1 to 60 characters, beginning with a letter or a digit.
#define QUOTED "[\"\u201c]([\\p{L}\\p{N}][^\"\u201c\u201d]{0,59}?)[\"\u201d]"

struct Definitions {
  // After the citation: "(the “X”)", ") (“X”)", ", “X”)", ", the “X”".
  Regex after{R"(\)?\s*\(\s*(?:the\s+)?)" QUOTED R"(\s*\)|,\s*(?:(?:the\s+)?)" QUOTED R"(\s*\)|the\s+)" QUOTED ")",
              Regex::Case::sensitive};
  // Before it: "(“X”) (" or "the “X” (".
  Regex before{R"((?:\(\s*(?:the\s+)?)" QUOTED R"(\s*\)|\bthe\s+)" QUOTED R"()\s*\(?\s*$)",
               Regex::Case::sensitive};
};

const Definitions& definitions() {
  static const Definitions compiled;
  return compiled;
}

// How far before a citation a definition may begin.
constexpr std::size_t kDefinitionReach = 80;

struct ShortName {
  std::string identifier;
  std::string file;
  std::size_t defined_in_unit = 0;  // mentions count from the end of the definition on
  std::size_t defined_end = 0;
  bool ambiguous = false;
};

// The name of whichever quoted form matched, without a comma or blank
// that closes it inside the quotes.
std::string quoted_name(const RegexMatch& match) {
  for (std::size_t i = 1; i < match.groups.size(); ++i) {
    if (!match.group(i).empty()) return trim(std::string_view(match.group(i)).substr(0, match.group(i).find_last_not_of(", ") + 1));
  }
  return "";
}

bool is_word_byte(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80; }

class ShortNameStyle : public CitationStyle {
 public:
  ShortNameStyle(PageCounts& counts, bool page_links) : counts_(counts), page_links_(page_links) {}

  bool may_cite(std::string_view text) const override {
    if (text.find('"') != std::string_view::npos || text.find("\u201c") != std::string_view::npos) return true;
    return std::any_of(names_.begin(), names_.end(),
                       [&](const auto& entry) { return text.find(entry.first) != std::string_view::npos; });
  }

  std::vector<Citation> find(std::string_view text, ScanContext& context) override {
    learn_definitions(text, context);
    return mentions(text, context);
  }

  Result<Resolution> resolve(const Citation& citation) override {
    return resolve_file(counts_, *citation.file, citation.page);
  }

  std::vector<std::string> warnings() const override { return warnings_; }

 private:
  void define(const std::string& name, const ScannedCitation& cited, std::size_t end, ScanContext& context) {
    const std::size_t unit = context.units.size() - 1;
    auto [entry, added] = names_.try_emplace(name, ShortName{*cited.citation.identifier, *cited.resolution.file, unit, end});
    if (added) {
      context.exhibit_names.push_back(name);
      trace("  Short name '" + name + "' stands for Ex. " + entry->second.identifier);
      return;
    }
    if (entry->second.file == *cited.resolution.file || entry->second.ambiguous) return;
    entry->second.ambiguous = true;
    warnings_.push_back("The short name \u201c" + name + "\u201d is defined for Ex. " + entry->second.identifier +
                               " and Ex. " + *cited.citation.identifier + "; neither is linked by it");
  }

  void learn_definitions(std::string_view text, ScanContext& context) {
    const Definitions& d = definitions();
    for (const ScannedCitation& cited : context.units.back().citations) {
      const Citation& c = cited.citation;
      if (c.kind != "exhibit" || !c.written || c.listed || !cited.resolution.file) continue;
      if (std::optional<RegexMatch> after = d.after.match_at(text, c.end)) {
        define(quoted_name(*after), cited, after->end, context);
        continue;
      }
      const std::size_t from = c.start > kDefinitionReach ? c.start - kDefinitionReach : 0;
      if (std::optional<RegexMatch> before = d.before.search(text.substr(0, c.start), from)) {
        define(quoted_name(*before), cited, c.end, context);
      }
    }
  }

  // Whole mentions of a defined name followed by a pinpoint.
  std::vector<Citation> mentions(std::string_view text, const ScanContext& context) const {
    std::vector<Citation> found;
    const std::size_t unit = context.units.size() - 1;
    for (const auto& [name, defined] : names_) {
      if (defined.ambiguous) continue;
      const std::size_t from = defined.defined_in_unit == unit ? defined.defined_end : 0;
      for (std::size_t at = text.find(name, from); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        const bool whole = (at == 0 || !is_word_byte(static_cast<unsigned char>(text[at - 1]))) &&
                           (end == text.size() || !is_word_byte(static_cast<unsigned char>(text[end])) ||
                            name.back() == '.');
        if (!whole) continue;
        std::optional<Citation> mention = mention_at(text, name, defined, at, found);
        if (mention) found.push_back(std::move(*mention));
      }
    }
    std::sort(found.begin(), found.end(), [](const Citation& a, const Citation& b) { return a.start < b.start; });
    return found;
  }

  std::optional<Citation> mention_at(std::string_view text, const std::string& name, const ShortName& defined,
                                     std::size_t at, std::vector<Citation>& found) const {
    const Pinpoint pinpoint = read_pinpoint(text, at + name.size());
    if (pinpoint.kind == Pinpoint::Kind::none) return std::nullopt;
    Citation citation;
    citation.kind = "short_name";
    citation.start = at;
    citation.end = at + name.size();
    citation.text = name;
    citation.identifier = defined.identifier;
    citation.file = defined.file;
    if (page_links_ && pinpoint.kind == Pinpoint::Kind::pages) {
      citation.page = pinpoint.pages.front().number;
      for (std::size_t i = 1; i < pinpoint.pages.size(); ++i) {
        Citation further = citation;
        further.start = pinpoint.pages[i].start;
        further.end = pinpoint.pages[i].end;
        further.text = std::string(text.substr(further.start, further.end - further.start));
        further.page = pinpoint.pages[i].number;
        found.push_back(std::move(further));
      }
    } else if (page_links_ && pinpoint.kind == Pinpoint::Kind::not_understood) {
      citation.note = kPageNotUnderstood;
    }
    return citation;
  }

  PageCounts& counts_;
  bool page_links_;
  std::map<std::string, ShortName> names_;
  std::vector<std::string> warnings_;
};

}  // namespace

Result<std::unique_ptr<CitationStyle>> make_short_name_style(const StyleContext& context) {
  if (context.settings.mode() != LinkMode::exhibit || context.kind != LinkerKind::word) {
    return std::unique_ptr<CitationStyle>();
  }
  return std::unique_ptr<CitationStyle>(
      std::make_unique<ShortNameStyle>(context.page_counts, context.settings.page_links()));
}

}  // namespace parvello
