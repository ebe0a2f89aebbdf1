// The OLE2 compound file: the container of Word 97-2003 documents (.doc),
// Excel 97-2003 workbooks (.xls) and of password-protected Open XML files,
// read far enough to see what its root storage holds.
//
// A compound file is a small file system in sectors: a header, a sector
// allocation table (FAT) that chains sectors into streams, a directory of
// named entries kept as a red-black tree, and a mini stream that holds the
// streams shorter than the cutoff (4096 bytes) in 64-byte mini sectors. This
// reader follows the header, the FAT, the directory and the mini FAT, with
// every sector number and chain checked against the file (a loop or a sector
// past the end is corruption, never a hang or a read out of bounds). It
// reads; it never writes.
//
//   is_compound_file(path)
//     whether the file begins with the compound file signature; false for a
//     file that cannot be read.
//   CompoundFile::open(path)
//     the file's directory; io_error when it cannot be read, corrupt when
//     it is no compound file or its header, FAT or directory is damaged.
//   has_stream(name)
//     whether the root storage holds a stream of that name (letter case
//     ignored, as the format compares names).
//   read_stream(name, max_bytes)
//     the first max_bytes of that stream (all of it when shorter);
//     not_found when there is none, corrupt when its chain is damaged.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace parvello::office {

bool is_compound_file(const std::string& path);

class CompoundFile {
 public:
  [[nodiscard]] static Result<CompoundFile> open(const std::string& path);

  bool has_stream(std::string_view name) const;
  [[nodiscard]] Result<std::string> read_stream(std::string_view name, std::size_t max_bytes) const;

  // A directory entry, as far as reading needs it.
  struct Entry {
    std::string name;  // ASCII letters as written; other characters as '?'
    std::uint8_t type = 0;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t child = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };

 private:
  CompoundFile() = default;
  Status read_header();
  Status read_fat();
  Status read_directory();
  Status read_mini_fat();
  Result<std::string> read_sector(std::uint32_t sector) const;
  Result<std::string> read_chain(std::uint32_t start, std::size_t max_bytes) const;
  Result<std::string> read_mini_chain(std::uint32_t start, std::size_t max_bytes) const;
  const Entry* find_in_root(std::string_view name) const;
  Status corrupt(const std::string& what) const;

  std::string path_;
  std::shared_ptr<std::ifstream> file_;
  std::uint64_t file_size_ = 0;
  std::string header_;
  std::uint32_t sector_size_ = 512;
  std::uint32_t mini_sector_size_ = 64;
  std::uint32_t mini_cutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::vector<Entry> entries_;
  std::string mini_stream_;
};

}  // namespace parvello::office
