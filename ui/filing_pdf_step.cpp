/*
 * Words the filing PDF's summary line by testing the possible endings in turn; the first that fits
 * returns.
 */
#include "ui/filing_pdf_step.h"

#include "ui/plurals.h"

namespace parvello {

QString filing_pdf_line(const std::optional<Result<filing::FilingResult>>& filing, bool pdf_saved) {
  // Tested before the empty filing, so a false pdf_saved gives this line even when filing holds
  // nothing.
  if (!pdf_saved) return QStringLiteral("• Filing PDF not saved (the document's PDF was not saved)");
  if (!filing) return QString();
  if (!filing->ok()) {
    if (filing->status().code() == Status::Code::cancelled) return QStringLiteral("• Filing PDF not saved (cancelled)");
    return QStringLiteral("• Filing PDF not saved: %1").arg(QString::fromStdString(filing->status().message()));
  }
  const filing::FilingResult& built = **filing;
  const QString counts = QStringLiteral("%1, %2")
                             .arg(counted(built.page_count, "page", "pages"))
                             .arg(counted(static_cast<long long>(built.exhibits.size()), "exhibit", "exhibits"));
  // With 12 pages, 3 exhibits and 2 problems the incomplete form reads "(12 pages, 3 exhibits,
  // incomplete: 2 problems)".
  if (built.complete()) return QStringLiteral("• Filing PDF saved (%1)").arg(counts);
  return QStringLiteral("• Filing PDF saved (%1, incomplete: %2)")
      .arg(counts)
      .arg(counted(static_cast<long long>(built.problems.size()), "problem", "problems"));
}

}  // namespace parvello
