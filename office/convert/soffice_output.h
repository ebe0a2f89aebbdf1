// What LibreOffice (or another program we run, OCRmyPDF) printed, made fit
// for the trace and for an error message.
//
// Every line goes to the trace. The message of a failed conversion quotes
// only the lines that say why (not LibreOffice's Java launcher warnings nor
// its "convert a -> b" line), the last 2000 bytes of them, with control
// characters and terminal escapes removed.
//
// Entry point:
//   quoted_output(log, from, program)  the quote of what the log holds past
//                             byte `from`; "" when it says nothing (or cannot
//                             be read); each line is traced after `program`
#pragma once

#include <cstdint>
#include <string>

namespace parvello::office {

std::string quoted_output(const std::string& log_path, std::uintmax_t from = 0,
                          const std::string& program = "soffice");

}  // namespace parvello::office
