// CitationStyle: one way that papers cite what Parvello links to.
//
// A style does two things. It finds its citations in the text of one unit
// (a paragraph, a note, a cell), each with the stretch of text its link
// covers, the identifier or number it names, and the page written with it;
// and it resolves one citation to what a link would go to: a file, a page
// of it, or the reason there is none. Exhibits ("Ex. 5") and Bates numbers
// ("VORNA_000123") are two styles (exhibit_style.h, record/bates_style.cpp).
//
// The run (link/scan.h) asks every style in force for the citations of
// every unit, resolves them, links those that resolve and records every one
// in the run's outcome. The report, the summary, the review window, the
// filing PDF and `parvello-cli resolve` all read those records, so a new
// style needs nothing of them.
//
// To add a style:
//   1. Write one file (say core/docket_style.cpp) with a class derived from
//      CitationStyle and a factory `make_docket_style(const StyleContext&)`
//      that builds it, or returns null when the run's settings leave it off.
//      find() gives the citations in text order; Citation::kind names the
//      style in the report ("docket"). A style that refers to earlier
//      citations reads them from the ScanContext. resolve() fails only when the run
//      cannot go on (a folder that cannot be read); a citation that names
//      nothing is an outcome, not a failure.
//   2. Add its one line, STYLE(make_docket_style), to the list in
//      link/style_registry.cpp.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/env.h"
#include "core/link_settings.h"
#include "core/linkable_document.h"
#include "core/page_counts.h"
#include "core/run_outcome.h"
#include "core/status.h"

namespace parvello {

// One citation found in a unit's text.
struct Citation {
  std::string kind;        // the style that found it: "exhibit", "bates", "id", ...
  std::size_t start = 0;   // bytes of the unit's text its link covers, end exclusive
  std::size_t end = 0;
  std::string text;        // as written
  // False for a citation that a range only implies ("4" of "Exs. 3–5"): it
  // is cited and resolved, but has no text of its own to carry a link.
  bool written = true;
  // A guess (a cell that is a bare number): recorded only when it resolves
  // to a file.
  bool tentative = false;
  // Named together with other exhibits (a list, a range), so that a later
  // "Id." cannot tell which one it means.
  bool listed = false;
  std::optional<std::string> identifier;  // an exhibit's identifier, as written
  std::optional<long long> number;        // a Bates number
  // Record and transcript citations: the style ("ROA", "Tr"), the volume,
  // the line, and what else names the cited part of the record (a case
  // number, a transcript's short name).
  std::optional<std::string> style;
  std::optional<long long> volume;
  std::optional<long long> line;
  std::optional<std::string> source;
  std::optional<long long> page;          // the page written with it
  // The file a citation names through another one ("Id.", a short name).
  std::optional<std::string> file;
  // Why the style already knows it cannot be linked (a Bates number too long
  // to read, an "Id." after a citation of several exhibits).
  std::optional<std::string> reason;
  std::optional<std::string> note;  // "page not understood"
};

// What a citation would link to.
struct Resolution {
  CitationOutcome outcome = CitationOutcome::no_file;
  std::optional<std::string> file;  // the absolute path of the file linked
  std::vector<std::string> matches;  // every file the citation names, `file` first
  std::optional<long long> page;    // the page the link goes to; none: the file alone
  std::optional<long long> page_count;
  std::optional<std::string> reason;  // why there is no link, or why its page was left out
  std::string tooltip;
};

// A citation the scan has found, with what it resolved to.
struct ScannedCitation {
  Citation citation;
  Resolution resolution;
};

// One unit the scan has read, with its citations in text order.
struct ScannedUnit {
  Story story = Story::body;
  long number = 0;
  std::string text;
  std::vector<ScannedCitation> citations;
};

// What the scan has read so far, for styles whose citations refer to
// earlier ones ("Id.", a defined short name). The unit being scanned is the
// last; its citations are those of the styles before this one in the
// registry.
struct ScanContext {
  const std::vector<ScannedUnit>& units;
  // Names that stand for an exhibit (short names defined so far): no other
  // authority, although they may read like one ("Smith Decl.").
  std::vector<std::string>& exhibit_names;
};

class CitationStyle {
 public:
  virtual ~CitationStyle() = default;

  // A cheap first test of a unit's text: false only when find() would find
  // nothing in it.
  virtual bool may_cite(std::string_view text) const = 0;
  // The citations of the text of the context's last unit, in text order. A
  // style may keep what it learns (a definition) for later units.
  virtual std::vector<Citation> find(std::string_view text, ScanContext& context) = 0;
  [[nodiscard]] virtual Result<Resolution> resolve(const Citation& citation) = 0;
  // What the run should tell the user of what the style read (a short name
  // defined twice, a stamp that disagrees with a file's name); asked once
  // the scan is done.
  virtual std::vector<std::string> warnings() const { return {}; }
  // The files the style linked that it numbers page by page itself (a
  // record file: "ROA.123"), each with a label per page, "" for a page it
  // gives no number; asked once the scan is done.
  virtual std::map<std::string, std::vector<std::string>> page_labels() const { return {}; }
};

// The resolution of a citation that names `file` at `page` (none: the file
// alone): linked, or past the end of a PDF (page_counts.h).
Resolution resolve_file(PageCounts& counts, const std::string& file, std::optional<long long> page);

// What a style is built from: the run's settings, the kind of document
// (running text or whole cells), the Env its files are read through, and the
// page counts of the run (shared by every style, read once per file).
struct StyleContext {
  const LinkSettings& settings;
  LinkerKind kind;
  Env& env;
  PageCounts& page_counts;
};

// The style, or null when the settings leave it off; a failure when it
// cannot be built (the Bates folder cannot be listed).
using StyleFactory = Result<std::unique_ptr<CitationStyle>> (*)(const StyleContext& context);

}  // namespace parvello
