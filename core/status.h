// Status and Result<T>: how every operation that can fail says so.
//
// An operation returns a Status (or a Result<T>, a value or a Status). A
// Status is ok, or carries a code that callers branch on and a message that
// says what failed and where, in words a user understands:
//
//   Status s = open_document(path);
//   if (!s.ok()) return s.with_context("Could not open document");
//
// Nobody parses messages: the message travels unchanged to the one place that
// shows it (the command line's error line, the app's message box, the report).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace parvello {

class [[nodiscard]] Status {
 public:
  enum class Code {
    ok,
    invalid_argument,  // the user's settings or options cannot be used
    not_found,         // a file or folder named by the user does not exist
    io_error,          // the file system refused a read, write or listing
    corrupt,           // a document or PDF is damaged, hostile or unsupported
    refused,           // the operation would harm the user's files
    failed,            // an outside tool (LibreOffice) did not do its job
    cancelled,         // the user cancelled
  };

  Status() = default;  // ok

  static Status invalid_argument(std::string message) { return {Code::invalid_argument, std::move(message)}; }
  static Status not_found(std::string message) { return {Code::not_found, std::move(message)}; }
  static Status io_error(std::string message) { return {Code::io_error, std::move(message)}; }
  static Status corrupt(std::string message) { return {Code::corrupt, std::move(message)}; }
  static Status refused(std::string message) { return {Code::refused, std::move(message)}; }
  static Status failed(std::string message) { return {Code::failed, std::move(message)}; }
  static Status cancelled(std::string message = "Cancelled") { return {Code::cancelled, std::move(message)}; }

  bool ok() const { return code_ == Code::ok; }
  Code code() const { return code_; }
  const std::string& message() const { return message_; }

  // The same failure with "{context}: " before its message; ok stays ok.
  Status with_context(std::string_view context) const;

 private:
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  Code code_ = Code::ok;
  std::string message_;
};

// A value, or the Status that says why there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}           // NOLINT: implicit by design
  Result(Status status) : value_(std::move(status)) {}    // NOLINT: must not be ok

  bool ok() const { return std::holds_alternative<T>(value_); }
  Status status() const { return ok() ? Status() : std::get<Status>(value_); }

  T& value() & { return std::get<T>(value_); }
  const T& value() const& { return std::get<T>(value_); }
  T&& value() && { return std::get<T>(std::move(value_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  std::variant<T, Status> value_;
};

}  // namespace parvello
