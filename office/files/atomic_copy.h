// Copying a file so that the destination is never half-written: the bytes go
// to a temporary file beside it, which then replaces it in one rename. The
// copy keeps the source's modification time.
#pragma once

#include <string>

namespace parvello::office {

// Throws OfficeError ("Could not copy <from> to <to>: <reason>").
void copy_file_atomic(const std::string& from, const std::string& to);

}  // namespace parvello::office
