#include "office/pdf/qpdf_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFExc.hh>

#include "office/files/office_error.h"
#include "office/files/readable_file.h"

namespace parvello::office {

namespace {

// QPDF reads a file through a seek and a small read for every object, each a
// system call; a file up to this size is read whole in one go instead, which
// makes a page count of a small exhibit several times faster. Larger files
// (long scans) are read where QPDF needs them, not whole.
constexpr long long kReadWholeUpTo = 16 * 1024 * 1024;

// QPDFWriter hands its output over in small pieces; they reach the file in
// pieces of this size.
constexpr std::size_t kWriteBuffer = 1 << 16;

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

ReadableFile opened(const std::string& path) {
  Result<ReadableFile> file = ReadableFile::open(path);
  if (!file.ok()) throw OfficeError("Could not read PDF " + path + ": " + file.status().message());
  return std::move(file).value();
}

// The writer's output, appended to an atomic file.
class OutputPipeline : public Pipeline {
 public:
  explicit OutputPipeline(OutputFile& file) : Pipeline("PDF file", nullptr), file_(file) {}

  void write(unsigned char const* data, size_t length) override {
    buffer_.append(reinterpret_cast<const char*>(data), length);
    if (buffer_.size() >= kWriteBuffer) flush();
  }
  void finish() override { flush(); }

 private:
  void flush() {
    throw_if_failed(file_.append(buffer_));
    buffer_.clear();
  }

  OutputFile& file_;
  std::string buffer_;
};

}  // namespace

std::string read_pdf_file(const std::string& path) {
  Result<std::string> bytes = read_regular_file(path);
  if (!bytes.ok()) throw OfficeError("Could not read PDF " + path + ": " + bytes.status().message());
  return std::move(bytes).value();
}

std::unique_ptr<QPDF> open_pdf(const std::string& path) {
  ReadableFile file = opened(path);
  if (file.size() <= kReadWholeUpTo) {
    Result<std::string> bytes = file.read_all();
    if (!bytes.ok()) throw OfficeError("Could not read PDF " + path + ": " + bytes.status().message());
    return open_pdf_bytes(path, *bytes);
  }
  FILE* stream = ::fdopen(file.fd(), "rb");
  if (stream == nullptr) throw OfficeError("Could not read PDF " + path + ": " + std::strerror(errno));
  file.release();  // the stream has it now, and QPDF closes the stream
  return parsed(path, [&](QPDF& pdf) { pdf.processFile(path.c_str(), stream, true); });
}

std::unique_ptr<QPDF> open_pdf_bytes(const std::string& path, const std::string& bytes) {
  return parsed(path, [&](QPDF& pdf) { pdf.processInputSource(std::make_shared<BufferInputSource>(path, bytes)); });
}

void write_pdf(Env& env, QPDF& pdf, const std::string& path, Replace replace, const WriterOptions& options) {
  // The file layer's failures name the file already.
  std::unique_ptr<OutputFile> file = value_or_throw(env.begin_output(path));
  try {
    OutputPipeline output(*file);
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&output);
    if (options) options(writer);
    writer.write();
  } catch (const std::exception& error) {
    throw OfficeError("Could not write PDF " + path + ": " + error.what());
  }
  throw_if_failed(file->commit(replace));
}

std::string pdf_bytes(QPDF& pdf, const WriterOptions& options) {
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  if (options) options(writer);
  writer.write();
  std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

void throw_on_new_warnings(QPDF& pdf, const std::string& what) {
  if (!pdf.anyWarnings()) return;
  const std::vector<QPDFExc> warnings = pdf.getWarnings();
  throw OfficeError(what + ": " + warnings.front().getMessageDetail());
}

}  // namespace parvello::office
