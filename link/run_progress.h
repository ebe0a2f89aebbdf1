// RunProgress: what a run tells the one who watches it.
//
// The desktop program shows it in its progress window, the command line as
// a bar on standard error; a run without a watcher is given NoProgress.
// Implementations swallow their own failures: a progress display never
// stops a run.
#pragma once

#include <string>

namespace parvello {

class RunProgress {
 public:
  virtual ~RunProgress() = default;
  // A whole percentage from 0 to 100 and what is under way.
  virtual void update(int percent, const std::string& status) = 0;
  // A step whose length cannot be measured (a PDF export): shown as busy,
  // without a percentage, until the next update.
  virtual void busy(const std::string& status) { update(100, status); }
};

class NoProgress : public RunProgress {
 public:
  void update(int, const std::string&) override {}
};

}  // namespace parvello
