#include "ui/filing_pdf_step.h"

namespace parvello {

QString filing_pdf_line(const std::optional<Result<office::FilingResult>>& filing, bool pdf_saved) {
  if (!pdf_saved) return QStringLiteral("• Filing PDF not saved (the document's PDF was not saved)");
  if (!filing) return QString();
  if (filing->ok()) {
    return QStringLiteral("• Filing PDF saved (%1 pages, %2 exhibits)")
        .arg((*filing)->page_count)
        .arg((*filing)->exhibits.size());
  }
  if (filing->status().code() == Status::Code::cancelled) return QStringLiteral("• Filing PDF not saved (cancelled)");
  return QStringLiteral("• Filing PDF not saved: %1").arg(QString::fromStdString(filing->status().message()));
}

}  // namespace parvello
