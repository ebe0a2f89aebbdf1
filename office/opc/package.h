// Open XML packages (.docx, .xlsx): a ZIP archive of named parts.
//
// Package reads parts on demand and writes a new archive in which only the
// parts we changed are replaced; every other part is copied byte for byte,
// compressed data included. An archive is read through its central directory,
// as Word and LibreOffice read it, after the checks of zip_directory.h: no two
// parts of one name, no part outside the package, no local header that names
// or stores another entry. Reading is also guarded against archives that are
// not packages at all (an encrypted Office file is a compound file, not a
// ZIP), against corrupt entries and against parts that would expand past a
// sane size. Part names are looked up without regard to case, as the Open
// Packaging Conventions compare them.
#pragma once

#include "core/env.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "office/files/office_error.h"

namespace parvello::office {

class Package {
 public:
  // Limits against ZIP bombs: no single part and no package as a whole may
  // expand past these sizes.
  static constexpr std::uint64_t kMaxPartSize = 512ull << 20;
  static constexpr std::uint64_t kMaxTotalSize = 2ull << 30;

  // Throws OfficeError when the file is missing, not a ZIP archive, encrypted,
  // ambiguous or unsafe (zip_directory.h) or claims more than the limits allow.
  static Package open(const std::string& path);

  const std::string& path() const { return path_; }
  bool has_part(const std::string& name) const;
  // The part's name as the archive spells it ("word/document.xml" for
  // "Word/Document.xml"); `name` itself when there is no such part.
  std::string stored_name(const std::string& name) const;
  std::vector<std::string> part_names() const;  // in archive order

  // The part's bytes. Throws OfficeError when it is missing or unreadable.
  std::string read_part(const std::string& name) const;

  // Writes the package to `target` in one step through `env` (a temporary
  // file beside it, then a rename; with Replace::no, refused when a file is
  // there): parts in `changed` get the new bytes (added when new), parts in
  // `removed` are left out, every other part is copied unchanged. `target`
  // may be this package's own path.
  void save_as(Env& env, const std::string& target, Replace replace, const std::map<std::string, std::string>& changed,
               const std::set<std::string>& removed = {}) const;

 private:
  struct Archive;
  std::string path_;
  std::shared_ptr<Archive> archive_;
  std::vector<std::string> names_;
  std::map<std::string, std::size_t> index_;  // name in small letters -> entry
};

// Whether the file begins as a ZIP archive with entries does ("PK\3\4"): a
// .doc or .xls that does is an Office package under an old name.
bool starts_like_zip(const std::string& path);

// Resolves a relationship target against the part that holds the relationship
// ("word/document.xml" + "footnotes.xml" -> "word/footnotes.xml"; "/xl/x.xml"
// is absolute; ".." climbs).
std::string resolve_part_target(const std::string& source_part, const std::string& target);

// The relationships part of a part ("word/document.xml" ->
// "word/_rels/document.xml.rels"; "" -> "_rels/.rels").
std::string relationships_part_of(const std::string& part);

}  // namespace parvello::office
