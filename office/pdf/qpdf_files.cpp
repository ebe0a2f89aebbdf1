#include "office/pdf/qpdf_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFExc.hh>

#include "office/files/new_file.h"
#include "office/files/office_error.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

// QPDF reads a file through a seek and a small read for every object, each a
// system call; a file up to this size is read whole in one go instead, which
// makes a page count of a small exhibit several times faster. Larger files
// (long scans) are read where QPDF needs them, not whole.
constexpr std::uintmax_t kReadWholeUpTo = 16 * 1024 * 1024;

// A QPDF that has parsed what `parse` gives it, with QPDF's failures as
// OfficeError naming `path`.
std::unique_ptr<QPDF> parsed(const std::string& path, const std::function<void(QPDF&)>& parse) {
  auto pdf = std::make_unique<QPDF>();
  pdf->setSuppressWarnings(true);
  try {
    parse(*pdf);
  } catch (const QPDFExc& error) {
    if (error.getErrorCode() == qpdf_e_password) {
      throw OfficeError("Could not read PDF " + path + ": it is encrypted and needs a password");
    }
    throw OfficeError("Could not read PDF " + path + ": " + error.getMessageDetail());
  } catch (const std::exception& error) {
    throw OfficeError("Could not read PDF " + path + ": " + error.what());
  }
  return pdf;
}

void write_through(QPDF& pdf, int fd, const std::string& path,
                   const std::function<void(QPDFWriter&)>& configure) {
  FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    throw OfficeError(std::strerror(errno));
  }
  try {
    QPDFWriter writer(pdf);
    writer.setOutputFile(path.c_str(), file, false);
    if (configure) configure(writer);
    writer.write();
  } catch (...) {
    std::fclose(file);
    throw;
  }
  const bool flushed = std::fflush(file) == 0 && ::fsync(fd) == 0;
  const int error = errno;
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed) throw OfficeError(std::strerror(flushed ? errno : error));
}

}  // namespace

std::string read_pdf_file(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw OfficeError("Could not read PDF (no such file): " + path);
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in || size < 0) throw OfficeError("Could not read PDF: " + path);
  return bytes;
}

std::unique_ptr<QPDF> open_pdf(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(fs::path(path), ec);
  if (!ec && size <= kReadWholeUpTo) return open_pdf_bytes(path, read_pdf_file(path));
  return parsed(path, [&path](QPDF& pdf) { pdf.processFile(path.c_str()); });
}

std::unique_ptr<QPDF> open_pdf_bytes(const std::string& path, const std::string& bytes) {
  return parsed(path, [&](QPDF& pdf) { pdf.processInputSource(std::make_shared<BufferInputSource>(path, bytes)); });
}

void write_pdf_atomically(QPDF& pdf, const std::string& path,
                          const std::function<void(QPDFWriter&)>& configure) {
  const fs::path target = fs::absolute(path);
  fs::path temporary;
  try {
    struct stat replaced {};
    const bool replacing = ::stat(target.c_str(), &replaced) == 0;
    NewFile file = value_or_throw(
        NewFile::create_temporary(target.parent_path().string(), target.filename().string(), 0666));
    temporary = file.path();
    if (replacing) ::fchmod(file.fd(), replaced.st_mode & 07777);
    const int fd = ::dup(file.fd());
    if (fd < 0) throw OfficeError(std::strerror(errno));
    write_through(pdf, fd, path, configure);
    fs::rename(temporary, target);
  } catch (const std::exception& error) {
    std::error_code ignored;
    if (!temporary.empty()) fs::remove(temporary, ignored);
    throw OfficeError("Could not write PDF " + path + ": " + error.what());
  }
}

void throw_on_new_warnings(QPDF& pdf, const std::string& what) {
  if (!pdf.anyWarnings()) return;
  const std::vector<QPDFExc> warnings = pdf.getWarnings();
  throw OfficeError(what + ": " + warnings.front().getMessageDetail());
}

}  // namespace parvello::office
