// The record a brief cites: one object that answers, for any record or
// transcript citation, which file and page it links to.
//
// A run opens the record once with its settings: the record folder
// (--record), the exhibit folder, the styles in force (--style, several
// allowed) and the cache folder. Record styles are looked up in the record
// index of the record folder (record_index.h), built when the record is
// opened; transcript styles in the transcripts of the record and exhibit
// folders (transcripts.h), read when first cited.
//
// With a citation style interface of "find the citations in a text unit" and
// "resolve one citation", a record style is:
//   find:     find_record_citations(style, text)   (record_citations.h)
//   resolve:  record.locate(citation)
//
// Entry points:
//   Record::open(env, settings)  the record; not_found when the record folder does
//                           not exist, io_error when it cannot be listed
//   locate(citation)        the file and page, or not_in_record with the reason
//   page_labels(file)       each page of a record file as its record number is
//                           written ("ROA.123"), "" for a page without one;
//                           empty for a file that is not in the record index
//   warnings()              what the run should tell the user (stamps that
//                           disagree with file names, unreadable PDFs, …);
//                           transcripts add theirs when first cited, so ask
//                           after the last lookup
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/status.h"
#include "record/record_citations.h"
#include "record/record_index.h"
#include "record/record_lookup.h"
#include "record/record_style.h"
#include "record/transcripts.h"

namespace parvello::record {

struct RecordSettings {
  std::string record_folder;
  std::optional<std::string> exhibit_folder;  // transcripts are looked for here too
  std::vector<RecordStyle> styles;            // the styles in force
  std::optional<std::string> cache_folder;    // default_cache_folder(), or none to keep nothing
};

class Record {
 public:
  // Every file is read through `env`, which must outlive the record.
  static Result<Record> open(Env& env, const RecordSettings& settings);

  RecordLookup locate(const RecordCitation& citation);
  std::vector<std::string> page_labels(const std::string& file) const;

  std::vector<std::string> warnings() const;

 private:
  Record(std::vector<RecordStyle> styles, std::optional<RecordIndex> index, Transcripts transcripts)
      : styles_(std::move(styles)), index_(std::move(index)), transcripts_(std::move(transcripts)) {}

  std::vector<RecordStyle> styles_;
  std::optional<RecordIndex> index_;  // none when no record style is in force
  Transcripts transcripts_;
};

}  // namespace parvello::record
