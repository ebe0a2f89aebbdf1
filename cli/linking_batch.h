// The documents of one `parvello-cli word` or `parvello-cli excel` command,
// linked in turn with the same settings, in one process, so that they share
// its warm converter (office/convert/warm_converter.h): only the first PDF
// waits for LibreOffice to start.
//
// One document is linked as before: its outputs by --output and --pdf or
// their defaults, its report, its exit code. Several are each linked into
// their default names, beside each input or in --output-dir; a path option
// that names one file (--output, --pdf, --filing-pdf) cannot serve them and
// is a usage error. A document that fails is reported on standard error and
// the next one is linked; no document's output may be another's input or
// output. The report (--report) then holds one entry per document, with its
// error or null, and a last line counts the documents linked.
//
//   run_linking_command(options, kind, column)
//     the exit code, the worst of the documents': 0 every document linked,
//     1 one failed, 2 one failed as a usage error; throws UsageError or the
//     error line when the command itself cannot start (options, settings,
//     the exhibit folder) or its report cannot be written
#pragma once

#include <optional>

#include "cli/linking_run.h"

namespace parvello::cli {

// `column` is the workbook's column for an Excel run.
int run_linking_command(const LinkingOptions& options, LinkerKind kind, std::optional<long> column);

}  // namespace parvello::cli
