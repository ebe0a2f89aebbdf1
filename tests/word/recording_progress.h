// A progress display for tests: it records what a save or an export does to
// it, one line per event ("40 Saving…", "hide", "busy Exporting PDF…").
#pragma once

#include <string>
#include <vector>

#include "word/progress_reporter.h"

namespace parvello::testing {

class RecordingProgress : public word::ProgressReporter {
 public:
  std::vector<std::string> events;
  void update_progress(int percent, const std::string& status) override {
    events.push_back(std::to_string(percent) + " " + status);
  }
  void hide_temporarily() override { events.push_back("hide"); }
  void show_again() override { events.push_back("show"); }
  void show_busy(const std::string& status) override { events.push_back("busy " + status); }
};

}  // namespace parvello::testing
