// The block-letter banners of the trace: the start-up banner and the one
// that closes a successful run.
#pragma once

#include <string>
#include <vector>

namespace parvello {

// `text` drawn in six lines of full-block and box-drawing characters. Only
// the letters of the two banners are drawn; any other character is a gap.
std::vector<std::string> block_letters(const std::string& text);

// Writes an empty line, "Welcome to", "PARVELLO" in block letters and the
// tagline to the trace.
void print_startup_banner();

// Writes an empty line and "JOB COMPLETE!" in block letters to the trace.
void print_job_complete_banner();

}  // namespace parvello
