/*
 * Sets up the main window and routes its events into the application object. The constructor finds
 * the icon, sizes and centres the window, builds the widgets, loads the settings and only then
 * installs the close, drop and Enter hooks. RootWindow holds plain callbacks, and the close and
 * drop ones go through run_guarded(), so an exception in them is logged and the program carries
 * on.
 */
#include "ui/parvello_app.h"

#include <iostream>
#include <stdexcept>

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QImageReader>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include "core/trace.h"
#include "ui/user_prompts.h"
#include "ui/app_icon.h"
#include "ui/handler_depth.h"

namespace parvello {

// The callback may be unset, and it cannot veto: the event is accepted once it returns.
void RootWindow::closeEvent(QCloseEvent* event) {
  if (on_close_request) on_close_request();
  event->accept();
}

// Exceptions must not travel up through Qt's event loop, so they stop here. The scope object sits
// outside the try block and so still exists while an error is being reported.
void run_guarded(const char* handler_name, const std::function<void()>& handler) {
  const HandlerScope scope;
  try {
    handler();
  } catch (const std::exception& e) {
    std::cerr << "Unhandled error in " << handler_name << ": " << e.what() << std::endl;
  } catch (...) {
    std::cerr << "Unhandled error in " << handler_name << std::endl;
  }
}

ParvelloApp::ParvelloApp(UserPrompts& prompts, Env& env, QSize screen)
    : root(std::make_unique<RootWindow>()), screen_size(screen), prompts_(prompts), env_(env), sizing_(false, 0) {
  root->setWindowTitle(QStringLiteral("Parvello"));

  try {
    // A missing icon is skipped silently. An unreadable one throws to the catch below, because
    // QIcon itself reports no error, and the window opens without it.
    if (std::optional<QString> path = find_icon_file()) {
      QImageReader reader(*path);
      if (!reader.canRead()) throw std::runtime_error(reader.errorString().toStdString() + ": " + path->toStdString());
      const QIcon icon(*path);
      root->setWindowIcon(icon);
      // Message boxes and file choosers take the application's icon.
      QApplication::setWindowIcon(icon);
      icon_path = *path;
    }
  } catch (const std::exception& e) {
    trace(std::string("Could not set main window icon: ") + e.what());
    icon_path.reset();
  }

  const WindowSize size = window_size_for_screen(screen.width(), screen.height());
  trace("Detected screen: " + std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
  trace("Setting window size: " + std::to_string(size.width) + "x" + std::to_string(size.height));
  root->resize(size.width, size.height);
  root->setMinimumSize(600, 500);
  window_width = size.width;
  window_height = size.height;
  is_small_screen = size.is_small_screen;
  // Replaces the placeholder given in the initializer list, now that the window's size is known
  // and before any widget is built.
  sizing_ = Sizing(is_small_screen, window_width);

  // Must follow the resize, because centring reads the window's current size.
  center_window();
  create_widgets();
  load_settings();
  root->on_close_request = [this] { run_guarded("on_closing", [this] { on_closing(); }); };
  root->setAcceptDrops(true);
  root->on_drop = [this](const QStringList& paths, QPoint position) {
    // run_guarded() returns nothing, so the result comes back through this variable; if
    // drop_paths() throws, it stays false and the drop counts as not taken.
    bool taken = false;
    run_guarded("drop_paths", [&] { taken = drop_paths(paths, position); });
    return taken;
  };
  // Enter runs the Process button from anywhere in the window (Space presses
  // the focused button, as ever).
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
    // Qt treats the main Return key and the keypad's Enter as different keys, hence two shortcuts.
    // click() does nothing on a disabled button, so Enter respects that state too.
    auto* shortcut = new QShortcut(key, root.get());
    QObject::connect(shortcut, &QShortcut::activated, root.get(), [this] { process_button->click(); });
  }
}

ParvelloApp::~ParvelloApp() = default;

void ParvelloApp::show() { root->showMaximized(); }

void ParvelloApp::center_window() {
  const QPoint position = centred_on_screen(screen_size, root->size());
  root->move(position);
}

void ParvelloApp::on_closing() {
  save_settings();
  // Closing must always succeed: the documents' working copies go with them.
  word_choice = WordChoice{};
  excel_choice = ExcelChoice{};
}

}  // namespace parvello
