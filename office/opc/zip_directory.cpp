/*
 * Reads the entries of a ZIP archive from its central directory and refuses archives whose entries
 * could be read in two ways. Reading starts at the back of the file: the end record, or the Zip64
 * records behind it, gives the place of the directory, which is then cut into one ZipEntry per
 * header. Checking takes those entries, compares their names with each other, then opens the
 * archive again to compare each with its local header. Problems found in the archive are thrown as
 * OfficeError.
 */
#include "office/opc/zip_directory.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

#include "office/files/office_error.h"

namespace parvello::office {

namespace {

// Record sizes and signatures of the ZIP format (APPNOTE.TXT).
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndRecordSize = 56;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr const char* kEndSignature = "PK\x05\x06";
constexpr const char* kZip64LocatorSignature = "PK\x06\x07";
constexpr const char* kZip64EndSignature = "PK\x06\x06";
constexpr const char* kCentralSignature = "PK\x01\x02";
constexpr const char* kLocalSignature = "PK\x03\x04";
constexpr std::uint16_t kZip64ExtraField = 0x0001;
constexpr std::uint16_t kUnicodePathExtraField = 0x7075;
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;

// Builds the number from the last byte down, so the bytes 34 12 (hex) give 0x1234. The cast to
// unsigned char keeps a byte above 0x7F from being sign-extended into the higher bits; size may be
// at most 8.
std::uint64_t little_endian(const char* bytes, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

// Measures the file once, when it is opened, and holds every read to that size.
class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string& path) : path_(path), in_(path, std::ios::binary) {
    if (!in_) throw OfficeError("Could not read " + path);
    in_.seekg(0, std::ios::end);
    size_ = static_cast<std::uint64_t>(in_.tellg());
  }

  std::uint64_t size() const { return size_; }

  // `count` bytes at `offset`; throws when the file is shorter.
  std::string read(std::uint64_t offset, std::uint64_t count) {
    // Offsets and counts come from the archive, so their sum could wrap round 64 bits. Testing the
    // offset first keeps the subtraction from going below zero, and the check also bounds the
    // allocation by the file's size.
    if (offset > size_ || count > size_ - offset) corrupt("a record lies past the end of the file");
    std::string bytes(static_cast<std::size_t>(count), '\0');
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(bytes.data(), static_cast<std::streamsize>(count));
    if (static_cast<std::uint64_t>(in_.gcount()) != count) corrupt("the file could not be read");
    return bytes;
  }

  [[noreturn]] void corrupt(const std::string& why) const {
    throw OfficeError("The file is not a valid Office Open XML package (" + why + "): " + path_);
  }

 private:
  std::string path_;
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

struct DirectoryLocation {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint64_t entries = 0;
};

// The end-of-central-directory record is the last thing in the file but for
// a comment of up to 64 KB; the last signature that leaves room for it wins.
DirectoryLocation locate_directory(ArchiveFile& file) {
  const std::uint64_t tail_size = std::min<std::uint64_t>(file.size(), kEndRecordSize + kMaxCommentSize);
  if (tail_size < kEndRecordSize) file.corrupt("the file is too short to be an archive");
  const std::uint64_t tail_offset = file.size() - tail_size;
  const std::string tail = file.read(tail_offset, tail_size);
  // Begins one past the last place where a whole end record fits, because the loop steps down
  // before it looks. A tail of exactly 22 bytes gives 1, so offset 0 is the one place tried.
  std::size_t at = tail.size() - kEndRecordSize + 1;
  do {
    --at;
    if (tail.compare(at, 4, kEndSignature) == 0) break;
  } while (at > 0);
  // The loop also ends at 0 without a match, so the signature is compared once more.
  if (tail.compare(at, 4, kEndSignature) != 0) file.corrupt("no end of central directory");
  const char* end = tail.data() + at;
  DirectoryLocation where{little_endian(end + 16, 4), little_endian(end + 12, 4), little_endian(end + 10, 2)};
  const bool zip64 = where.entries == 0xFFFF || where.size == kZip64Marker || where.offset == kZip64Marker;
  if (!zip64) return where;

  const std::uint64_t end_offset = tail_offset + at;
  // The locator stands directly before the end record; without this test the subtraction below
  // could wrap.
  if (end_offset < kZip64LocatorSize) file.corrupt("no Zip64 directory locator");
  const std::string locator = file.read(end_offset - kZip64LocatorSize, kZip64LocatorSize);
  if (locator.compare(0, 4, kZip64LocatorSignature) != 0) file.corrupt("no Zip64 directory locator");
  const std::string record = file.read(little_endian(locator.data() + 8, 8), kZip64EndRecordSize);
  if (record.compare(0, 4, kZip64EndSignature) != 0) file.corrupt("no Zip64 end of central directory");
  return {little_endian(record.data() + 48, 8), little_endian(record.data() + 40, 8),
          little_endian(record.data() + 32, 8)};
}

// Applies the extra fields of a central header: Zip64 offsets and the name
// of a Unicode-path field.
void read_extra_fields(std::string_view extra, bool offset_in_zip64, const std::string& raw_name,
                       ZipEntry& entry, std::uint64_t usize_marker, std::uint64_t csize_marker) {
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const auto id = static_cast<std::uint16_t>(little_endian(extra.data() + at, 2));
    const std::size_t size = static_cast<std::size_t>(little_endian(extra.data() + at + 2, 2));
    // A field that claims more bytes than are left ends the walk without an error; what earlier
    // fields gave stays.
    if (at + 4 + size > extra.size()) break;
    std::string_view data = extra.substr(at + 4, size);
    if (id == kZip64ExtraField && offset_in_zip64) {
      // The Zip64 field holds, in this order, only the values whose header
      // field is the marker: the sizes, then the offset.
      std::size_t skip = (usize_marker == kZip64Marker ? 8 : 0) + (csize_marker == kZip64Marker ? 8 : 0);
      // With both sizes marked, skip is 16 and the offset is bytes 16 to 23, so the field needs 24
      // bytes. With a shorter field the entry keeps the marker as its offset.
      if (skip + 8 <= data.size()) entry.local_header_offset = little_endian(data.data() + skip, 8);
    } else if (id == kUnicodePathExtraField && data.size() > 5) {
      // Version 1, the CRC-32 of the stored name, then the name in UTF-8.
      std::string name(data.substr(5));
      if (name != raw_name) entry.unicode_name = std::move(name);
    }
    at += 4 + size;
  }
}

std::vector<ZipEntry> parse_directory(ArchiveFile& file, const DirectoryLocation& where) {
  // The count is the archive's own claim, so it is limited before the directory is read and memory
  // is reserved for it.
  if (where.entries > kMaxZipEntries) {
    file.corrupt("it claims " + std::to_string(where.entries) + " entries, more than a package may hold");
  }
  const std::string directory = file.read(where.offset, where.size);
  std::vector<ZipEntry> entries;
  entries.reserve(static_cast<std::size_t>(where.entries));
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < where.entries; ++i) {
    // Each header must begin exactly where the one before ended. The length is tested first, so
    // that the comparison and the field reads below stay inside the string.
    if (at + kCentralHeaderSize > directory.size() || directory.compare(at, 4, kCentralSignature) != 0) {
      file.corrupt("the central directory is damaged");
    }
    const char* header = directory.data() + at;
    const std::size_t name_size = static_cast<std::size_t>(little_endian(header + 28, 2));
    const std::size_t extra_size = static_cast<std::size_t>(little_endian(header + 30, 2));
    const std::size_t comment_size = static_cast<std::size_t>(little_endian(header + 32, 2));
    const std::size_t record_size = kCentralHeaderSize + name_size + extra_size + comment_size;
    if (at + record_size > directory.size()) file.corrupt("the central directory is damaged");
    ZipEntry entry;
    entry.name = directory.substr(at + kCentralHeaderSize, name_size);
    entry.method = static_cast<std::uint16_t>(little_endian(header + 10, 2));
    entry.local_header_offset = little_endian(header + 42, 4);
    // The marker test uses the 32-bit offset just stored, which this call may replace with the
    // Zip64 one.
    read_extra_fields(std::string_view(directory).substr(at + kCentralHeaderSize + name_size, extra_size),
                      entry.local_header_offset == kZip64Marker, entry.name, entry,
                      little_endian(header + 24, 4), little_endian(header + 20, 4));
    entries.push_back(std::move(entry));
    at += record_size;
  }
  return entries;
}

// Part names compare without regard to case, and Windows readers take a
// backslash for a folder separator.
std::string name_key(const std::string& name) {
  // Folds ASCII letters only, whatever the locale: Word\Document.XML becomes word/document.xml,
  // and the bytes of other UTF-8 characters stay as they are.
  std::string key = name;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '\\') c = '/';
  }
  return key;
}

bool is_unsafe_name(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return true;
  if (name.size() >= 2 && name[1] == ':') return true;  // a drive letter
  std::size_t begin = 0;
  // Looks for .. as a whole segment: a/../b is refused, a..b is not. After a trailing separator
  // begin equals the size, which gives one empty segment and then ends the loop.
  while (begin <= name.size()) {
    std::size_t end = name.find_first_of("/\\", begin);
    if (end == std::string::npos) end = name.size();
    if (name.compare(begin, end - begin, "..") == 0) return true;
    begin = end + 1;
  }
  return false;
}

void check_names(const std::string& path, const std::vector<ZipEntry>& entries) {
  std::map<std::string, std::size_t> owner;  // name key -> entry
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::vector<std::string> names = {entries[i].name};
    if (entries[i].unicode_name) names.push_back(*entries[i].unicode_name);
    for (const std::string& name : names) {
      if (is_unsafe_name(name)) {
        throw OfficeError("The package names a part outside itself (" + name + "): " + path);
      }
      auto [it, added] = owner.emplace(name_key(name), i);
      // An entry whose stored and Unicode names fold to one key meets itself here, which is no
      // clash; the same key from another entry is.
      if (!added && it->second != i) {
        throw OfficeError("The package is ambiguous: two parts named " + name + " (" + path + ")");
      }
    }
  }
}

void check_local_headers(const std::string& path, const std::vector<ZipEntry>& entries) {
  ArchiveFile file(path);
  for (const ZipEntry& entry : entries) {
    const std::string header = file.read(entry.local_header_offset, kLocalHeaderSize);
    const std::size_t name_size = static_cast<std::size_t>(little_endian(header.data() + 26, 2));
    // The name is read last, and only when its length agrees, since && stops at the first
    // difference.
    const bool same = header.compare(0, 4, kLocalSignature) == 0 &&
                      little_endian(header.data() + 8, 2) == entry.method && name_size == entry.name.size() &&
                      file.read(entry.local_header_offset + kLocalHeaderSize, name_size) == entry.name;
    if (!same) {
      throw OfficeError("The package is inconsistent: the local header of " + entry.name +
                        " disagrees with the central directory (" + path + ")");
    }
  }
}

}  // namespace

std::vector<ZipEntry> read_zip_directory(const std::string& path) {
  ArchiveFile file(path);
  return parse_directory(file, locate_directory(file));
}

// The names are checked on the entries alone; the header check opens path again, so it must still
// be the file the entries were read from.
void check_zip_directory(const std::string& path, const std::vector<ZipEntry>& entries) {
  check_names(path, entries);
  check_local_headers(path, entries);
}

}  // namespace parvello::office
