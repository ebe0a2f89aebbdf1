// The warm converter: one LibreOffice for the whole process, started at
// first need (or ahead of it by warm_up) and kept until the process ends,
// so that only the first conversion pays for LibreOffice's start.
//
// It is the helper program parvello-convert (see helper/converter_main.cpp),
// which starts soffice listening on a pipe and drives it over UNO, run
// under a keeper (kept_process.h) in a process group of its own, with a
// private folder for LibreOffice's profile, its log and the results. The
// helper is looked for beside the running program, then where the package
// installs it relative to the program (../lib/parvello), then where the
// build put it. Conversions take turns; each has its time limit, counted from its
// turn, LibreOffice's start included when it has to start.
//
// What goes wrong:
//   - LibreOffice cannot be started at all (the helper is missing, LibreOffice's
//     UNO runtime is not installed, soffice ends before it accepts requests):
//     the warm route is unavailable, and the caller converts the one-shot way;
//   - LibreOffice stops (crashes, is killed) before or during a conversion: it
//     is started again once and the conversion tried again; a second failure
//     is an error;
//   - the time limit passes: LibreOffice is killed with its whole group, the
//     conversion fails as timed out, and the next conversion starts a new one.
// The whole group is killed when the process ends: on exit (the converter
// is a static object), on SIGINT/SIGTERM/SIGHUP through the private
// folders' signal clean-up, and by the keeper when the process is killed.
// Nothing of it is left in the temporary folder: the helper removes the
// names of LibreOffice's pipes as soon as it is connected.
//
// Entry points:
//   warm_up(soffice)    starts the converter when none runs; returns at once
//   convert_warm(job)   true once the job's destination is written; false
//                       when the warm route is unavailable; throws
//                       ConversionFailure when the conversion failed
#pragma once

#include <string>

#include "office/convert/conversion_job.h"

namespace parvello::office {

void warm_up(const std::string& soffice);

bool convert_warm(const ConversionJob& job);

}  // namespace parvello::office
