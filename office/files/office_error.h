// OfficeError: the exception of the Office layer and its file operations.
//
// Its message says what is wrong in words a user understands, naming the file
// and, inside a package, the part ("word/document.xml: ...").
#pragma once

#include <stdexcept>

namespace parvello::office {

class OfficeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace parvello::office
