// parvello-convert: the helper process of the warm converter
// (office/convert/warm_converter.h), which starts it under its keeper.
//
//   parvello-convert <soffice> <profile folder>
//
// It starts LibreOffice listening with the given private profile, says
// "ready" (or "unavailable" and why) on its standard output, then converts
// one document per request read from its standard input (see
// converter_protocol.h) until its input closes or LibreOffice stops. What
// LibreOffice prints goes to its standard error, which the converter keeps
// in a log beside the profile.
//
// It ends with _exit: the keeper then kills LibreOffice with the whole
// process group, and nothing of the UNO connection needs taking down.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "office/convert/converter_protocol.h"
#include "office/convert/helper/uno_office.h"

namespace protocol = parvello::office::converter_protocol;
using parvello::office::UnoOffice;

namespace {

// Exit codes, for whoever reads the keeper's report.
constexpr int kUsageError = 2;
constexpr int kNotStarted = 3;
constexpr int kLibreOfficeStopped = 4;
constexpr std::size_t kReadChunk = 4096;

// Writes a message to our standard output; our process is gone when it cannot.
void send(const protocol::Message& message) {
  const std::string bytes = protocol::encode_message(message);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(0);
    written += static_cast<std::size_t>(n);
  }
}

// The next message on our standard input; we end when it closes or holds
// anything else.
protocol::Message receive(std::string& buffer) {
  for (;;) {
    parvello::Result<std::optional<protocol::Message>> message = protocol::take_message(buffer);
    if (!message.ok()) ::_exit(kUsageError);
    if (*message) return std::move(**message);
    char chunk[kReadChunk];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(0);
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: parvello-convert <soffice> <profile folder>\n");
    return kUsageError;
  }
  // A write to a closed pipe fails instead of killing us.
  ::signal(SIGPIPE, SIG_IGN);

  parvello::Result<std::unique_ptr<UnoOffice>> office = UnoOffice::start(argv[1], argv[2]);
  if (!office.ok()) {
    send({protocol::kUnavailable, office.status().message()});
    ::_exit(kNotStarted);
  }
  send({protocol::kReady});
  std::string buffer;
  for (;;) {
    const protocol::Message request = receive(buffer);
    if (request.size() != 4 || request[0] != protocol::kConvert) ::_exit(kUsageError);
    const protocol::Message reply = (*office)->convert(request[1], request[2], request[3]);
    send(reply);
    if (reply[0] == protocol::kStopped) ::_exit(kLibreOfficeStopped);
  }
}
