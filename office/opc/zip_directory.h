// The central directory of a ZIP archive, read by us to check an archive
// before libzip reads its parts.
//
// Word, LibreOffice and most ZIP readers take an archive's central directory
// as the truth and read each entry's local header only to find its data, so
// local headers that disagree with the directory about flags, time stamps or
// the sizes a data descriptor repeats do not matter to them. What does matter
// is anything that lets two readers see two different packages:
//   - two entries of one name, exactly, in another letter case (part names
//     are case-insensitive), or through a Unicode-path extra field that names
//     an entry differently for readers that honour it;
//   - a local header that names another entry, or stores its data with
//     another compression method, than the directory says;
//   - a name that climbs out of the package ("..") or is an absolute path.
// read_zip_directory reads the directory and check_zip_directory refuses
// exactly these, so that an archive is read as every reader reads it.
//
// Entry points:
//   read_zip_directory(path)   the entries; throws OfficeError when the file
//                              has no readable central directory
//   check_zip_directory(...)   throws OfficeError naming the first entry
//                              that makes the package ambiguous or unsafe
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parvello::office {

struct ZipEntry {
  std::string name;                          // as stored in the central directory
  std::optional<std::string> unicode_name;   // from a Unicode-path extra field
  std::uint16_t method = 0;                  // compression method
  std::uint64_t local_header_offset = 0;
};

// Throws OfficeError when the archive's directory cannot be read, or holds
// more entries than a package may (kMaxZipEntries).
std::vector<ZipEntry> read_zip_directory(const std::string& path);

// No Office package comes near this many parts; a directory that claims more
// is refused before it costs memory or time.
inline constexpr std::size_t kMaxZipEntries = 100000;

// Throws OfficeError ("two parts named word/document.xml", "The package has a
// part outside the package: ../x.xml", "The local header of word/document.xml
// disagrees with the central directory") for the first problem found.
void check_zip_directory(const std::string& path, const std::vector<ZipEntry>& entries);

}  // namespace parvello::office
