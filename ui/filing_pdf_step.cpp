#include "ui/filing_pdf_step.h"

#include "ui/plurals.h"

namespace parvello {

QString filing_pdf_line(const std::optional<Result<office::FilingResult>>& filing, bool pdf_saved) {
  if (!pdf_saved) return QStringLiteral("• Filing PDF not saved (the document's PDF was not saved)");
  if (!filing) return QString();
  if (filing->ok()) {
    return QStringLiteral("• Filing PDF saved (%1, %2)")
        .arg(counted((*filing)->page_count, "page", "pages"))
        .arg(counted(static_cast<long long>((*filing)->exhibits.size()), "exhibit", "exhibits"));
  }
  if (filing->status().code() == Status::Code::cancelled) return QStringLiteral("• Filing PDF not saved (cancelled)");
  return QStringLiteral("• Filing PDF not saved: %1").arg(QString::fromStdString(filing->status().message()));
}

}  // namespace parvello
