#include "office/convert/soffice_output.h"

#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "core/trace.h"

namespace parvello::office {

namespace {

// The longest piece of LibreOffice's own output quoted in an error message.
constexpr std::size_t kMaxQuotedOutput = 2000;

// LibreOffice's chatter, which says nothing about why a conversion failed:
// warnings (its Java launcher's above all) and the "convert a -> b using
// filter" line that it prints for every conversion.
bool is_chatter(std::string_view line) {
  return line.rfind("Warning:", 0) == 0 || line.find("javaldx") != std::string_view::npos ||
         line.rfind("convert ", 0) == 0;
}

// What the log holds past `from`, line by line, with control characters and
// terminal escapes removed; empty lines left out.
std::vector<std::string> output_lines(const std::string& log_path, std::uintmax_t from) {
  std::ifstream in(log_path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::stringstream printable(printable_text(text));
  for (std::string line; std::getline(printable, line);) {
    line = trim(line);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::string quoted_output(const std::string& log_path, std::uintmax_t from, const std::string& program) {
  std::string quote;
  for (const std::string& line : output_lines(log_path, from)) {
    trace("  " + program + ": " + line);
    if (is_chatter(line)) continue;
    if (!quote.empty()) quote += "; ";
    quote += line;
  }
  if (quote.size() > kMaxQuotedOutput) {
    std::size_t cut = quote.size() - kMaxQuotedOutput;
    while (cut < quote.size() && (static_cast<unsigned char>(quote[cut]) & 0xC0) == 0x80) ++cut;
    quote = "..." + quote.substr(cut);
  }
  return quote;
}

}  // namespace parvello::office
