// Whether an Office file is password-protected: encrypted so that nothing
// can be read without its password.
//
// Such a file is a compound file (compound_file.h) whatever its name:
//   - a Word 97-2003 document has the flag fEncrypted set in the file
//     information block at the start of its WordDocument stream;
//   - an Excel 97-2003 workbook has a FILEPASS record among the first
//     records of its Workbook (or, from Excel 5/95, Book) stream;
//   - an encrypted Open XML document (.docx, .xlsx saved with a password)
//     is a compound file holding the streams EncryptionInfo and
//     EncryptedPackage.
// LibreOffice, asked to convert such a file, says only that the source file
// could not be loaded; the files that open documents ask here first, so the
// user is told what is wrong.
//
//   is_password_protected(path)
//     true for an encrypted file of these kinds; false for anything else,
//     a file that is no compound file included; corrupt or io_error when a
//     compound file cannot be read far enough to tell.
//   refuse_password_protected(path, program)
//     throws OfficeError "{path} is password-protected; open it in
//     {program}, remove the password and choose it again" when it is; a
//     file that cannot be told is left to the reader that opens it.
#pragma once

#include <string>

#include "core/status.h"

namespace parvello::office {

[[nodiscard]] Result<bool> is_password_protected(const std::string& path);

void refuse_password_protected(const std::string& path, const std::string& program);

}  // namespace parvello::office
