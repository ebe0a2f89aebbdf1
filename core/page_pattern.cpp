/*
 * Builds a regular expression from one example citation and later applies it to other citations.
 * The index of the first probe that matches selects the entry of kPageCaptures, so both arrays
 * must keep the same order and length. Learning ends by reading the example back, and
 * page_of_citation repeats the identifier test on each citation, because a match alone can split a
 * number wrongly.
 */
#include "core/page_pattern.h"

#include <array>
#include <utility>

#include "core/citation_scan.h"
#include "core/text.h"

namespace parvello {

namespace {

// {page} stands for the example's page number, taken literally.
constexpr std::array<const char*, 8> kPageProbes = {
    R"(\bat\s+p\.?\s*{page}\b)", R"(\bat\s+pp\.?\s*{page}\b)", R"(\bat\s+{page}\b)",
    R"(\bp\.?\s*{page}\b)",      R"(\bpp\.?\s*{page}\b)",      R"(\bpage\s+{page}\b)",
    R"(\bpages?\s+{page}\b)",    R"(\b{page}\b)",
};

// The page capture of each probe type; types 0 and 1 share one.
constexpr std::array<const char*, 8> kPageCaptures = {
    R"(at\s+pp?\.?\s*(\d+))", R"(at\s+pp?\.?\s*(\d+))", R"(at\s+(\d+))",    R"(p\.?\s*(\d+))",
    R"(pp\.?\s*(\d+))",       R"(page\s+(\d+))",        R"(pages?\s+(\d+))", R"((\d+))",
};

constexpr const char* kLead = R"((?:Ex\.|Exhibit)\s*)";
// This must stay the first capturing group, with the page second; the lead and the stretch
// therefore use groups that do not capture.
constexpr const char* kExhibitCapture = R"((\d+[A-Za-z]*|[A-Za-z]+\d*|[A-Za-z]+))";
// Between the identifier and the page: no period, and no other citation's
// lead ("Ex.", "Ex 7", "Ex_7", "Exs.", "Exhibit", "Exhibits"), so that the
// page of "Ex. 5 and Exhibit 7 at p. 3" is exhibit 7's alone.
constexpr const char* kStretch = R"((?:(?!\bEx(?:hibits?|s)?(?![a-z]))[^.])*?)";

Status cannot_learn(const std::string& why) {
  return Status::invalid_argument("Could not learn the page-citation style: " + why);
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

Result<PagePattern> learn_page_pattern(std::string_view example_text, long long page) {
  const std::string example = trim(example_text);
  if (example.empty()) return cannot_learn("no example citation was given");
  if (page < 1) return cannot_learn("the page number must be 1 or more, not " + std::to_string(page));
  // The page is sought as these digits, so an example that writes page 12 as "012" is refused.
  const std::string page_text = std::to_string(page);

  std::optional<std::string> identifier = extract_exhibit_identifier(example);
  if (!identifier) return cannot_learn(quoted(example) + " holds no exhibit citation such as \"Ex. 5\"");

  std::optional<std::size_t> type;
  // The bare number comes last, since it would also match wherever a fuller form does. "Ex. 5, p.
  // 12" fails the three "at" probes and gives type 3.
  for (std::size_t i = 0; i < kPageProbes.size() && !type; ++i) {
    Regex probe(replace_all(kPageProbes[i], "{page}", Regex::escape(page_text)));
    if (probe.search(example)) type = i;
  }
  if (!type) return cannot_learn("page " + page_text + " does not appear in " + quoted(example));

  // For "Ex. 5 at p. 12" (type 0) the lead takes "Ex. ", group 1 "5", the stretch the blank, and
  // group 2 "12".
  std::string text = std::string(kLead) + kExhibitCapture + kStretch + kPageCaptures[*type];
  Regex regex(text);
  auto m = regex.search(example);
  // Backtracking can cut one number in two: "Ex. 12" with page 12 passes the bare probe, but reads
  // back as identifier "1" and page "2", and is refused here.
  if (!m || !equals_ignore_case(m->group(1), *identifier) || m->group(2) != page_text) {
    if (!Regex(kLead).search(example)) {
      return cannot_learn("page citations are read after \"Ex.\" or \"Exhibit\", and " + quoted(example) +
                          " has neither");
    }
    return cannot_learn("in " + quoted(example) + " page " + page_text + " is not read as a page of exhibit " +
                        *identifier);
  }
  return PagePattern{std::move(text), std::move(regex), *type};
}

std::optional<long long> page_of_citation(const Regex& pattern, std::string_view text, std::size_t start,
                                          std::string_view identifier) {
  auto m = pattern.match_at(text, start);
  // Comparing the identifier rejects the same split in running text, where a bare-number style
  // would read "Ex. 12" as page 2 of exhibit 1.
  if (!m || !equals_ignore_case(m->group(1), identifier)) return std::nullopt;
  auto page = parse_ascii_digits(m->group(2));
  if (!page || *page == 0) return std::nullopt;
  return page;
}

}  // namespace parvello
