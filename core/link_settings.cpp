/*
 * Turns the raw options of a run into LinkSettings, or into the first refusal met.
 * LinkSettings::check goes through the mode's own options, then the exhibit folder, then the
 * record options, and a later step may rely on what an earlier one stored. The helpers return a
 * Status or Result that check passes on unchanged, so a half-filled object does not reach the
 * caller.
 */
#include "core/link_settings.h"

#include <filesystem>

#include "core/bates_production.h"
#include "core/text.h"

namespace parvello {

namespace {

// Eighteen digits always fit a long long.
constexpr std::size_t kMaxPageDigits = 18;

// A page is decimal digits, optionally signed; pages below 1 are the
// learner's to refuse, with its own reason.
std::optional<long long> parse_page_number(const std::string& text) {
  // The sign is set aside for the digit test only; std::stoll reads it again below. The test must
  // cover the whole text, because std::stoll would accept "12a" as 12.
  const std::string digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? text.substr(1) : text;
  if (!is_ascii_digits(digits) || digits.size() > kMaxPageDigits) return std::nullopt;
  return std::stoll(text);
}

// The taught style: none without an example and a page.
Result<std::optional<PagePattern>> checked_page_pattern(const LinkOptions& options) {
  const std::string example = trim(options.page_example);
  const std::string page = trim(options.page_number);
  // An empty optional is a success here: page links may be on without a taught form. Only one of
  // the two fields filled in is an error.
  if (example.empty() && page.empty()) return std::optional<PagePattern>();
  if (example.empty() || page.empty()) {
    return Status::invalid_argument("Please enter both exemplary citation and page number for page automation");
  }
  const std::optional<long long> number = parse_page_number(page);
  if (!number) return Status::invalid_argument("Page number must be a valid integer");
  Result<PagePattern> learned = learn_page_pattern(example, *number);
  if (!learned.ok()) return learned.status();
  return std::optional<PagePattern>(std::move(learned).value());
}

// Whether the folder can be read is the run's to find out, when it lists it.
Result<std::string> checked_folder(const std::string& folder) {
  if (trim(folder).empty()) return Status::invalid_argument("No exhibit folder was chosen");
  // A relative folder is resolved against the current directory now, so a later change of
  // directory does not move it. Dots are folded textually, and the folder need not exist.
  return std::filesystem::absolute(folder).lexically_normal().string();
}

}  // namespace

// Must run after exhibit_folder_ is set, for the record folder falls back to it. Blank style names
// are skipped, so a list of blanks counts as no styles, and a record folder or styles file given
// with it is refused.
Status LinkSettings::check_record(const LinkOptions& options, LinkSettings& settings) {
  for (const std::string& name : options.record_styles) {
    if (!trim(name).empty()) settings.record_styles_.push_back(trim(name));
  }
  const bool named = !settings.record_styles_.empty();
  if (!named && !trim(options.record_folder).empty()) {
    return Status::invalid_argument("Please name the record's citation styles (such as ROA or Tr)");
  }
  if (!named && !trim(options.styles_file).empty()) {
    return Status::invalid_argument("A styles file is used only with the record's citation styles");
  }
  settings.record_folder_ = trim(options.record_folder).empty()
                                ? settings.exhibit_folder_
                                : std::filesystem::absolute(options.record_folder).lexically_normal().string();
  if (!trim(options.styles_file).empty()) settings.styles_file_ = trim(options.styles_file);
  return Status();
}

std::string_view mode_name(LinkMode mode) { return mode == LinkMode::bates ? "bates" : "exhibit"; }

Result<LinkSettings> LinkSettings::check(const LinkOptions& options) {
  LinkSettings settings;
  settings.mode_ = options.mode;
  settings.hidden_links_ = options.hidden_links;
  // Options the mode does not use are neither checked nor kept: a half-filled page example passes
  // in Bates mode, and also in exhibit mode while page links are off.
  if (options.mode == LinkMode::bates) {
    settings.bates_prefix_ = trim(options.bates_prefix);
    if (settings.bates_prefix_.empty()) return Status::invalid_argument("Please enter a Bates prefix for Bates mode");
    if (Status usable = check_bates_prefix(settings.bates_prefix_); !usable.ok()) return usable;
  } else if (options.page_links) {
    Result<std::optional<PagePattern>> pattern = checked_page_pattern(options);
    if (!pattern.ok()) return pattern.status();
    settings.page_links_ = true;
    settings.page_pattern_ = std::move(pattern).value();
  }
  // Checked after the mode's options, so when both the prefix and the folder are missing, the user
  // is told of the prefix first.
  Result<std::string> folder = checked_folder(options.exhibit_folder);
  if (!folder.ok()) return folder.status();
  settings.exhibit_folder_ = std::move(folder).value();
  if (Status record = check_record(options, settings); !record.ok()) return record;
  return settings;
}

}  // namespace parvello
