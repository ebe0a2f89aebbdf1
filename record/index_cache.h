// The index cache: the FileFacts of one folder's files, kept between runs in
// the user's cache folder (never in the folder itself), so that a second run
// on an unchanged record reads no PDF.
//
// One cache file holds one folder read for one purpose (a fingerprint of
// what was looked for: the styles' definitions, a Bates prefix), under
// "{cache folder}/record-index/{hash}.json". A file's facts are used only
// while the file keeps its identity (device, inode, size, modification
// time): a changed file is read again. A cache that is missing, damaged, of
// another version or of another folder reads as empty. The cache is written
// atomically (a reader sees the old one or the new one, whole).
//
// Entry points:
//   default_cache_folder()                 $XDG_CACHE_HOME/parvello, else
//                                          ~/.cache/parvello; none when
//                                          neither can be found
//   IndexCache::open(env, cache, folder, what)  what is kept; never fails (a run
//                                          without a cache folder keeps nothing)
//   find(name, identity)                   the kept facts of that version of
//                                          the file, or null
//   save(files)                            io_error naming the cache file
//   add(facts)                             keeps one file's facts beside the
//                                          others; the same errors
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/env.h"
#include "core/status.h"
#include "record/file_facts.h"

namespace parvello::record {

std::optional<std::string> default_cache_folder();

class IndexCache {
 public:
  // `folder` is the folder read, as an absolute path without links.
  // The cache is written through `env`, which must outlive it.
  static IndexCache open(Env& env, const std::optional<std::string>& cache_folder, const std::string& folder,
                         std::string_view purpose);

  // Whether anything is kept at all: not without a cache folder, nor when
  // the cache folder lies inside the folder read.
  bool enabled() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

  const FileFacts* find(const std::string& name, const office::FileIdentity& identity) const;
  // The number of files whose facts are kept.
  std::size_t size() const { return kept_.size(); }

  // Replaces what is kept by `files`.
  Status save(const std::vector<FileFacts>& files);
  // Keeps `facts` (replacing those of a file of that name) and writes all.
  Status add(FileFacts facts);

 private:
  IndexCache(Env& env, std::string path, std::string folder, std::string key)
      : env_(&env), path_(std::move(path)), folder_(std::move(folder)), key_(std::move(key)) {}
  void load();
  Status write() const;

  Env* env_;
  std::string path_;
  std::string folder_;
  std::string key_;
  std::map<std::string, FileFacts> kept_;
};

}  // namespace parvello::record
