// Password-protected Office files for tests, as their formats mark them: a
// Word 97-2003 document (the fEncrypted flag of its file information block),
// an Excel 97-2003 workbook (a FILEPASS record) and an encrypted .docx (a
// compound file with EncryptionInfo and EncryptedPackage), and the same .doc
// and .xls without the marks. Each is a compound file written byte by byte,
// with streams both in sectors and in the mini stream; the files are made
// once per test program.
#pragma once

#include <string>

namespace parvello::testing {

struct ProtectedFiles {
  std::string folder;
  std::string locked_doc;   // "Locked.doc"
  std::string locked_xls;   // "Locked.xls"
  std::string locked_docx;  // "Locked.docx"
  std::string plain_doc;    // "Plain.doc"
  std::string plain_xls;    // "Plain.xls"
};

// The files, made on the first call.
const ProtectedFiles& protected_files();

}  // namespace parvello::testing
