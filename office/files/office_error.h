// OfficeError: the exception of the Office layer and its file operations.
//
// Its message says what is wrong in words a user understands, naming the file
// and, inside a package, the part ("word/document.xml: ...").
//
// throw_if_failed carries a failed Status of the file layer into this layer's
// exceptions, message unchanged.
#pragma once

#include <stdexcept>

#include "core/status.h"

namespace parvello::office {

class OfficeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline void throw_if_failed(const Status& status) {
  if (!status.ok()) throw OfficeError(status.message());
}

template <typename T>
T value_or_throw(Result<T> result) {
  if (!result.ok()) throw OfficeError(result.status().message());
  return std::move(result).value();
}

}  // namespace parvello::office
