// bench_startup: how long the desktop program takes from process start to
// its main window on screen, and to the window closed again.
//
// The benchmark starts itself as a child process that does what `parvello`
// does (theme, banner, main window for the screen, shown maximised) and
// reports two moments through a pipe: the first paint of the main window,
// and the end of the event loop after the window was closed. The parent
// times both from just before it forks, so loading the program and its
// libraries counts. Without a display it runs itself under Xvfb (xvfb-run).
//
// Goal: the main window shown within 0.5 s.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "office/files/system_env.h"
#include "ui/banner.h"
#include "ui/parvello_app.h"
#include "ui/qt_prompts.h"
#include "ui/theme.h"

namespace {

const int kRuns = 10;
const double kGoalSeconds = 0.5;

// Writes one byte to the parent once the main window has painted, then
// closes the window as a user would.
class FirstPaintWatcher : public QObject {
 public:
  FirstPaintWatcher(int fd, QWidget* window) : fd_(fd), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!reported_ && event->type() == QEvent::Paint && widget && widget->window() == window_) {
      reported_ = true;
      // Posted, so it runs once this paint has been drawn and flushed.
      QTimer::singleShot(0, window_, [this] {
        const char shown = 's';
        (void)!write(fd_, &shown, 1);
        window_->close();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  int fd_;
  QWidget* window_;
  bool reported_ = false;
};

int run_child(int fd) {
  int argc = 1;
  char name[] = "parvello";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  parvello::apply_theme(app);
  parvello::QtPrompts prompts;
  parvello::print_startup_banner();
  QScreen* screen = QGuiApplication::primaryScreen();
  parvello::ParvelloApp window(prompts, parvello::office::system_env(), screen->size());
  FirstPaintWatcher watcher(fd, window.root.get());
  app.installEventFilter(&watcher);
  window.show();
  app.exec();
  const char closed = 'c';
  (void)!write(fd, &closed, 1);
  return 0;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Timing {
  double shown = 0;
  double closed = 0;
};

bool time_one_start(const char* self, Timing& timing) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // The child's trace (the banner) is not part of what is measured.
    if (!freopen("/dev/null", "w", stdout)) _exit(3);
    const std::string fd = std::to_string(fds[1]);
    execl(self, self, "--child", fd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char mark = 0;
  bool ok = read(fds[0], &mark, 1) == 1 && mark == 's';
  timing.shown = seconds_since(start);
  ok = ok && read(fds[0], &mark, 1) == 1 && mark == 'c';
  timing.closed = seconds_since(start);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--child") return run_child(std::atoi(argv[2]));

  if (!std::getenv("DISPLAY")) {
    std::fflush(stdout);
    execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1920x1080x24 -dpi 96", argv[0],
           static_cast<char*>(nullptr));
    std::fprintf(stderr, "bench_startup: no DISPLAY, and xvfb-run could not be started\n");
    return 1;
  }

  std::vector<double> shown, closed;
  for (int i = 0; i < kRuns; ++i) {
    Timing timing;
    if (!time_one_start(argv[0], timing)) {
      std::fprintf(stderr, "bench_startup: run %d failed\n", i + 1);
      return 1;
    }
    shown.push_back(timing.shown);
    closed.push_back(timing.closed);
  }
  const double shown_median = median(shown);
  std::printf("bench_startup: %d starts of the desktop program\n", kRuns);
  std::printf("  main window shown:  median %.3f s, min %.3f s, max %.3f s (goal < %.1f s)\n", shown_median,
              *std::min_element(shown.begin(), shown.end()), *std::max_element(shown.begin(), shown.end()),
              kGoalSeconds);
  std::printf("  window closed again: median %.3f s, min %.3f s, max %.3f s\n", median(closed),
              *std::min_element(closed.begin(), closed.end()), *std::max_element(closed.begin(), closed.end()));
  std::printf("  %s\n", shown_median < kGoalSeconds ? "✓ goal met" : "✗ goal missed");
  return shown_median < kGoalSeconds ? 0 : 1;
}
