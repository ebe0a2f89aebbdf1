// The citation styles of one run, built by the run's own registry
// (styles_in_force) from the options a user gives, on a folder of the disk,
// with the trace off: recognition and resolution tested without a document.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/citation_style.h"
#include "core/trace.h"
#include "link/style_registry.h"
#include "office/files/system_env.h"

namespace parvello::testing {

// A run's options on `folder`: exhibit mode, or Bates mode with `prefix`.
inline LinkOptions exhibit_options(const std::string& folder) {
  LinkOptions options;
  options.exhibit_folder = folder;
  return options;
}

inline LinkOptions bates_options(const std::string& folder, const std::string& prefix) {
  LinkOptions options = exhibit_options(folder);
  options.mode = LinkMode::bates;
  options.bates_prefix = prefix;
  return options;
}

inline LinkOptions page_options(const std::string& folder, const std::string& example, long long page) {
  LinkOptions options = exhibit_options(folder);
  options.page_links = true;
  options.page_example = example;
  options.page_number = std::to_string(page);
  return options;
}

// A citation found in a text, with what it resolves to.
struct Resolved {
  Citation citation;
  Resolution resolution;
};

class StyleRun {
 public:
  // Fails the test when the settings or the styles are refused; `counter`
  // reads page counts (none: no page is checked).
  StyleRun(LinkerKind kind, const LinkOptions& options, PageCounter counter = nullptr) {
    set_trace_enabled(false);
    Result<LinkSettings> checked = LinkSettings::check(options);
    EXPECT_TRUE(checked.ok()) << checked.status().message();
    if (!checked.ok()) return;
    settings_.emplace(std::move(checked).value());
    if (counter) page_counts_.set_counter(std::move(counter));
    Result<std::vector<std::unique_ptr<CitationStyle>>> styles =
        styles_in_force(StyleContext{*settings_, kind, office::system_env(), page_counts_});
    EXPECT_TRUE(styles.ok()) << styles.status().message();
    if (styles.ok()) styles_ = std::move(styles).value();
  }
  StyleRun(const StyleRun&) = delete;
  StyleRun& operator=(const StyleRun&) = delete;

  // Every citation of the text, from every style in force, in text order.
  std::vector<Citation> find(std::string_view text) {
    std::vector<ScannedUnit> units = {ScannedUnit{Story::body, 1, std::string(text), {}}};
    std::vector<std::string> names;
    ScanContext context{units, names};
    std::vector<Citation> found;
    for (const auto& style : styles_) {
      if (!style->may_cite(text)) continue;
      for (Citation& citation : style->find(text, context)) found.push_back(std::move(citation));
    }
    return found;
  }

  // The citation a run links in the text: the first that names a file, else
  // the first that is more than a guess, with its resolution; none when the
  // text cites nothing. Fails the test when a style cannot resolve.
  std::optional<Resolved> resolve(std::string_view text) {
    Result<std::optional<Resolved>> answer = try_resolve(text);
    EXPECT_TRUE(answer.ok()) << answer.status().message();
    return answer.ok() ? *answer : std::nullopt;
  }

  // As resolve(), with a style's failure (a folder that cannot be listed)
  // given back.
  Result<std::optional<Resolved>> try_resolve(std::string_view text) {
    std::vector<ScannedUnit> units = {ScannedUnit{Story::body, 1, std::string(text), {}}};
    std::vector<std::string> names;
    ScanContext context{units, names};
    std::optional<Resolved> first;
    for (auto& style : styles_) {
      if (!style->may_cite(text)) continue;
      for (const Citation& citation : style->find(text, context)) {
        Result<Resolution> resolution = style->resolve(citation);
        if (!resolution.ok()) return resolution.status();
        if (!resolution->matches.empty()) return std::optional<Resolved>(Resolved{citation, *resolution});
        if (!first && !citation.tentative) first = Resolved{citation, *resolution};
      }
    }
    return first;
  }

  // The file names the text's citation resolves to, in order.
  std::vector<std::string> matched_names(std::string_view text) {
    std::vector<std::string> names;
    std::optional<Resolved> resolved = resolve(text);
    if (!resolved) return names;
    for (const std::string& path : resolved->resolution.matches) names.push_back(path.substr(path.find_last_of('/') + 1));
    return names;
  }

  const LinkSettings& settings() const { return *settings_; }
  PageCounts& page_counts() { return page_counts_; }

 private:
  std::optional<LinkSettings> settings_;
  PageCounts page_counts_;
  std::vector<std::unique_ptr<CitationStyle>> styles_;
};

}  // namespace parvello::testing
