/*
 * Sends a conversion to the warm converter and, only when convert_warm returns false, runs the
 * same ConversionJob again through convert_once. A document that fails or runs out of time on the
 * warm route throws instead, so it is not tried a second time. Both routes report trouble as
 * ConversionFailure, which becomes an OfficeError here.
 */
#include "office/convert/libreoffice.h"

#include <filesystem>

#include "core/text.h"
#include "core/trace.h"
#include "office/convert/conversion_job.h"
#include "office/convert/one_shot.h"
#include "office/convert/warm_converter.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

std::string convert(const Conversion& conversion) {
  const ConversionJob job = prepare_job(conversion);
  if (!convert_warm(job)) {
    trace("  Converting with a LibreOffice of its own (soffice --convert-to)");
    convert_once(job);
  }
  return job.destination.string();
}

}  // namespace

std::string convert_with_libreoffice(const Conversion& conversion) {
  try {
    return convert(conversion);
  } catch (const ConversionFailure& failure) {
    const std::string message =
        printable_text("LibreOffice could not convert " + conversion.input + ": " + failure.reason);
    if (failure.timed_out) throw TimeLimitExceeded(message);
    throw OfficeError(message);
  } catch (const fs::filesystem_error& error) {
    throw OfficeError(printable_text("LibreOffice could not convert " + conversion.input + ": " + error.what()));
  }
}

void warm_up_converter() {
  try {
    const std::string soffice = find_soffice();
    if (!soffice.empty()) warm_up(soffice);
  } catch (const std::exception& error) {
    // Only traced, because the next conversion tries to start the converter again by itself.
    trace(std::string("  The warm converter could not be started: ") + error.what());
  }
}

}  // namespace parvello::office
