#include "office/convert/warm_converter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "core/trace.h"
#include "office/convert/converter_protocol.h"
#include "office/convert/kept_process.h"
#include "office/convert/soffice_output.h"
#include "office/files/new_file.h"
#include "office/files/private_folder.h"
#include "office/files/system_env.h"

namespace fs = std::filesystem;
namespace protocol = parvello::office::converter_protocol;

namespace parvello::office {

namespace {

constexpr char kHelperName[] = "parvello-convert";
constexpr std::size_t kReadChunk = 4096;
// How long a helper whose output has closed may take to end before it is
// taken for hung.
constexpr std::chrono::seconds kHelperEndWait{5};

using Clock = std::chrono::steady_clock;

// parvello-convert beside the running program, else where an installed
// program has it (the same path from the program's folder wherever the
// package was installed or unpacked), else where the build put it; "" when
// there is none.
std::string find_helper() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path beside = self.parent_path() / kHelperName;
    if (::access(beside.c_str(), X_OK) == 0) return beside.string();
#ifdef PARVELLO_CONVERT_HELPER_INSTALLED
    const fs::path installed = (self.parent_path() / PARVELLO_CONVERT_HELPER_INSTALLED).lexically_normal();
    if (::access(installed.c_str(), X_OK) == 0) return installed.string();
#endif
  }
#ifdef PARVELLO_CONVERT_HELPER
  if (::access(PARVELLO_CONVERT_HELPER, X_OK) == 0) return PARVELLO_CONVERT_HELPER;
#endif
  return "";
}

// How one request ended.
struct Outcome {
  enum class Kind { done, failed, unavailable, stopped, timed_out };
  Kind kind;
  std::string reason;  // failed, unavailable, stopped: why; done: the export filter
  std::string said;    // failed: LibreOffice's own words
};

// One start of the helper and its LibreOffice.
class Converter {
 public:
  static Result<std::unique_ptr<Converter>> start(const std::string& helper, const std::string& soffice);
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter();  // kills the whole group

  const std::string& soffice() const { return soffice_; }
  const PrivateFolder& folder() const { return *folder_; }
  std::string log() const { return folder_->file("converter.log"); }

  // Asks for `job` to be written as `output` and waits for the answer
  // until `deadline`.
  Outcome convert(const ConversionJob& job, const fs::path& output, Clock::time_point deadline);

  // For a child forked from the process that started the converter: closes
  // this process's ends of the helper's pipes, and nothing else; the
  // converter stays the parent's.
  void close_pipes();

 private:
  Converter(std::unique_ptr<PrivateFolder> folder, std::unique_ptr<KeptProcess> process, int to_helper,
            int from_helper, std::string soffice)
      : folder_(std::move(folder)),
        process_(std::move(process)),
        to_helper_(to_helper),
        from_helper_(from_helper),
        soffice_(std::move(soffice)) {}
  Outcome next_outcome(Clock::time_point deadline);
  std::optional<protocol::Message> next_message(Clock::time_point deadline, bool& timed_out);
  std::string helper_ending();

  std::unique_ptr<PrivateFolder> folder_;
  std::unique_ptr<KeptProcess> process_;
  int to_helper_ = -1;
  int from_helper_ = -1;
  std::string soffice_;
  std::string buffer_;  // bytes from the helper not yet taken as a message
  bool ready_ = false;
};

Result<std::unique_ptr<Converter>> Converter::start(const std::string& helper, const std::string& soffice) {
  Result<PrivateFolder> created = system_env().make_private_folder("converter");
  if (!created.ok()) return created.status();
  auto folder = std::make_unique<PrivateFolder>(std::move(*created));
  Result<NewFile> log = NewFile::create(folder->file("converter.log"), 0600);
  if (!log.ok()) return log.status();
  // Requests go through a socket, which we can write to without SIGPIPE
  // (MSG_NOSIGNAL) when the helper has gone.
  int to_helper[2] = {-1, -1};
  int from_helper[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, to_helper) != 0 || ::pipe2(from_helper, O_CLOEXEC) != 0) {
    const std::string error = std::strerror(errno);
    for (int fd : {to_helper[0], to_helper[1], from_helper[0], from_helper[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return Status::failed("could not prepare the child process: " + error);
  }
  Result<KeptProcess> process =
      KeptProcess::start({helper, soffice, folder->file("profile")}, {to_helper[0], from_helper[1], log->fd()});
  ::close(to_helper[0]);
  ::close(from_helper[1]);
  if (!process.ok()) {
    ::close(to_helper[1]);
    ::close(from_helper[0]);
    return process.status();
  }
  set_private_folder_group(folder->path(), process->group());
  return std::unique_ptr<Converter>(new Converter(std::move(folder),
                                                  std::make_unique<KeptProcess>(std::move(*process)),
                                                  to_helper[1], from_helper[0], soffice));
}

Converter::~Converter() {
  if (to_helper_ >= 0) ::close(to_helper_);
  if (from_helper_ >= 0) ::close(from_helper_);
  // The group goes before the folder it works in.
  process_.reset();
  folder_.reset();
}

void Converter::close_pipes() {
  ::close(to_helper_);
  ::close(from_helper_);
  to_helper_ = from_helper_ = -1;
}

Outcome Converter::convert(const ConversionJob& job, const fs::path& output, Clock::time_point deadline) {
  const std::string request =
      protocol::encode_message({protocol::kConvert, job.input.string(), output.string(), job.target});
  std::size_t written = 0;
  while (written < request.size()) {
    const ssize_t n = ::send(to_helper_, request.data() + written, request.size() - written, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the helper is gone; its last words, if any, follow
    written += static_cast<std::size_t>(n);
  }
  return next_outcome(deadline);
}

Outcome Converter::next_outcome(Clock::time_point deadline) {
  for (;;) {
    bool timed_out = false;
    const std::optional<protocol::Message> message = next_message(deadline, timed_out);
    if (timed_out) return {Outcome::Kind::timed_out, "", ""};
    if (!message) {
      const Outcome::Kind kind = ready_ ? Outcome::Kind::stopped : Outcome::Kind::unavailable;
      return {kind, "parvello-convert " + helper_ending(), ""};
    }
    const protocol::Message& m = *message;
    if (m[0] == protocol::kReady) {
      trace("  The warm converter has started LibreOffice for this session");
      ready_ = true;
      continue;
    }
    const std::string first = m.size() > 1 ? m[1] : "";
    if (m[0] == protocol::kDone) return {Outcome::Kind::done, first, ""};
    if (m[0] == protocol::kFailed) return {Outcome::Kind::failed, first, m.size() > 2 ? m[2] : ""};
    if (m[0] == protocol::kUnavailable) return {Outcome::Kind::unavailable, first, ""};
    return {Outcome::Kind::stopped, first, ""};
  }
}

// The helper's next message; nothing when it has ended (or said something
// that is no message), or, with `timed_out` set, when the deadline came.
std::optional<protocol::Message> Converter::next_message(Clock::time_point deadline, bool& timed_out) {
  for (;;) {
    Result<std::optional<protocol::Message>> taken = protocol::take_message(buffer_);
    if (!taken.ok()) return std::nullopt;
    if (*taken) return **taken;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    struct pollfd reply {from_helper_, POLLIN, 0};
    const int ready = ::poll(&reply, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timed_out = true;
      return std::nullopt;
    }
    char chunk[kReadChunk];
    const ssize_t n = ::read(from_helper_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

// "exited with status 127", once the helper has ended.
std::string Converter::helper_ending() {
  const std::optional<int> status = process_->wait_until(Clock::now() + kHelperEndWait);
  if (!status) return "stopped answering";
  if (WIFSIGNALED(*status)) return "was ended by signal " + std::to_string(WTERMSIG(*status));
  return "exited with status " + std::to_string(WEXITSTATUS(*status));
}

// The converter of this process, and the lock that gives conversions turns.
class WarmConverter {
 public:
  ~WarmConverter() { let_go_if_forked(); }
  void warm_up(const std::string& soffice);
  bool convert(const ConversionJob& job);

 private:
  // A converter inherited through fork belongs to the parent.
  void let_go_if_forked();
  // Starts a converter for `soffice` unless one runs; false when none can.
  bool ensure_started(const std::string& soffice);
  void discard() { converter_.reset(); }
  Outcome run(const ConversionJob& job, Clock::time_point deadline, std::string& output);

  std::mutex mutex_;
  pid_t owner_ = ::getpid();
  std::optional<std::string> helper_;
  std::unique_ptr<Converter> converter_;
  int conversions_ = 0;  // names each result's folder
};

void WarmConverter::let_go_if_forked() {
  if (owner_ == ::getpid()) return;
  if (converter_) {
    // Its destructor would end the parent's LibreOffice and remove its
    // folder: this copy is left as it is until this process ends.
    converter_->close_pipes();
    (void)converter_.release();
  }
  owner_ = ::getpid();
}

bool WarmConverter::ensure_started(const std::string& soffice) {
  let_go_if_forked();
  // Another soffice on the PATH is another LibreOffice.
  if (converter_ && converter_->soffice() == soffice) return true;
  discard();
  if (!helper_) helper_ = find_helper();
  if (helper_->empty()) {
    trace("  The warm converter is unavailable: " + std::string(kHelperName) + " was not found");
    return false;
  }
  trace("  Starting the warm converter: " + *helper_);
  Result<std::unique_ptr<Converter>> started = Converter::start(*helper_, soffice);
  if (!started.ok()) {
    trace("  The warm converter is unavailable: " + started.status().message());
    return false;
  }
  converter_ = std::move(*started);
  return true;
}

void WarmConverter::warm_up(const std::string& soffice) {
  std::unique_lock<std::mutex> turn(mutex_, std::try_to_lock);
  if (!turn.owns_lock()) return;  // a conversion is at work: it is warm, or warming
  (void)ensure_started(soffice);
}

// A folder for one result, removed with whatever is left in it.
struct ResultFolder {
  fs::path path;
  explicit ResultFolder(fs::path folder) : path(std::move(folder)) { fs::create_directory(path); }
  ResultFolder(const ResultFolder&) = delete;
  ResultFolder& operator=(const ResultFolder&) = delete;
  ~ResultFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// One try: the outcome, with what LibreOffice printed meanwhile in `output`.
Outcome WarmConverter::run(const ConversionJob& job, Clock::time_point deadline, std::string& output) {
  const ResultFolder out(fs::path(converter_->folder().path()) / ("out-" + std::to_string(++conversions_)));
  std::error_code ec;
  const std::uintmax_t log_size = fs::file_size(converter_->log(), ec);
  Outcome outcome = converter_->convert(job, out.path / job.result_name(), deadline);
  output = quoted_output(converter_->log(), ec ? 0 : log_size);
  if (outcome.kind == Outcome::Kind::done) {
    trace("  Converted by the warm converter (" + outcome.reason + ")");
    deliver(job, out.path / job.result_name(), output);
  }
  return outcome;
}

bool WarmConverter::convert(const ConversionJob& job) {
  std::lock_guard<std::mutex> turn(mutex_);
  const Clock::time_point deadline = Clock::now() + job.time_limit;
  for (int attempt = 1;; ++attempt) {
    const bool restart = attempt > 1;
    if (!ensure_started(job.soffice)) {
      if (!restart) return false;
      throw ConversionFailure("LibreOffice stopped during the conversion and could not be started again");
    }
    std::string output;
    const Outcome outcome = run(job, deadline, output);
    switch (outcome.kind) {
      case Outcome::Kind::done:
        return true;
      case Outcome::Kind::failed:
        throw ConversionFailure(with_output(outcome.reason, outcome.said.empty() ? output : outcome.said));
      case Outcome::Kind::timed_out:
        discard();
        throw ConversionFailure(
            with_output("soffice did not finish within " + std::to_string(job.time_limit.count()) + " seconds",
                        output),
            true);
      case Outcome::Kind::unavailable:
        discard();
        if (!restart) {
          trace("  The warm converter is unavailable: " + with_output(outcome.reason, output));
          return false;
        }
        throw ConversionFailure(
            with_output("LibreOffice stopped during the conversion and could not be started again (" +
                            outcome.reason + ")",
                        output));
      case Outcome::Kind::stopped:
        discard();
        if (restart) {
          throw ConversionFailure(with_output(
              "LibreOffice stopped during the conversion, and again after a restart (" + outcome.reason + ")",
              output));
        }
        trace("  LibreOffice stopped (" + outcome.reason + "); starting it again");
        break;
    }
  }
}

WarmConverter& the_converter() {
  static WarmConverter converter;
  return converter;
}

}  // namespace

void warm_up(const std::string& soffice) { the_converter().warm_up(soffice); }

bool convert_warm(const ConversionJob& job) { return the_converter().convert(job); }

}  // namespace parvello::office
