/*
 * Resolves a transcript citation to one PDF page in three steps: candidates() picks files by name,
 * facts_of() supplies the page table of each, and locate() links when exactly one of them holds
 * the page. Folders are listed and caches opened when first needed, and facts are kept in memory
 * by path, so later citations reuse them. Problems with folders, files or the cache are gathered
 * as warnings and do not stop a lookup.
 */
#include "record/transcripts.h"

#include <algorithm>
#include <filesystem>

#include "core/link_paths.h"
#include "core/text.h"
#include "record/transcript_file.h"
#include "record/transcript_names.h"

namespace fs = std::filesystem;

namespace parvello::record {

namespace {

constexpr std::string_view kCachePurpose = "transcript pages";

bool is_pdf_name(const std::string& name) {
  constexpr std::string_view kExtension = ".pdf";
  return name.size() > kExtension.size() &&
         equals_ignore_case_ascii(std::string_view(name).substr(name.size() - kExtension.size()), kExtension);
}

std::string comma_list(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// Returns a copy, so the result does not depend on how long the facts live.
std::optional<NumberedPage> page_in(const FileFacts& facts, long long number) {
  for (const NumberedPage& page : facts.pages) {
    if (page.number == number) return page;
  }
  return std::nullopt;
}

// Scans for the lowest and highest number because pages are in sheet order, not number order.
// Numbers missing in between are not mentioned.
std::string pages_of(const FileFacts& facts) {
  if (facts.pages.empty()) return "no transcript pages";
  long long low = facts.pages.front().number, high = low;
  for (const NumberedPage& page : facts.pages) {
    low = std::min(low, page.number);
    high = std::max(high, page.number);
  }
  return "transcript pages " + std::to_string(low) + "–" + std::to_string(high);
}

}  // namespace

Transcripts::Transcripts(Env& env, const std::vector<std::string>& folders,
                         const std::optional<std::string>& cache_folder)
    : env_(&env), cache_folder_(cache_folder) {
  std::vector<std::string> seen;
  for (const std::string& folder : folders) {
    std::error_code ec;
    // Canonical paths make "record" and "./record" one folder. Were both kept, each transcript
    // would be found twice and refused as held by several PDFs.
    std::string path = fs::weakly_canonical(folder, ec).string();
    if (ec || path.empty()) path = folder;
    if (std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
    seen.push_back(path);
    folders_.push_back(Folder{path, false, {}, std::nullopt});
  }
}

void Transcripts::list(Folder& folder) {
  if (folder.listed) return;
  // Set before the listing is tried, so a folder that fails gives one warning and is afterwards
  // treated as empty.
  folder.listed = true;
  Result<FolderListing> listed = env_->list_folder(folder.path);
  if (!listed.ok()) {
    warnings_.push_back("Could not list a folder for transcripts: " + listed.status().message());
    return;
  }
  folder.names = **listed;
}

std::vector<Transcripts::Candidate> Transcripts::candidates(const RecordCitation& citation) {
  std::vector<Candidate> found;
  for (Folder& folder : folders_) {
    list(folder);
    for (const std::string& name : folder.names) {
      if (!is_pdf_name(name) || !is_named_for(name, citation.transcript)) continue;
      // A name that gives no volume compares unequal to a cited one, so it is dropped as well.
      if (citation.volume && volume_in_name(name) != citation.volume) continue;
      // The pointer stays valid because folders_ does not grow after the constructor.
      found.push_back({&folder, name});
    }
  }
  return found;
}

const FileFacts* Transcripts::facts_of(Folder& folder, const std::string& name) {
  const std::string path = join_path(folder.path, name);
  Result<office::FileIdentity> identity = office::file_identity(path);
  if (!identity.ok()) {
    warnings_.push_back(identity.status().message());
    return nullptr;
  }
  auto known = read_.find(path);
  // The identity is taken afresh on each call, so a file changed since it was read misses here and
  // is looked up again. A hit returns before the warnings below, which keeps an unreadable file
  // from being reported twice.
  if (known != read_.end() && known->second.identity == *identity) return &known->second;
  if (!folder.cache) folder.cache = IndexCache::open(*env_, cache_folder_, folder.path, kCachePurpose);
  FileFacts facts;
  if (const FileFacts* kept = folder.cache->find(name, *identity)) {
    facts = *kept;
  } else {
    facts = read_transcript_file(path, name);
    ++files_read_;
    // Gives an unreadable file the identity just seen, so that later citations match it above
    // instead of reading it again.
    if (!facts.unreadable.empty()) facts.identity = *identity;
    // Failing to store the facts costs a warning; the facts themselves are still used.
    if (Status kept_now = folder.cache->add(facts); !kept_now.ok()) warnings_.push_back(kept_now.message());
  }
  if (!facts.unreadable.empty()) warnings_.push_back(facts.unreadable);
  // Map entries do not move when others are added, so the pointer outlasts later reads. A new read
  // of the same path overwrites what it points to.
  const FileFacts& stored = read_[path] = std::move(facts);
  return stored.unreadable.empty() ? &stored : nullptr;
}

RecordLookup Transcripts::locate(const RecordCitation& citation) {
  const std::vector<Candidate> named = candidates(citation);
  const std::string transcript =
      "\"" + citation.transcript + "\"" + (citation.volume ? " volume " + std::to_string(*citation.volume) : "");
  if (named.empty()) {
    return RecordLookup::not_found("no PDF in the record or exhibit folder is named for the transcript " + transcript);
  }
  std::vector<std::string> holding, names;
  RecordLookup lookup;
  for (const Candidate& candidate : named) {
    names.push_back(candidate.name);
    const FileFacts* facts = facts_of(*candidate.folder, candidate.name);
    if (facts == nullptr) continue;
    std::optional<NumberedPage> page = page_in(*facts, citation.page);
    if (!page) continue;
    holding.push_back(candidate.name);
    // Each holder overwrites the one before; the value is returned only when there was a single
    // holder.
    lookup = RecordLookup::found(join_path(candidate.folder->path, candidate.name), page->pdf_page, page->source);
    // Page numbers assumed from the PDF's own order may be wrong, so that warning travels with the
    // link.
    if (page->source == PageSource::pdf_page && !facts->warnings.empty()) lookup.warning = facts->warnings.front();
  }
  const std::string page = "page " + std::to_string(citation.page) + " of the transcript " + transcript;
  if (holding.size() == 1) return lookup;
  if (holding.size() > 1) {
    return RecordLookup::not_found("several PDFs hold " + page + ": " + comma_list(holding));
  }
  if (named.size() == 1) {
    const std::string path = join_path(named.front().folder->path, named.front().name);
    // The entry can be absent, since facts_of returns before storing anything when the file's
    // identity cannot be taken.
    auto facts = read_.find(path);
    const std::string held = facts != read_.end() && facts->second.unreadable.empty()
                                 ? ", which holds " + pages_of(facts->second)
                                 : ", which could not be read";
    return RecordLookup::not_found(page + " is not in " + named.front().name + held);
  }
  return RecordLookup::not_found(page + " is in none of " + comma_list(names));
}

}  // namespace parvello::record
