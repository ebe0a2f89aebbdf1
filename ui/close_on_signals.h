// CloseOnSignals: SIGINT, SIGTERM and SIGHUP end the program the way closing
// its window does, so the clean-up runs and no working copy is left behind.
//
// A signal handler may do almost nothing safely, so it only writes the
// signal's number into a pipe (the self-pipe pattern); a QSocketNotifier on
// the pipe's other end brings the signal into the event loop. There the open
// dialogs are dismissed (a chooser then answers "cancel", a message box
// "OK"), dialogs that open later are dismissed as they appear, and the close
// runs once no handler is at work, so a run never loses its linker under it.
//
//   CloseOnSignals(close)
//     installs the handlers; `close` is what closing the window does. Throws
//     std::runtime_error when the pipe cannot be made. One at a time.
//   ~CloseOnSignals()
//     puts the earlier handlers back.
#pragma once

#include <csignal>
#include <functional>

#include <QObject>

class QSocketNotifier;

namespace parvello {

class CloseOnSignals : public QObject {
 public:
  explicit CloseOnSignals(std::function<void()> close);
  ~CloseOnSignals() override;

  CloseOnSignals(const CloseOnSignals&) = delete;
  CloseOnSignals& operator=(const CloseOnSignals&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void on_signal();

  std::function<void()> close_;
  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  bool closing_ = false;
  struct sigaction previous_[3] = {};
};

}  // namespace parvello
