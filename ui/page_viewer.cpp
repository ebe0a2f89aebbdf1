/*
 * Starts a viewer for a URL by one of two routes. A URL with a fragment leads to a query for the
 * default PDF application, and if that is a browser, its desktop entry is found, its Exec line
 * split into words and the result run as a detached process. Each lookup reports failure as an
 * empty string or list, so a gap at any step falls through to the second route, which hands the
 * URL without its fragment to Qt. Nothing is cached, so the query blocks the caller briefly each
 * time.
 */
#include "ui/page_viewer.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

namespace parvello {

namespace {

// xdg-mime answers at once; a desktop that does not is not waited for.
constexpr int kQueryMilliseconds = 2000;

// The desktop entry of the application that opens PDFs, or "".
QString pdf_application() {
  QProcess query;
  query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
  // The wait also fails when xdg-mime cannot be started, so a system without it gives the same ""
  // as a timeout.
  if (!query.waitForFinished(kQueryMilliseconds) || query.exitCode() != 0) {
    query.kill();
    return QString();
  }
  return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

// The Exec line of a desktop entry's main group, or "".
QString exec_line(const QString& desktop_id) {
  const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktop_id);
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  QTextStream in(&file);
  bool main_group = false;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    // Later groups, such as "[Desktop Action new-window]", can carry Exec lines of their own;
    // tracking the group keeps those from being taken.
    if (line.startsWith(QLatin1Char('['))) main_group = line == QLatin1String("[Desktop Entry]");
    if (main_group && line.startsWith(QLatin1String("Exec="))) return line.mid(5);
  }
  return QString();
}

}  // namespace

bool is_web_browser(const QString& desktop_id) {
  // Matches anywhere in the name, so "chrom" covers both chrome and chromium; an empty name
  // matches nothing.
  static const QRegularExpression browsers(
      QStringLiteral("firefox|chrom|brave|msedge|microsoft-edge|opera|vivaldi|epiphany|falkon"),
      QRegularExpression::CaseInsensitiveOption);
  return browsers.match(desktop_id).hasMatch();
}

// Splitting comes before substitution, so the URL stays one argument. "firefox %u" becomes
// "firefox" and the URL; an empty line gives an empty list, which the caller takes as no command.
QStringList entry_command(const QString& exec, const QUrl& url) {
  QStringList command;
  bool placed = false;
  for (const QString& word : QProcess::splitCommand(exec)) {
    if (word == QLatin1String("%u") || word == QLatin1String("%U") || word == QLatin1String("%f") ||
        word == QLatin1String("%F")) {
      command << url.toString(QUrl::FullyEncoded);
      placed = true;
    } else if (word.size() == 2 && word.startsWith(QLatin1Char('%'))) {
      continue;  // %i, %c, %k: icon, name and entry file, not needed to open a URL
    } else {
      command << word;
    }
  }
  if (!placed && !command.isEmpty()) command << url.toString(QUrl::FullyEncoded);
  return command;
}

bool open_with_desktop_viewer(const QUrl& url) {
  if (url.hasFragment()) {
    const QString application = pdf_application();
    if (is_web_browser(application)) {
      const QStringList command = entry_command(exec_line(application), url);
      // True means the process started, not that the page was displayed.
      if (!command.isEmpty() && QProcess::startDetached(command.first(), command.mid(1))) return true;
    }
  }
  QUrl file = url;
  file.setFragment(QString());
  return QDesktopServices::openUrl(file);
}

}  // namespace parvello
