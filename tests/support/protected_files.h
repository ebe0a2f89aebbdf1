// Password-protected Office files for tests, written by LibreOffice itself:
// a Word 97-2003 document, an Excel 97-2003 workbook and an encrypted
// .docx, each with the password "secret", and the same .doc and .xls
// without one. LibreOffice's --convert-to cannot set a password, so a small
// Basic macro in a private profile makes them (one soffice run, some
// seconds); the files are made once per test program.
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
  std::string error;        // why they could not all be made; empty when they were
};

// The files, made on the first call.
const ProtectedFiles& protected_files();

}  // namespace parvello::testing
