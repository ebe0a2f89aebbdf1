/*
 * Keeps what was read from a folder's PDFs in one JSON file, so that unchanged files need no
 * second reading. open derives the path from a hash of version, folder and purpose and loads the
 * file into kept_; find answers from that map, while save and add change it and write the whole
 * file again. An empty path_ means the cache is off: find has nothing to give, and save and add
 * succeed without writing.
 */
#include "record/index_cache.h"


#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "record/small_file.h"

namespace parvello::record {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Raised whenever the form of the cache changes: older caches then read as empty.
constexpr int kCacheVersion = 1;
// A cache of a record of a hundred thousand pages is a few megabytes.
constexpr std::size_t kLargestCache = 256 * 1024 * 1024;

// FNV-1a, 64 bits: a short, stable name for a folder and a purpose.
std::string hash_name(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

// The '/' test keeps /a/bc from counting as inside /a/b. The path must be longer than the folder,
// so a folder given without a trailing slash is not inside itself.
bool inside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Number 123 stamped on the fourth page becomes ["Bates", null, "", 123, 4, "stamp"]. page_from
// reads the fields by position, so a new order calls for a new kCacheVersion.
json page_json(const NumberedPage& page) {
  return json::array({page.style, page.volume ? json(*page.volume) : json(nullptr), page.record_case, page.number,
                      page.pdf_page, source_name(page.source)});
}

// Throws on a wrong shape or an unknown source; load catches that and keeps nothing of the cache.
NumberedPage page_from(const json& entry) {
  if (!entry.is_array() || entry.size() != 6) throw std::invalid_argument("not a page entry");
  const std::optional<PageSource> source = source_named(entry.at(5).get<std::string>());
  if (!source) throw std::invalid_argument("not a page entry");
  NumberedPage page;
  page.style = entry.at(0).get<std::string>();
  if (!entry.at(1).is_null()) page.volume = entry.at(1).get<long long>();
  page.record_case = entry.at(2).get<std::string>();
  page.number = entry.at(3).get<long long>();
  page.pdf_page = entry.at(4).get<int>();
  page.source = *source;
  return page;
}

json file_json(const FileFacts& facts) {
  json pages = json::array();
  for (const NumberedPage& page : facts.pages) pages.push_back(page_json(page));
  return {{"name", facts.name},
          {"device", facts.identity.device},
          {"inode", facts.identity.inode},
          {"size", facts.identity.size},
          {"modified_ns", facts.identity.modified_ns},
          {"page_count", facts.page_count},
          {"pages", std::move(pages)},
          {"warnings", facts.warnings},
          {"unreadable", facts.unreadable}};
}

// The keys are those of file_json. A missing key or a value of the wrong type throws, which load
// takes as a damaged cache.
FileFacts file_from(const json& entry) {
  FileFacts facts;
  facts.name = entry.at("name").get<std::string>();
  facts.identity.device = entry.at("device").get<std::uint64_t>();
  facts.identity.inode = entry.at("inode").get<std::uint64_t>();
  facts.identity.size = entry.at("size").get<std::uint64_t>();
  facts.identity.modified_ns = entry.at("modified_ns").get<std::int64_t>();
  facts.page_count = entry.at("page_count").get<int>();
  for (const json& page : entry.at("pages")) facts.pages.push_back(page_from(page));
  facts.warnings = entry.at("warnings").get<std::vector<std::string>>();
  facts.unreadable = entry.at("unreadable").get<std::string>();
  return facts;
}

}  // namespace

std::optional<std::string> default_cache_folder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/parvello";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/parvello";
  return std::nullopt;
}

IndexCache IndexCache::open(Env& env, const std::optional<std::string>& cache_folder, const std::string& folder,
                            std::string_view purpose) {
  const std::string key = hash_name(std::to_string(kCacheVersion) + "\n" + folder + "\n" + std::string(purpose));
  if (!cache_folder) return IndexCache(env, "", folder, key);
  std::error_code ec;
  const std::string resolved = fs::weakly_canonical(*cache_folder, ec).string();
  // The added "/" makes the folder itself count as inside. Links are resolved first, so a cache
  // folder that is a link into the folder read is caught too.
  if (ec || resolved.empty() || inside(resolved + "/", folder)) return IndexCache(env, "", folder, key);
  IndexCache cache(env, resolved + "/record-index/" + key + ".json", folder, key);
  cache.load();
  return cache;
}

void IndexCache::load() {
  Result<std::string> bytes = read_small_file(path_, kLargestCache);
  if (!bytes.ok()) return;
  try {
    const json document = json::parse(*bytes);
    // The folder is compared in full, because two folders could hash to the same file name.
    if (document.at("version").get<int>() != kCacheVersion || document.at("folder").get<std::string>() != folder_ ||
        document.at("key").get<std::string>() != key_) {
      return;
    }
    // Filled apart from kept_ and moved in at the end, so an entry that throws halfway leaves the
    // cache empty, not half full.
    std::map<std::string, FileFacts> kept;
    for (const json& entry : document.at("files")) {
      FileFacts facts = file_from(entry);
      kept[facts.name] = std::move(facts);
    }
    kept_ = std::move(kept);
  } catch (const std::exception&) {
    // A damaged cache is no cache: the folder is read again.
  }
}

// The pointer leads into kept_, which save clears; copy the facts before saving.
const FileFacts* IndexCache::find(const std::string& name, const office::FileIdentity& identity) const {
  auto found = kept_.find(name);
  if (found == kept_.end() || !(found->second.identity == identity)) return nullptr;
  return &found->second;
}

Status IndexCache::save(const std::vector<FileFacts>& files) {
  if (!enabled()) return Status();
  kept_.clear();
  for (const FileFacts& facts : files) kept_[facts.name] = facts;
  return write();
}

Status IndexCache::add(FileFacts facts) {
  if (!enabled()) return Status();
  kept_[facts.name] = std::move(facts);
  return write();
}

Status IndexCache::write() const {
  const std::string index_folder = path_.substr(0, path_.rfind('/'));
  // The folder is made at the first write, so a run that only reads the cache creates nothing.
  if (Status made = env_->create_folders(index_folder); !made.ok()) return made;
  json list = json::array();
  for (const auto& [name, facts] : kept_) list.push_back(file_json(facts));
  const json document = {{"version", kCacheVersion}, {"folder", folder_}, {"key", key_}, {"files", std::move(list)}};
  // By default dump throws on text that is not valid UTF-8; with this handler the bad bytes are
  // written as U+FFFD and the save goes on.
  Status written = env_->write_file(path_, document.dump(-1, ' ', false, json::error_handler_t::replace), Replace::yes);
  return written.with_context("Could not keep the record index");
}

}  // namespace parvello::record
