// Parvello's desktop program: prints the start-up banner, starts LibreOffice
// in the background, builds the main window for the screen it starts on and
// runs the event loop until the window is closed, or until SIGINT, SIGTERM or
// SIGHUP closes it. Its only option is --version, answered before any
// display is opened; other arguments are ignored.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <cstring>
#include <iostream>

#include "office/convert/libreoffice.h"
#include "ui/banner.h"
#include "ui/close_on_signals.h"
#include "ui/parvello_app.h"
#include "office/files/system_env.h"
#include "ui/qt_prompts.h"
#include "ui/theme.h"
#include "parvello_version.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << parvello::version_line("parvello") << "\n";
    return 0;
  }
  // Only the program's own name reaches the toolkit.
  int toolkit_argc = 1;
  char* toolkit_argv[] = {argv[0], nullptr};
  QApplication app(toolkit_argc, toolkit_argv);
  // Installed, the program is known to the desktop by its entry, and its
  // windows take the icon theme's icon unless images/icon.ico lies beside it.
  QGuiApplication::setDesktopFileName(QStringLiteral("parvello"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("parvello")));
  parvello::apply_theme(app);
  parvello::QtPrompts prompts;
  try {
    parvello::print_startup_banner();
    // LibreOffice starts in the background while the user picks the files.
    parvello::office::warm_up_converter();
    QScreen* screen = QGuiApplication::primaryScreen();
    parvello::ParvelloApp window(prompts, parvello::office::system_env(), screen ? screen->size() : QSize(1366, 768));
    // Ending the program by a signal closes the window, with its clean-up.
    parvello::CloseOnSignals close_on_signals([&window] { window.root->close(); });
    window.show();
    app.exec();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Startup Error"),
                          QStringLiteral("Could not start application: %1").arg(QString::fromStdString(e.what())));
  }
  return 0;
}
