// ProgressDisplay: how a run of the window shows its progress, and gets out
// of the way of the file choosers it opens.
//
// The Word run shows its modal progress window (progress_dialog.h), the
// Excel run the bar and status line of Step 3. Implementations swallow their
// own failures: a progress display never stops a run.
#pragma once

#include "link/run_progress.h"

namespace parvello {

class ProgressDisplay : public RunProgress {
 public:
  virtual void hide_temporarily() = 0;
  virtual void show_again() = 0;
};

}  // namespace parvello
