// Whether a document is open in another program, where that can be told:
// Word and Excel leave an owner file "~$..." beside a document they have
// open, LibreOffice a lock file ".~lock.{name}#".
//
//   lock_file_of(document)
//     the path of such a file beside the document, or nothing. Word names
//     its owner file "~$" + the document's name, with the name's first two
//     characters dropped for names of eight or more characters before the
//     extension and the first one for seven; all three forms are looked for.
#pragma once

#include <optional>
#include <string>

namespace parvello {

std::optional<std::string> lock_file_of(const std::string& document);

}  // namespace parvello
