#include "office/pdf/qpdf_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <qpdf/QPDFExc.hh>
#include <random>

#include "office/files/office_error.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

// Attempts at finding an unused temporary name; a clash is already unlikely.
constexpr int kTemporaryNameAttempts = 16;

// Opens a new file beside `target` that nobody else can have opened: created
// exclusively (a name already taken, even by a symbolic link, is refused).
// Returns the descriptor and sets `temporary` to its path.
int create_temporary_beside(const fs::path& target, fs::path& temporary) {
  std::random_device random;
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const fs::path candidate =
        target.parent_path() /
        ("." + target.filename().string() + "." + std::to_string(random()) + ".partial");
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      temporary = candidate;
      return fd;
    }
    if (errno != EEXIST) break;
  }
  throw OfficeError("could not create a temporary file beside it: " + std::string(std::strerror(errno)));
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

std::unique_ptr<QPDF> open_pdf(const std::string& path) {
  auto pdf = std::make_unique<QPDF>();
  pdf->setSuppressWarnings(true);
  try {
    pdf->processFile(path.c_str());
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

void write_pdf_atomically(QPDF& pdf, const std::string& path,
                          const std::function<void(QPDFWriter&)>& configure) {
  const fs::path target = fs::absolute(path);
  fs::path temporary;
  try {
    struct stat replaced {};
    const bool replacing = ::stat(target.c_str(), &replaced) == 0;
    const int fd = create_temporary_beside(target, temporary);
    if (replacing) ::fchmod(fd, replaced.st_mode & 07777);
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
