// LinkSettings: everything the user decides about one linking run, as one
// value.
//
// The desktop window collects these from its controls and the command line
// from its options; either hands them to a linker once (`configure`) before
// the scan. As they arrive the Bates prefix is trimmed, the Bates map is built
// from the folder and the page pattern is learned from the example.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parvello {

// What the citations of a run name: exhibit files ("Ex. 5") or pages of the
// Bates-numbered PDFs of a production ("VORNA_000123").
enum class LinkMode { exhibit, bates };

// "exhibit" or "bates", as the report and the window's variables spell it.
std::string_view mode_name(LinkMode mode);

struct LinkSettings {
  LinkMode mode = LinkMode::exhibit;
  std::string bates_prefix;  // Bates mode only; surrounding blanks do not count

  // The folder the citations are looked up in. Unset: the folder chosen
  // before stays (the chosen document's own folder, for a Word document).
  std::optional<std::string> exhibit_folder;

  // Page citations, taught by one example citation and the page it cites.
  bool page_automation = false;
  std::string exemplary_citation;
  std::optional<long long> exemplary_page_number;

  bool hidden_links = false;  // black, not underlined, links
};

}  // namespace parvello
