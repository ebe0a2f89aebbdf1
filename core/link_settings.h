// LinkSettings: everything the user decides about one linking run, checked
// once.
//
// The desktop window collects LinkOptions from its controls and the command
// line from its options; LinkSettings::check turns them into settings with
// the checks and messages both share, or refuses them (invalid_argument)
// before anything is read or written:
//   - Bates mode needs a prefix ("Please enter a Bates prefix for Bates
//     mode"), which must be usable;
//   - page links read the common page forms (pinpoint.h); an example and
//     the page it cites teach one more form, and must come together
//     ("Please enter both exemplary citation and page number for page
//     automation"), the page a whole number ("Page number must be a valid
//     integer"), the example one that teaches a style ("Could not learn the
//     page-citation style: ...");
//   - an exhibit folder must be chosen (whether it can be read, the run
//     finds out when it lists it);
//   - record and transcript citations need their styles named ("ROA",
//     "Tr"); their record folder is the exhibit folder unless another is
//     given. Whether the styles exist is the record's to say when it opens.
// The settings then carry the trimmed prefix, the absolute folder and the
// learned page pattern, and cannot be changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/page_pattern.h"
#include "core/status.h"

namespace parvello {

// What the citations of a run name: exhibit files ("Ex. 5") or pages of the
// Bates-numbered PDFs of a production ("VORNA_000123").
enum class LinkMode { exhibit, bates };

// "exhibit" or "bates", as the report and the window's variables spell it.
std::string_view mode_name(LinkMode mode);

// The settings as the user gave them; surrounding blanks do not count.
struct LinkOptions {
  LinkMode mode = LinkMode::exhibit;
  std::string bates_prefix;    // Bates mode only
  std::string exhibit_folder;  // empty: none chosen
  bool page_links = false;     // pages written with citations are linked
  std::string page_example;    // a form of page citation to learn: "Ex. 5 at p. 12"
  std::string page_number;     // the page it cites, "12", as typed
  bool hidden_links = false;   // black, not underlined, links
  std::string record_folder;   // record and transcript citations
  std::vector<std::string> record_styles;
  std::string styles_file;     // a user's record styles, JSON
};

class LinkSettings {
 public:
  [[nodiscard]] static Result<LinkSettings> check(const LinkOptions& options);

  LinkMode mode() const { return mode_; }
  const std::string& bates_prefix() const { return bates_prefix_; }  // empty in exhibit mode
  const std::string& exhibit_folder() const { return exhibit_folder_; }
  // Whether pages written with exhibit citations are linked (never in Bates
  // mode, whose pages come from the production).
  bool page_links() const { return page_links_; }
  // The page style learned from the example, when one was given.
  const std::optional<PagePattern>& page_pattern() const { return page_pattern_; }
  bool hidden_links() const { return hidden_links_; }
  // The record's citation styles by name; none: no record citations.
  const std::vector<std::string>& record_styles() const { return record_styles_; }
  const std::string& record_folder() const { return record_folder_; }
  const std::optional<std::string>& styles_file() const { return styles_file_; }

 private:
  LinkSettings() = default;
  static Status check_record(const LinkOptions& options, LinkSettings& settings);

  LinkMode mode_ = LinkMode::exhibit;
  std::string bates_prefix_;
  std::string exhibit_folder_;
  bool page_links_ = false;
  std::optional<PagePattern> page_pattern_;
  bool hidden_links_ = false;
  std::vector<std::string> record_styles_;
  std::string record_folder_;
  std::optional<std::string> styles_file_;
};

}  // namespace parvello
