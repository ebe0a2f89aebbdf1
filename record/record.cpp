/*
 * Routes a citation by the kind of its style: transcripts to one lookup, record pages to an index
 * that open builds only when a record style is in force.
 */
#include "record/record.h"

#include <algorithm>


namespace parvello::record {

Result<Record> Record::open(Env& env, const RecordSettings& settings) {
  // RecordIndex::build makes the same check, but it does not run when only transcript styles are
  // in force, so the folder is checked here first.
  if (env.kind_of(settings.record_folder) != FileKind::folder) {
    return Status::not_found("Record folder does not exist: " + settings.record_folder);
  }
  const bool any_record_style = std::any_of(settings.styles.begin(), settings.styles.end(),
                                            [](const RecordStyle& style) { return style.kind == StyleKind::record; });
  std::optional<RecordIndex> index;
  if (any_record_style) {
    Result<RecordIndex> built = RecordIndex::build(env, settings.record_folder, settings.styles, settings.cache_folder);
    if (!built.ok()) return built.status();
    index = std::move(*built);
  }
  std::vector<std::string> folders = {settings.record_folder};
  if (settings.exhibit_folder) folders.push_back(*settings.exhibit_folder);
  return Record(settings.styles, std::move(index), Transcripts(env, folders, settings.cache_folder));
}

RecordLookup Record::locate(const RecordCitation& citation) {
  auto style = std::find_if(styles_.begin(), styles_.end(),
                            [&](const RecordStyle& s) { return s.name == citation.style; });
  if (style == styles_.end()) {
    return RecordLookup::not_found("the style " + citation.style + " is not among the styles in force");
  }
  if (style->kind == StyleKind::transcript) return transcripts_.locate(citation);
  // The index needs no test here: styles_ is the list that open searched, so a record style found
  // in it means the index was built.
  return index_->locate(citation);
}

std::vector<std::string> Record::page_labels(const std::string& file) const {
  // A run with transcript styles alone has no index, so every file gets an empty list.
  if (!index_) return {};
  return index_->page_labels(file, styles_);
}

std::vector<std::string> Record::warnings() const {
  std::vector<std::string> all;
  if (index_) all = index_->warnings();
  all.insert(all.end(), transcripts_.warnings().begin(), transcripts_.warnings().end());
  return all;
}

}  // namespace parvello::record
