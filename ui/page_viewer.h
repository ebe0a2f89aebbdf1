// Opening a cited file at its page with the desktop's viewer.
//
// A file URL ending "#page=N" opens at that page in a web browser's PDF
// viewer. xdg-open and the desktop's own PDF viewers do not take it: they
// look for a file whose name ends "#page=N". So a URL with a page goes
// straight to the desktop's application for PDFs when that is a web
// browser, through the command of its desktop entry; any other viewer is
// given the file alone, which opens at its first page.
//
//   open_with_desktop_viewer(url)  false when no viewer could be started
//   is_web_browser(desktop_id)     "firefox.desktop", "google-chrome.desktop", ...
//   entry_command(exec, url)       a desktop entry's Exec line with the URL
//                                  put in for its field code (%u, %U, %f, %F)
//                                  and the other field codes dropped; the
//                                  URL is added at the end when the line
//                                  has no place for it
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace parvello {

bool open_with_desktop_viewer(const QUrl& url);

bool is_web_browser(const QString& desktop_id);

QStringList entry_command(const QString& exec, const QUrl& url);

}  // namespace parvello
