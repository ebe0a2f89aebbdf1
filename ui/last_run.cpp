/*
 * Compares a path with the document and outputs of a run, by identity on disk first and by
 * normalised absolute name second.
 */
#include "ui/last_run.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace parvello {

namespace {

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  // This sees through links and different spellings but needs existing files. On an error it
  // yields false, and the names decide.
  if (fs::equivalent(a, b, ec)) return true;
  return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

}  // namespace

bool is_file_of_run(const LastRun& run, const std::string& path) {
  for (const std::optional<std::string>& file :
       {std::optional<std::string>(run.document), run.outcome.document_output, run.outcome.pdf_output}) {
    if (file && !file->empty() && same_file(path, *file)) return true;
  }
  return false;
}

}  // namespace parvello
