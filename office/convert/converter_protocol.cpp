#include "office/convert/converter_protocol.h"

#include "core/text.h"

namespace parvello::office::converter_protocol {

namespace {

// Bounds that no message of ours comes near; past them the bytes are not ours.
constexpr std::size_t kMaxFields = 8;
constexpr std::size_t kMaxFieldLength = 1 << 20;
constexpr std::size_t kMaxNumberLength = 8;

// Reads "<digits>\n" at `at`: the number, and `at` moved past it; nothing
// when the line is not complete yet; a Status when it is no number.
Result<std::optional<std::size_t>> read_number(const std::string& buffer, std::size_t& at) {
  const std::size_t end = buffer.find('\n', at);
  if (end == std::string::npos) {
    if (buffer.size() - at > kMaxNumberLength) return Status::corrupt("a message field is not a length");
    return std::optional<std::size_t>();
  }
  const std::optional<long long> number = parse_ascii_digits(std::string_view(buffer).substr(at, end - at));
  if (!number || end - at > kMaxNumberLength) return Status::corrupt("a message field is not a length");
  at = end + 1;
  return std::optional<std::size_t>(static_cast<std::size_t>(*number));
}

}  // namespace

std::string encode_message(const Message& fields) {
  std::string bytes = std::to_string(fields.size()) + "\n";
  for (const std::string& field : fields) bytes += std::to_string(field.size()) + "\n" + field;
  return bytes;
}

Result<std::optional<Message>> take_message(std::string& buffer) {
  std::size_t at = 0;
  Result<std::optional<std::size_t>> count = read_number(buffer, at);
  if (!count.ok()) return count.status();
  if (!*count) return std::optional<Message>();
  if (**count == 0 || **count > kMaxFields) return Status::corrupt("a message has no fields or too many");
  Message fields;
  for (std::size_t i = 0; i < **count; ++i) {
    Result<std::optional<std::size_t>> length = read_number(buffer, at);
    if (!length.ok()) return length.status();
    if (!*length) return std::optional<Message>();
    if (**length > kMaxFieldLength) return Status::corrupt("a message field is too long");
    if (buffer.size() - at < **length) return std::optional<Message>();
    fields.push_back(buffer.substr(at, **length));
    at += **length;
  }
  buffer.erase(0, at);
  return std::optional<Message>(std::move(fields));
}

}  // namespace parvello::office::converter_protocol
