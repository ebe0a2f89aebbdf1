/*
 * Draws text as large letters and writes it to the trace. block_letters looks up each character in
 * a fixed table and appends its six rows to six growing lines; the two banner functions then trace
 * those lines one by one, top to bottom.
 */
#include "ui/banner.h"

#include <map>

#include "core/trace.h"

namespace parvello {

namespace {

using Glyph = std::vector<std::string>;

// Six rows per letter; all rows of a letter have the same number of
// characters, so letters set side by side stay aligned.
const std::map<char, Glyph>& glyphs() {
  // Rows match in characters, not in bytes: the first two rows of 'A' are 8 characters each, but
  // 20 and 24 bytes in UTF-8. Checking a new letter with size() would mislead.
  static const std::map<char, Glyph> table = {
      {'A', {" █████╗ ", "██╔══██╗", "███████║", "██╔══██║", "██║  ██║", "╚═╝  ╚═╝"}},
      {'B', {"██████╗ ", "██╔══██╗", "██████╔╝", "██╔══██╗", "██████╔╝", "╚═════╝ "}},
      {'C', {" ██████╗", "██╔════╝", "██║     ", "██║     ", "╚██████╗", " ╚═════╝"}},
      {'E', {"███████╗", "██╔════╝", "█████╗  ", "██╔══╝  ", "███████╗", "╚══════╝"}},
      {'J', {"     ██╗", "     ██║", "     ██║", "██   ██║", "╚█████╔╝", " ╚════╝ "}},
      {'L', {"██╗     ", "██║     ", "██║     ", "██║     ", "███████╗", "╚══════╝"}},
      {'M', {"███╗   ███╗", "████╗ ████║", "██╔████╔██║", "██║╚██╔╝██║", "██║ ╚═╝ ██║", "╚═╝     ╚═╝"}},
      {'O', {" ██████╗ ", "██╔═══██╗", "██║   ██║", "██║   ██║", "╚██████╔╝", " ╚═════╝ "}},
      {'P', {"██████╗ ", "██╔══██╗", "██████╔╝", "██╔═══╝ ", "██║     ", "╚═╝     "}},
      {'R', {"██████╗ ", "██╔══██╗", "██████╔╝", "██╔══██╗", "██║  ██║", "╚═╝  ╚═╝"}},
      {'T', {"████████╗", "╚══██╔══╝", "   ██║   ", "   ██║   ", "   ██║   ", "   ╚═╝   "}},
      {'V', {"██╗   ██╗", "██║   ██║", "██║   ██║", "╚██╗ ██╔╝", " ╚████╔╝ ", "  ╚═══╝  "}},
      {'!', {"██╗", "██║", "██║", "╚═╝", "██╗", "╚═╝"}},
  };
  return table;
}

// Stands for the space in "JOB COMPLETE!" and for characters without an entry, lower-case letters
// included. It needs six rows like the letters, since block_letters indexes all six.
const Glyph kGap = {"    ", "    ", "    ", "    ", "    ", "    "};

void print(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) trace(line);
}

}  // namespace

std::vector<std::string> block_letters(const std::string& text) {
  // Empty text still gives six lines, all empty.
  std::vector<std::string> rows(6);
  // Goes byte by byte, so a character of two bytes in UTF-8 becomes two gaps.
  for (char c : text) {
    auto found = glyphs().find(c);
    const Glyph& glyph = found == glyphs().end() ? kGap : found->second;
    for (size_t row = 0; row < rows.size(); ++row) rows[row] += glyph[row];
  }
  return rows;
}

void print_startup_banner() {
  trace("");
  trace("Welcome to");
  print(block_letters("PARVELLO"));
  trace("Word + Excel Hyperlink Automation");
}

void print_job_complete_banner() {
  trace("");
  print(block_letters("JOB COMPLETE!"));
}

}  // namespace parvello
