#include "ui/close_on_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QSocketNotifier>

#include "ui/handler_depth.h"

namespace parvello {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The pipe's write end, for the signal handler.
volatile sig_atomic_t write_end = -1;

// Only async-signal-safe calls here; a full pipe drops the byte, which is
// harmless since one byte already waits.
void note_signal(int number) {
  const int saved_errno = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  const ssize_t ignored = ::write(write_end, &byte, 1);
  (void)ignored;
  errno = saved_errno;
}

// Dismisses a dialog once control is back in its event loop: a chooser then
// reports "cancel" and a message box "OK" to the code that opened it.
void dismiss(QWidget* widget) {
  if (auto* dialog = qobject_cast<QDialog*>(widget)) {
    QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
  }
}

}  // namespace

CloseOnSignals::CloseOnSignals(std::function<void()> close) : close_(std::move(close)) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("Could not create the signal pipe: ") + std::strerror(errno));
  }
  write_end = pipe_[1];
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { on_signal(); });

  struct sigaction action = {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

CloseOnSignals::~CloseOnSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  write_end = -1;
  if (closing_) qApp->removeEventFilter(this);
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void CloseOnSignals::on_signal() {
  unsigned char drained[64];
  while (::read(pipe_[0], drained, sizeof drained) > 0) {
  }
  if (closing_) return;
  closing_ = true;
  // From now on every dialog that opens is dismissed, so the handler at work
  // runs to its end instead of waiting for an answer.
  qApp->installEventFilter(this);
  dismiss(QApplication::activeModalWidget());
  run_when_idle(close_);
}

bool CloseOnSignals::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow() && widget->isModal()) dismiss(widget);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace parvello
