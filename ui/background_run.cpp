/*
 * Runs run_linking on a std::thread while a local event loop keeps the calling thread responsive.
 * The worker gets a request whose progress display and choosers are wrappers; each wrapper call is
 * carried to the thread of qApp and holds the worker until it returns. The result or the exception
 * comes back through locals of run_in_background, which are read only after the join.
 */
#include "ui/background_run.h"

#include <exception>
#include <functional>
#include <optional>
#include <thread>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

namespace parvello {

namespace {

// Calls `call` on the interface's thread and waits for it to return.
void on_interface_thread(const std::function<void()>& call) {
  // A blocking queued call to the thread that makes it would wait for itself forever, so on the
  // interface's thread the call is made directly.
  if (QThread::currentThread() == qApp->thread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(qApp, call, Qt::BlockingQueuedConnection);
}

// The run's progress, shown by the interface's display.
class InterfaceProgress : public RunProgress {
 public:
  explicit InterfaceProgress(RunProgress& display) : display_(display) {}
  void update(int percent, const std::string& status) override {
    on_interface_thread([&] { display_.update(percent, status); });
  }
  void busy(const std::string& status) override {
    on_interface_thread([&] { display_.busy(status); });
  }

 private:
  RunProgress& display_;
};

// The run's questions, asked by the interface's choosers.
class InterfaceChooser : public OutputChooser {
 public:
  explicit InterfaceChooser(OutputChooser& choosers) : choosers_(choosers) {}
  Result<OutputPaths> choose(const RunOutcome& scanned) override {
    std::optional<Result<OutputPaths>> paths;
    std::exception_ptr error;
    // An exception must not escape into Qt's event dispatch, so it is caught on the interface's
    // thread and thrown again on the worker, where the run can handle it. Capturing locals by
    // reference works because the worker waits here until the lambda has returned.
    on_interface_thread([&] {
      try {
        paths.emplace(choosers_.choose(scanned));
      } catch (...) {
        error = std::current_exception();
      }
    });
    if (error) std::rethrow_exception(error);
    return std::move(*paths);
  }
  Result<std::optional<std::string>> choose_filing(const RunOutcome& written) override {
    std::optional<Result<std::optional<std::string>>> path;
    std::exception_ptr error;
    on_interface_thread([&] {
      try {
        path.emplace(choosers_.choose_filing(written));
      } catch (...) {
        error = std::current_exception();
      }
    });
    if (error) std::rethrow_exception(error);
    return std::move(*path);
  }

 private:
  OutputChooser& choosers_;
};

// Holds off input to one window and its close button while it lives.
class HeldWindow : public QObject {
 public:
  explicit HeldWindow(QWidget* window) : window_(window) {
    // The filter sits on the application because input goes to the child widgets; a filter on the
    // window alone would not see it.
    if (window_) qApp->installEventFilter(this);
  }
  ~HeldWindow() override {
    if (window_) qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    // window() gives the nearest top-level widget, so a dialog reports itself even when this
    // window is its parent, and its events pass.
    if (!widget || widget->window() != window_) return false;
    switch (event->type()) {
      case QEvent::Close:
        // Close events start out accepted; swallowing one without ignore() would still let the
        // window close.
        event->ignore();
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::Drop:
        return true;
      default:
        return false;
    }
  }

 private:
  QWidget* window_;
};

}  // namespace

RunResult run_in_background(QWidget* window, const RunRequest& request) {
  const HeldWindow held(window);
  InterfaceProgress progress(request.progress);
  InterfaceChooser outputs(request.outputs);
  const RunRequest worker_request{request.settings, request.document, outputs,        request.env,
                                  progress,         request.filing,   request.build_filing};
  std::optional<RunResult> result;
  std::exception_ptr error;
  QEventLoop loop;
  std::thread worker([&] {
    try {
      result = run_linking(worker_request);
    } catch (...) {
      error = std::current_exception();
    }
    // Queued, so that quit runs on the loop's own thread. If the run ends before exec() starts,
    // the call waits in the queue and still ends the loop; a direct quit() at that moment would be
    // lost.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  // The worker uses the locals above by reference, so it must have ended before they are read or
  // destroyed.
  worker.join();
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

}  // namespace parvello
