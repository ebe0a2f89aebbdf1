// Reading and writing PDF files with QPDF, as every module of office/pdf does
// it. Internal to the library: its users never see a QPDF type.
//
//   open_pdf(path)              the file parsed, or OfficeError ("Could not read
//                               PDF <path>: ...", or "... is encrypted" when a
//                               password is needed to read it)
//   open_pdf_bytes(path, bytes) the same for a file's bytes in memory
//   read_pdf_file(path)         the file's bytes, or OfficeError ("Could not
//                               read PDF ...")
//   write_pdf_atomically(...)   the file appears whole at its path or not at
//                               all; OfficeError ("Could not write PDF <path>: ...")
//   throw_on_new_warnings(...)  OfficeError when QPDF had to drop or repair an
//                               object since the warnings were last taken
#pragma once

#include <functional>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>

namespace parvello::office {

// Parses the file at `path`. A small file is read whole and let go; from a
// larger one objects are read when first used, so it stays open for as long
// as the QPDF object lives. Warnings are collected, not printed.
std::unique_ptr<QPDF> open_pdf(const std::string& path);

// Parses `bytes` (copied: the caller may let go of them), which `path`
// names in errors.
std::unique_ptr<QPDF> open_pdf_bytes(const std::string& path, const std::string& bytes);

std::string read_pdf_file(const std::string& path);

// Writes `pdf` through a new temporary file in the folder of `path`
// (created exclusively under an unpredictable name), flushed to disk and then
// renamed over `path`. A file that is replaced keeps its permissions; a new
// one gets the usual permissions of a new file. `configure` sets the writer's
// options before it writes.
void write_pdf_atomically(QPDF& pdf, const std::string& path,
                          const std::function<void(QPDFWriter&)>& configure = nullptr);

// Takes QPDF's pending warnings. QPDF replaces an object it cannot parse
// (nested past its depth limit, or damaged) by null and only warns, so a
// reader that must not miss objects calls this after reading them: it throws
// OfficeError("<what>: <first warning>") when there was any.
void throw_on_new_warnings(QPDF& pdf, const std::string& what);

}  // namespace parvello::office
