// Parvello's desktop program: prints the start-up banner, starts LibreOffice
// in the background, builds the main window for the screen it starts on and
// runs the event loop until the window is closed, or until SIGINT, SIGTERM or
// SIGHUP closes it. It reads no command line.
#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include "office/convert/libreoffice.h"
#include "ui/banner.h"
#include "ui/close_on_signals.h"
#include "ui/parvello_app.h"
#include "ui/qt_prompts.h"
#include "ui/theme.h"

int main(int, char** argv) {
  // Only the program's own name reaches the toolkit.
  int toolkit_argc = 1;
  char* toolkit_argv[] = {argv[0], nullptr};
  QApplication app(toolkit_argc, toolkit_argv);
  parvello::apply_theme(app);
  parvello::QtPrompts prompts;
  try {
    parvello::print_startup_banner();
    // LibreOffice starts in the background while the user picks the files.
    parvello::office::warm_up_converter();
    QScreen* screen = QGuiApplication::primaryScreen();
    parvello::ParvelloApp window(prompts, screen ? screen->size() : QSize(1366, 768));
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
