// A listening LibreOffice and our UNO connection to it: the heart of
// parvello-convert.
//
// start() runs soffice headless with the given private profile, listening
// on a pipe of a random name, which nobody can guess, and connects to it as
// soon as it accepts. It then removes the names of LibreOffice's pipes from
// the temporary folder: nobody can connect after us, and a LibreOffice
// killed later leaves nothing there. convert() then
// does what `soffice --convert-to` does with one file: it loads the file
// hidden, read-only and without interaction, stores it through the target's
// export filter (named, or chosen as --convert-to chooses it: the document
// module's export filter for the type of the output's name), and closes it.
//
// Entry points:
//   UnoOffice::start(soffice, profile)  a failed Status when LibreOffice
//                                       cannot be started or connected to
//   convert(input, output, target)      the reply for our process: done,
//                                       failed (the document) or stopped
//                                       (LibreOffice is gone)
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "core/status.h"
#include "office/convert/converter_protocol.h"

namespace parvello::office {

class UnoOffice {
 public:
  static Result<std::unique_ptr<UnoOffice>> start(const std::string& soffice, const std::string& profile);
  ~UnoOffice();

  converter_protocol::Message convert(const std::string& input, const std::string& output,
                                      const std::string& target);

 private:
  struct Connection;
  UnoOffice(pid_t soffice, std::unique_ptr<Connection> connection);
  bool soffice_running();

  pid_t soffice_ = -1;
  std::unique_ptr<Connection> connection_;
};

}  // namespace parvello::office
