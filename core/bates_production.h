// A Bates production: PDFs whose pages carry a running number after a fixed
// prefix, each file named by the number of its first page alone
// ("VORNA_000120.pdf") or by its first and last ("VORNA_000120-VORNA_000135.pdf",
// "VORNA_000120-000135.pdf"). The numbers run on from one file to the next.
//
// A cited number belongs to the file whose first number is the greatest not
// above it, and lies in the production only when that file reaches it: up to
// its page count when the file can be read, else up to the last number its
// name gives; only a file of neither (an unreadable file named by one number)
// reaches every number after its first. A number before the first file, in a
// gap between two files or past the end of the last is not in the production.
//
// Entry points:
//   check_bates_prefix(prefix)       invalid_argument when the prefix cannot
//                                    be used (not valid UTF-8)
//   bates_citation_pattern(prefix)   the pattern of a citation, group 1 the
//                                    number; none for an empty or unusable prefix
//   find_bates_pdfs(names, folder, prefix)  the production's files in a
//                                    folder listing, by first number; never fails
//   locate_bates_number(map, number, counts)  the file and the page, or why
//                                    the number is not in the production
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/page_counts.h"
#include "core/regex.h"
#include "core/status.h"

namespace parvello {

// One Bates PDF of the folder, kept in the map under its first page's number.
struct BatesMapEntry {
  std::string filename;
  std::string path;
  long long start_page = 0;
  std::optional<long long> end_page;  // the last number, when the name gives one
};

using BatesMap = std::map<long long, BatesMapEntry>;

// The result of Bates matching: the PDF holding the cited page, and the page.
struct BatesMatch {
  std::string type = "bates";
  std::string path;
  long long page = 0;
  long long bates_number = 0;
  std::optional<long long> page_count;  // the PDF's pages, when it was read
};

struct BatesLookup {
  std::optional<BatesMatch> match;
  std::string reason;  // without a match: why the number is not in the production
};

Status check_bates_prefix(std::string_view prefix);

// Case-insensitive; the prefix taken literally. A citation neither begins
// nor ends inside a word: "XVORNA_12" and "VORNA_12A" are none.
std::optional<Regex> bates_citation_pattern(std::string_view prefix);

// Sorted by first number; of two files with one first number the later name
// in the listing comes later. A name whose range runs backwards is taken for
// its first number only.
std::vector<BatesMapEntry> find_bates_pdfs(const std::vector<std::string>& names, const std::string& folder,
                                           std::string_view prefix);

// Reads the page count of the file it lands in through `counts`, which also
// notes a file whose name and page count disagree.
BatesLookup locate_bates_number(const BatesMap& map, long long number, PageCounts& counts);

}  // namespace parvello
