// A blank Word document: the smallest package that Word, LibreOffice and
// python-docx open (content types, package relationships, a main part with
// one empty paragraph).
#pragma once

#include <string>

namespace parvello::office {

// Writes it at `path`. Throws OfficeError.
void write_blank_docx(const std::string& path);

}  // namespace parvello::office
