// Real Word documents for the end-to-end tests: made and read back with
// python-docx (docx_brief.py beside this file, run by the system's Python),
// so that what our layer writes is judged by an independent reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>

namespace parvello::testing {

// Found through the source folder that the build names: __FILE__ may be
// relative to the build folder (ccache's base folder makes it so), and tests
// run in folders of their own.
inline std::string docx_brief_script() { return std::string(PARVELLO_WORD_TEST_DATA) + "/docx_brief.py"; }

inline std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs docx_brief.py with the arguments; what it printed. Throws when it fails.
inline std::string run_docx_brief(const std::string& arguments) {
  std::string command = std::string(PARVELLO_SYSTEM_PYTHON) + " " + shell_quote(docx_brief_script()) + " " +
                        arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("could not run " + command);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("docx_brief.py failed: " + out);
  return out;
}

// Writes a document from a layout (see docx_brief.py) and returns its path.
inline std::string make_docx(const std::string& path, const nlohmann::json& layout) {
  std::string layout_path = path + ".layout.json";
  std::ofstream(layout_path) << layout.dump();
  run_docx_brief("make " + shell_quote(path) + " " + shell_quote(layout_path));
  std::filesystem::remove(layout_path);
  return path;
}

// What python-docx reads: {"items": [{"location", "text", "links": [...]}],
// "hyperlink_base"}.
inline nlohmann::json dump_docx(const std::string& path) {
  return nlohmann::json::parse(run_docx_brief("dump " + shell_quote(path)));
}

// The links of one item of a dump, as (text, target) pairs.
inline std::vector<std::pair<std::string, std::string>> links_at(const nlohmann::json& dump,
                                                                 const std::string& location) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& item : dump["items"]) {
    if (item["location"] != location) continue;
    for (const auto& link : item["links"]) out.emplace_back(link["text"], link["target"]);
  }
  return out;
}

}  // namespace parvello::testing
