// Transcripts: the PDFs in the record or exhibit folder that a transcript
// citation names ("Smith Dep. 23:14" -> "Smith Deposition.pdf", page 23).
//
// The files named for the citation's short name (transcript_names.h) are
// the candidates; a citation with a volume ("Trial Tr. vol. 2, 45:3") keeps
// those whose name gives that volume. Of the candidates, the one that holds
// the cited page is linked (transcript_file.h says how its pages are found),
// so the volumes of a deposition whose pages run on from one file to the
// next need no volume in the citation. A line ("23:14") links its page.
// Files are read when first cited, and their facts kept in the index cache.
//
// Entry points:
//   Transcripts(folders, cache)  never fails; a folder that cannot be listed
//                                is a warning at the first lookup
//   locate(citation)             the file and page, or not_in_record with the
//                                reason (no transcript of that name, the page
//                                past its end, several transcripts holding it)
//   warnings()                   unreadable transcripts, a folder that could
//                                not be listed, the cache
//   files_read()                 how many PDFs were read, not taken from the cache
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/env.h"
#include "record/file_facts.h"
#include "record/index_cache.h"
#include "record/record_citations.h"
#include "record/record_lookup.h"

namespace parvello::record {

class Transcripts {
 public:
  // `folders`: the record folder, then the exhibit folder; one named twice
  // is searched once.
  // `env` must outlive the transcripts.
  Transcripts(Env& env, const std::vector<std::string>& folders, const std::optional<std::string>& cache_folder);

  RecordLookup locate(const RecordCitation& citation);

  const std::vector<std::string>& warnings() const { return warnings_; }
  int files_read() const { return files_read_; }  // PDFs read rather than taken from the cache

 private:
  struct Folder {
    std::string path;
    bool listed = false;
    std::vector<std::string> names;
    std::optional<IndexCache> cache;
  };
  struct Candidate {
    Folder* folder;
    std::string name;
  };

  std::vector<Candidate> candidates(const RecordCitation& citation);
  void list(Folder& folder);
  const FileFacts* facts_of(Folder& folder, const std::string& name);

  Env* env_;
  std::vector<Folder> folders_;
  std::optional<std::string> cache_folder_;
  std::map<std::string, FileFacts> read_;  // by path
  std::vector<std::string> warnings_;
  int files_read_ = 0;
};

}  // namespace parvello::record
