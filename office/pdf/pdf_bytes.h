// A PDF file read whole into memory, with the identity of the file that was
// read, for readers that look at every page (page labels, text layers).
//
// Only a regular file is read: a FIFO or a device at the path is refused
// before a byte is read (opening a FIFO for reading would wait for a writer).
// The identity (device, inode, size, modification time) comes from the very
// descriptor that is read, so a cache keyed by it describes these bytes. The
// bytes are read, not mapped: a file cut short by someone else while it is
// read gives a short read, never a fault.
//
// Entry points:
//   file_identity(path)   the identity of the regular file at `path`;
//                         corrupt "not a regular file", not_found, io_error
//   read_pdf_bytes(path)  the file's bytes and identity; corrupt when it is
//                         not a regular file or is empty, not_found, io_error
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"

namespace parvello::office {

// What tells one version of a file from another.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  // modification time, in nanoseconds since the epoch

  bool operator==(const FileIdentity& other) const = default;
};

struct PdfBytes {
  std::string path;
  FileIdentity identity;
  std::string bytes;
};

Result<FileIdentity> file_identity(const std::string& path);
Result<PdfBytes> read_pdf_bytes(const std::string& path);

}  // namespace parvello::office
