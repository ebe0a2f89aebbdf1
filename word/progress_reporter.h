// The progress window of a Word run, as the linker sees it.
//
// The desktop program implements it with its modal progress dialog; the save
// hides it while its file choosers are open and keeps it informed afterwards.
// Implementations swallow their own failures: a progress window never stops
// a run.
#pragma once

#include <string>

namespace parvello::word {

class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;
  virtual void update_progress(int percent, const std::string& status_text) = 0;
  virtual void hide_temporarily() = 0;
  virtual void show_again() = 0;
  // A step whose length cannot be measured, such as the PDF export: shown
  // as busy, without a percentage, until the next update.
  virtual void show_busy(const std::string& status_text) { update_progress(100, status_text); }
};

}  // namespace parvello::word
