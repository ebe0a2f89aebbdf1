// The record index: which file and page of the record folder holds each
// record page of the styles in force, (style, volume, case, page) -> (file,
// PDF page).
//
// Every PDF directly in the record folder is read (record_file.h says how a
// page gets its number), or its facts are taken from the index cache
// (index_cache.h) while the file is unchanged. A record page that two pages
// carry links the first: a page label before a stamp before a file name's
// count, then the file that comes first by name; the run is warned.
//
// A citation that names no volume (or no case) takes the record's only one;
// where the record has several, it is not linked.
//
// Entry points:
//   RecordIndex::build(folder, styles, cache)  the index; not_found when the
//                                     folder does not exist, io_error when it
//                                     cannot be listed (an unreadable PDF is a
//                                     warning, not a failure)
//   locate(citation)                  the file and page, or not_in_record with
//                                     the reason
//   page_labels(file, styles)         each page of a file of the index as
//                                     its record number is written
//                                     ("ROA.123"), "" for a page without one;
//                                     empty for a file the index does not hold
//   warnings()                        what the run should tell the user
//   files_read(), files_from_cache()  how the index came to be
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/env.h"
#include "core/status.h"
#include "record/file_facts.h"
#include "record/record_citations.h"
#include "record/record_lookup.h"
#include "record/record_style.h"

namespace parvello::record {

class RecordIndex {
 public:
  // `cache_folder`: default_cache_folder() for a run, a test's own folder,
  // or none to keep nothing.
  static Result<RecordIndex> build(Env& env, const std::string& folder, const std::vector<RecordStyle>& styles,
                                   const std::optional<std::string>& cache_folder);

  RecordLookup locate(const RecordCitation& citation) const;
  // `styles`: those the index was built for.
  std::vector<std::string> page_labels(const std::string& file, const std::vector<RecordStyle>& styles) const;

  const std::vector<std::string>& warnings() const { return warnings_; }
  int files_read() const { return files_read_; }
  int files_from_cache() const { return files_from_cache_; }

 private:
  // A volume of one style: (volume, case).
  using Part = std::pair<std::optional<long long>, std::string>;
  using Key = std::tuple<std::string, std::optional<long long>, std::string, long long>;
  struct Place {
    std::size_t file = 0;  // index into files_
    int pdf_page = 0;
    PageSource source = PageSource::page_label;
  };

  RecordIndex() = default;
  void add_file(FileFacts facts);
  void enter_pages();
  std::optional<Part> part_of(const RecordCitation& citation, std::string& reason) const;
  std::string pages_held(const std::string& style, const Part& part) const;

  std::string folder_;
  std::vector<FileFacts> files_;  // in name order
  std::map<Key, Place> pages_;
  std::map<std::string, std::set<Part>> parts_;  // per style, the volumes the record holds
  std::vector<std::string> warnings_;
  int files_read_ = 0;
  int files_from_cache_ = 0;
};

}  // namespace parvello::record
