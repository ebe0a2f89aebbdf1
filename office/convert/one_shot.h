// The one-shot route: one `soffice --headless --convert-to` per conversion,
// with a fresh private profile, under a keeper (see kept_process.h). It
// costs a LibreOffice start each time; it is the route when the warm
// converter cannot run.
//
// Entry point:
//   convert_once(job)  writes the job's destination; throws
//                      ConversionFailure ("soffice exited with status 1",
//                      "soffice did not finish within 120 seconds", ...)
#pragma once

#include "office/convert/conversion_job.h"

namespace parvello::office {

void convert_once(const ConversionJob& job);

}  // namespace parvello::office
