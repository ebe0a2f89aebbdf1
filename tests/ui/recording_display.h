// A progress display for tests: it records what a run and its choosers do
// to it, one line per event ("40 Saving…", "hide", "busy Exporting PDF…").
#pragma once

#include <string>
#include <vector>

#include "ui/progress_display.h"

namespace parvello::testing {

class RecordingDisplay : public ProgressDisplay {
 public:
  std::vector<std::string> events;
  void update(int percent, const std::string& status) override {
    events.push_back(std::to_string(percent) + " " + status);
  }
  void busy(const std::string& status) override { events.push_back("busy " + status); }
  void hide_temporarily() override { events.push_back("hide"); }
  void show_again() override { events.push_back("show"); }
};

}  // namespace parvello::testing
