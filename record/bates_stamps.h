// Bates pages checked against their stamps.
//
// A production's files are named by their first Bates number
// (core/bates_production.h), and a cited number is found by counting pages
// from there. When the pages carry their Bates stamps in their text layer,
// the stamp is what counts instead: VORNA_000123 links the page stamped
// "VORNA_000123", and where that is not the page the names' count gives,
// the lookup carries a warning. In a stamped production, a number that no
// page carries is not in the production. A file that carries no stamp at
// all (a scan without a text layer) keeps the count.
//
// The stamp of a page is chosen among the numbers of the prefix's form its
// text shows as stamp_choice.h says; the files' stamps are kept in the index
// cache.
//
// Entry points:
//   BatesStamps::read(env, folder, prefix, files, cache)  never fails: a file that
//                                        cannot be read carries no stamps and
//                                        is a warning
//   stamped()                            whether any page carries a stamp
//   locate(number)                       the stamped page; or not in the
//                                        production; or count_pages: use
//                                        locate_bates_number
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/env.h"
#include "core/bates_production.h"
#include "record/file_facts.h"

namespace parvello::record {

enum class StampAnswer {
  stamped,            // `match` is the page stamped with the number
  not_in_production,  // the production is stamped and no page carries the number: see the reason
  count_pages,        // the number falls in a file without stamps: count pages as before
};

struct BatesStampLookup {
  StampAnswer answer = StampAnswer::count_pages;
  std::optional<BatesMatch> match;
  std::optional<std::string> warning;  // stamped on another page than the names' count gives
  std::string reason;                  // not_in_production: why
};

class BatesStamps {
 public:
  // `files` as find_bates_pdfs gives them for `folder`.
  static BatesStamps read(Env& env, const std::string& folder, std::string_view prefix,
                          const std::vector<BatesMapEntry>& files, const std::optional<std::string>& cache_folder);

  bool stamped() const { return !stamps_.empty(); }
  BatesStampLookup locate(long long number) const;

  const std::vector<std::string>& warnings() const { return warnings_; }
  int files_read() const { return files_read_; }

 private:
  struct Place {
    std::size_t file = 0;  // index into files_
    int pdf_page = 0;
  };

  std::vector<BatesMapEntry> files_;
  std::vector<FileFacts> facts_;   // per file
  std::map<long long, Place> stamps_;
  std::vector<std::string> warnings_;
  int files_read_ = 0;
};

}  // namespace parvello::record
