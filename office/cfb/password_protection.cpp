#include "office/cfb/password_protection.h"

#include "office/cfb/compound_file.h"
#include "office/files/office_error.h"

namespace parvello::office {

namespace {

// Word's file information block: its magic number, then the flags word
// whose bit fEncrypted marks an encrypted document.
constexpr std::size_t kFibFlagsEnd = 12;
constexpr std::size_t kFibFlags = 0x0A;
constexpr unsigned kFibEncrypted = 0x0100;

// Excel's records: a 16-bit type, a 16-bit length, then the data. FILEPASS
// stands right after the first BOF and before anything else of substance;
// the globals end with EOF.
constexpr unsigned kRecordFilePass = 0x002F;
constexpr unsigned kRecordEof = 0x000A;
constexpr std::size_t kRecordHeader = 4;
// Far more than the globals' first records ever take before FILEPASS.
constexpr std::size_t kWorkbookBytesRead = 64 * 1024;

unsigned u16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

Result<bool> word_encrypted(const CompoundFile& file) {
  Result<std::string> fib = file.read_stream("WordDocument", kFibFlagsEnd);
  if (!fib.ok()) return fib.status();
  if (fib->size() < kFibFlagsEnd) return false;
  return (u16(*fib, kFibFlags) & kFibEncrypted) != 0;
}

Result<bool> workbook_encrypted(const CompoundFile& file, const char* stream) {
  Result<std::string> records = file.read_stream(stream, kWorkbookBytesRead);
  if (!records.ok()) return records.status();
  for (std::size_t at = 0; at + kRecordHeader <= records->size();) {
    const unsigned type = u16(*records, at);
    if (type == kRecordFilePass) return true;
    if (type == kRecordEof) return false;
    at += kRecordHeader + u16(*records, at + 2);
  }
  return false;
}

}  // namespace

Result<bool> is_password_protected(const std::string& path) {
  if (!is_compound_file(path)) return false;
  Result<CompoundFile> file = CompoundFile::open(path);
  if (!file.ok()) return file.status();
  if (file->has_stream("EncryptionInfo") || file->has_stream("EncryptedPackage")) return true;
  if (file->has_stream("WordDocument")) return word_encrypted(*file);
  for (const char* stream : {"Workbook", "Book"}) {
    if (file->has_stream(stream)) return workbook_encrypted(*file, stream);
  }
  return false;
}

void refuse_password_protected(const std::string& path, const std::string& program) {
  const Result<bool> locked = is_password_protected(path);
  if (locked.ok() && *locked) {
    throw OfficeError(path + " is password-protected; open it in " + program +
                      ", remove the password and choose it again");
  }
}

}  // namespace parvello::office
