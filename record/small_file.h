// Reading a small file the user names (a styles file) or that we wrote (an
// index cache) whole, refusing anything but a regular file before opening it
// for reading: a FIFO or a device would make the read wait or never end.
//
// Entry point:
//   read_small_file(path, limit)  the bytes; not_found ("File does not
//                                 exist: …"), invalid_argument ("… is not a
//                                 regular file", "… is larger than … bytes"),
//                                 io_error with the system's reason
#pragma once

#include <cstddef>
#include <string>

#include "core/status.h"

namespace parvello::record {

Result<std::string> read_small_file(const std::string& path, std::size_t limit);

}  // namespace parvello::record
