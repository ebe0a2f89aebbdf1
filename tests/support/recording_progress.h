// A progress display for tests: it records what a run tells it, one line per
// report ("40 Processed 10/25 paragraphs, 0 links found", "busy Exporting
// PDF…").
#pragma once

#include <string>
#include <vector>

#include "link/run_progress.h"

namespace parvello::testing {

class RecordingProgress : public RunProgress {
 public:
  std::vector<std::string> events;
  void update(int percent, const std::string& status) override {
    events.push_back(std::to_string(percent) + " " + status);
  }
  void busy(const std::string& status) override { events.push_back("busy " + status); }
};

}  // namespace parvello::testing
