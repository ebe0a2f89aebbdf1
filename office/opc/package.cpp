#include "office/opc/package.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "office/files/office_error.h"

#include "core/text.h"
#include "office/opc/zip_directory.h"

namespace fs = std::filesystem;

namespace parvello::office {

struct Package::Archive {
  zip_t* zip = nullptr;
  ~Archive() {
    if (zip != nullptr) zip_discard(zip);
  }
};

namespace {

std::string zip_error_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

bool starts_with_bytes(const std::string& path, const char* magic, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string head(n, '\0');
  in.read(head.data(), static_cast<std::streamsize>(n));
  return in.gcount() == static_cast<std::streamsize>(n) && std::memcmp(head.data(), magic, n) == 0;
}

// Office keeps a password-protected document as a compound file holding an
// "EncryptedPackage" stream; its name is in the file's directory, in UTF-16.
// The directory of a document this size lies within the first few
// megabytes read here.
constexpr std::size_t kEncryptionSearchBytes = 64u << 20;

bool holds_encrypted_package(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(kEncryptionSearchBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  static const std::string kName("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
  return bytes.find(kName) != std::string::npos;
}

}  // namespace

namespace {

std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace

bool starts_like_zip(const std::string& path) { return starts_with_bytes(path, "PK\x03\x04", 4); }

Package Package::open(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw OfficeError("File does not exist: " + path);
  static const char kCompoundFile[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  if (starts_with_bytes(path, kCompoundFile, 8)) {
    if (holds_encrypted_package(path)) {
      throw OfficeError(path + " is password-protected; remove the password in Word or Excel and try again");
    }
    throw OfficeError("The file is password-protected or in an old binary format: " + path);
  }
  // libzip's own consistency check (ZIP_CHECKCONS) is left off: it refuses
  // local headers that differ from the directory in ways no reader minds.
  // zip_directory.h checks what matters instead.
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (zip == nullptr) {
    throw OfficeError("The file is not a valid Office Open XML package (" + zip_error_text(code) +
                      "): " + path);
  }
  Package package;
  package.path_ = path;
  package.archive_ = std::make_shared<Archive>();
  package.archive_->zip = zip;

  const std::vector<ZipEntry> entries = read_zip_directory(path);
  check_zip_directory(path, entries);
  zip_int64_t count = zip_get_num_entries(zip, 0);
  if (count < 0 || static_cast<std::size_t>(count) != entries.size()) {
    throw OfficeError("The package is corrupt (its directory cannot be read consistently): " + path);
  }
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    // The name as stored (or as its Unicode-path field gives it), never
    // recoded: it must be the name the directory check saw.
    zip_stat_t st;
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0) {
      throw OfficeError("The package is corrupt (unreadable entry): " + path);
    }
    const ZipEntry& entry = entries[static_cast<std::size_t>(i)];
    if (st.name != entry.name && st.name != entry.unicode_name) {
      throw OfficeError("The package is corrupt (its directory cannot be read consistently): " + path);
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      throw OfficeError("The package is password-protected: " + path);
    }
    if (st.size > kMaxPartSize) {
      throw OfficeError(std::string(st.name) + " is larger than a document may hold (it expands to more than " +
                        megabytes(kMaxPartSize) + "): " + path);
    }
    if ((total += st.size) > kMaxTotalSize) {
      throw OfficeError("The package expands to more than a document may hold (" + megabytes(kMaxTotalSize) +
                        "): " + path);
    }
    package.index_.emplace(to_lower_ascii(st.name), package.names_.size());
    package.names_.emplace_back(st.name);
  }
  return package;
}

bool Package::has_part(const std::string& name) const { return index_.count(to_lower_ascii(name)) != 0; }

std::string Package::stored_name(const std::string& name) const {
  auto found = index_.find(to_lower_ascii(name));
  return found == index_.end() ? name : names_[found->second];
}

std::vector<std::string> Package::part_names() const { return names_; }

std::string Package::read_part(const std::string& name) const {
  zip_t* zip = archive_->zip;
  auto found = index_.find(to_lower_ascii(name));
  if (found == index_.end()) throw OfficeError("The package has no part " + name);
  const auto index = static_cast<zip_uint64_t>(found->second);
  zip_stat_t st;
  zip_stat_index(zip, index, 0, &st);
  zip_file_t* file = zip_fopen_index(zip, index, 0);
  if (file == nullptr) {
    throw OfficeError("Could not read part " + name + ": " + zip_strerror(zip));
  }
  // Read no more than the size the archive declares: a lying header must not
  // let a part grow without bound.
  std::string bytes(static_cast<std::size_t>(st.size), '\0');
  zip_int64_t got = st.size == 0 ? 0 : zip_fread(file, bytes.data(), st.size);
  char extra;
  zip_int64_t more = zip_fread(file, &extra, 1);
  std::string error = got < 0 || more < 0 ? zip_file_strerror(file) : "";
  zip_fclose(file);
  if (got < 0 || more < 0) throw OfficeError("The package is corrupt (part " + name + "): " + error);
  if (static_cast<zip_uint64_t>(got) != st.size || more != 0) {
    throw OfficeError("The package is corrupt (part " + name + " has the wrong size)");
  }
  return bytes;
}

void Package::save_as(Env& env, const std::string& target, Replace replace,
                      const std::map<std::string, std::string>& changed, const std::set<std::string>& removed) const {
  // libzip writes the archive under the temporary file's name (through a
  // file of its own that it renames there); the commit then puts it in place.
  std::unique_ptr<OutputFile> file = value_or_throw(env.begin_output(fs::absolute(target).string()));
  const std::string& temp = file->temporary_path();
  auto fail = [&](zip_t* zip, const std::string& why) {
    if (zip != nullptr) zip_discard(zip);
    throw OfficeError("Could not write " + target + ": " + why);
  };

  // The new archive is written from the archive as it was opened (not from
  // the file now at path_, which someone may have replaced since), copying
  // the compressed bytes of every part we did not change.
  int code = 0;
  zip_t* zip = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) fail(nullptr, zip_error_text(code));
  auto add = [&](const std::string& name, zip_source_t* source, bool rewritten) {
    zip_int64_t index = source == nullptr ? -1 : zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      std::string why = zip_strerror(zip);
      if (source != nullptr) zip_source_free(source);
      fail(zip, why);
    }
    // Parts we rewrite are compressed fast: a save should cost little more
    // than copying the archive.
    if (rewritten) zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  };
  for (std::size_t i = 0; i < names_.size(); ++i) {
    const std::string& name = names_[i];
    if (removed.count(name) != 0) continue;
    auto replaced = changed.find(name);
    if (replaced != changed.end()) {
      add(name, zip_source_buffer(zip, replaced->second.data(), replaced->second.size(), 0), true);
    } else {
      add(name, zip_source_zip(zip, archive_->zip, i, 0, 0, -1), false);
    }
  }
  for (const auto& [name, bytes] : changed) {
    if (std::find(names_.begin(), names_.end(), name) != names_.end()) continue;
    add(name, zip_source_buffer(zip, bytes.data(), bytes.size(), 0), true);
  }
  if (zip_close(zip) != 0) fail(zip, zip_strerror(zip));
  throw_if_failed(file->commit(replace));
}

std::string resolve_part_target(const std::string& source_part, const std::string& target) {
  std::vector<std::string> parts;
  std::string path;
  if (!target.empty() && target[0] == '/') {
    path = target.substr(1);
  } else {
    std::size_t slash = source_part.rfind('/');
    path = (slash == std::string::npos ? "" : source_part.substr(0, slash + 1)) + target;
  }
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    std::string piece = path.substr(begin, end - begin);
    if (piece == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(piece);
    }
    begin = end + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::string relationships_part_of(const std::string& part) {
  std::size_t slash = part.rfind('/');
  std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
  return folder + "_rels/" + name + ".rels";
}

}  // namespace parvello::office
