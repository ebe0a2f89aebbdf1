#include "ui/filing_pdf_step.h"

namespace parvello {

QString filing_pdf_line(const std::optional<Result<filing::FilingResult>>& filing, bool pdf_saved) {
  if (!pdf_saved) return QStringLiteral("• Filing PDF not saved (the document's PDF was not saved)");
  if (!filing) return QString();
  if (!filing->ok()) {
    if (filing->status().code() == Status::Code::cancelled) return QStringLiteral("• Filing PDF not saved (cancelled)");
    return QStringLiteral("• Filing PDF not saved: %1").arg(QString::fromStdString(filing->status().message()));
  }
  const filing::FilingResult& built = **filing;
  const QString counts = QStringLiteral("%1 pages, %2 exhibits").arg(built.page_count).arg(built.exhibits.size());
  if (built.complete()) return QStringLiteral("• Filing PDF saved (%1)").arg(counts);
  const std::size_t problems = built.problems.size();
  return QStringLiteral("• Filing PDF saved (%1, incomplete: %2 %3)")
      .arg(counts)
      .arg(problems)
      .arg(problems == 1 ? QStringLiteral("problem") : QStringLiteral("problems"));
}

}  // namespace parvello
