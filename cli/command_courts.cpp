// parvello-cli courts: the court profiles there are.
//
//   parvello-cli courts
//
// One line per profile: its name (what --court takes), its rules in short
// and where the court states them. The profiles are the files of
// filing/courts/, compiled in.
#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/text.h"
#include "filing/court_profile.h"

namespace parvello::cli {

namespace {

constexpr std::size_t kColumnGap = 2;

int run_courts() {
  Result<std::vector<filing::CourtProfile>> profiles = filing::court_profiles();
  if (!profiles.ok()) throw std::runtime_error(profiles.status().message());
  std::vector<std::vector<std::string>> rows = {{"NAME", "RULES", "SOURCE"}};
  for (const filing::CourtProfile& profile : *profiles) {
    rows.push_back({profile.name, filing::court_rules_summary(profile), profile.source});
  }
  std::size_t name_width = 0;
  std::size_t rules_width = 0;
  for (const auto& row : rows) {
    name_width = std::max(name_width, utf8_length(row[0]));
    rules_width = std::max(rules_width, utf8_length(row[1]));
  }
  for (const auto& row : rows) {
    std::cout << row[0] << std::string(name_width - utf8_length(row[0]) + kColumnGap, ' ') << row[1]
              << std::string(rules_width - utf8_length(row[1]) + kColumnGap, ' ') << row[2] << "\n";
  }
  return 0;
}

}  // namespace

Command add_courts_command(CLI::App& app) {
  CLI::App* sub = app.add_subcommand("courts", "List the court profiles that check --court takes");
  return {sub, [] { return run_courts(); }};
}

}  // namespace parvello::cli
