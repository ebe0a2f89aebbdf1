// Reading and writing PDF files with QPDF, as every module of office/pdf does
// it: the one reader of a PDF's file and the one writer of PDFs. Internal to
// the library: its users never see a QPDF type.
//
// A file is opened only when it is a regular file (office/files/readable_file.h):
// a FIFO, socket or device is refused at once, never waited on. Every PDF
// is written by write_pdf, through the run's Env: the file appears whole at
// its path or not at all, and a replaced file keeps its permissions and
// owner.
//
//   open_pdf(path)              the file parsed, or OfficeError ("Could not read
//                               PDF <path>: ...", or "... is encrypted" when a
//                               password is needed to read it)
//   open_pdf_bytes(path, bytes) the same for a file's bytes in memory
//   read_pdf_file(path)         the file's bytes, or OfficeError ("Could not
//                               read PDF <path>: <reason>")
//   write_pdf(env, pdf, path, replace)  the file appears whole at its path
//                               or not at all; OfficeError ("Could not write
//                               PDF <path>: ...")
//   pdf_bytes(pdf)              what write_pdf would write, in memory
//   throw_on_new_warnings(...)  OfficeError when QPDF had to drop or repair an
//                               object since the warnings were last taken
#pragma once

#include <functional>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>

#include "core/env.h"

namespace parvello::office {

// Parses the file at `path`. A small file is read whole and let go; from a
// larger one objects are read when first used, so it stays open for as long
// as the QPDF object lives. Warnings are collected, not printed.
std::unique_ptr<QPDF> open_pdf(const std::string& path);

// Parses `bytes` (copied: the caller may let go of them), which `path`
// names in errors.
std::unique_ptr<QPDF> open_pdf_bytes(const std::string& path, const std::string& bytes);

std::string read_pdf_file(const std::string& path);

// Sets a writer's options before it writes.
using WriterOptions = std::function<void(QPDFWriter&)>;

// Writes `pdf` to a new temporary file beside `path`, flushed to disk and
// renamed to `path` (a symbolic link there is replaced, not followed); with
// Replace::no, refused when a file appeared there.
void write_pdf(Env& env, QPDF& pdf, const std::string& path, Replace replace, const WriterOptions& options = nullptr);

std::string pdf_bytes(QPDF& pdf, const WriterOptions& options = nullptr);

// Takes QPDF's pending warnings. QPDF replaces an object it cannot parse
// (nested past its depth limit, or damaged) by null and only warns, so a
// reader that must not miss objects calls this after reading them: it throws
// OfficeError("<what>: <first warning>") when there was any.
void throw_on_new_warnings(QPDF& pdf, const std::string& what);

}  // namespace parvello::office
