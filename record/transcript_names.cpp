/*
 * Matches file names to transcript citations by cutting both into lower-case words and comparing
 * them from the front, so punctuation, spacing and letter case do not matter. The volume is
 * searched for separately in the raw name, because it may stand anywhere after the matched words.
 */
#include "record/transcript_names.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/regex.h"
#include "core/text.h"

namespace parvello::record {

namespace {

// The abbreviations of transcript citations and the ways files spell them out.
const std::map<std::string, std::set<std::string>>& written_out() {
  // Keys are in the form words_of produces: lower case, no period, a straight apostrophe.
  static const std::map<std::string, std::set<std::string>> forms = {
      {"dep", {"deposition", "depo"}},
      {"tr", {"transcript", "trans"}},
      {"hr'g", {"hearing", "hrg"}},
  };
  return forms;
}

// The words of a name, lower case, the right single quote read as an
// apostrophe; anything but letters, digits and apostrophes parts words.
std::vector<std::string> words_of(std::string_view text) {
  const std::string plain = to_lower_ascii(replace_all(text, "\u2019", "'"));
  std::vector<std::string> words;
  std::string word;
  for (char c : plain) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters and are kept, so an accented letter
    // does not split a name in two.
    if (u >= 0x80 || c == '\'' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The match runs one way: a cited "dep" fits a written "deposition", but a cited "deposition" does
// not fit a written "dep".
bool word_fits(const std::string& cited, const std::string& written) {
  if (cited == written) return true;
  auto forms = written_out().find(cited);
  return forms != written_out().end() && forms->second.contains(written);
}

std::string_view without_pdf(std::string_view name) {
  constexpr std::string_view kExtension = ".pdf";
  if (name.size() > kExtension.size() &&
      equals_ignore_case_ascii(name.substr(name.size() - kExtension.size()), kExtension)) {
    name.remove_suffix(kExtension.size());
  }
  return name;
}

}  // namespace

bool is_named_for(std::string_view file_name, std::string_view short_name) {
  const std::vector<std::string> cited = words_of(short_name);
  const std::vector<std::string> written = words_of(without_pdf(file_name));
  // Without the first test, a short name with no words would fit every file.
  if (cited.empty() || written.size() < cited.size()) return false;
  for (std::size_t i = 0; i < cited.size(); ++i) {
    if (!word_fits(cited[i], written[i])) return false;
  }
  return true;
}

std::optional<long long> volume_in_name(std::string_view file_name) {
  // The lookbehind keeps "vol" inside a longer word from counting, while "_vol_2" still passes.
  // Leading zeros are dropped, so "Vol. 02" gives 2.
  static const Regex kVolume(R"((?<![a-z])vol(?:ume)?[.\s_-]*0*(\d+)(?!\d))", Regex::Case::insensitive);
  std::optional<RegexMatch> match = kVolume.search(without_pdf(file_name));
  if (!match) return std::nullopt;
  return parse_ascii_digits(match->group(1));
}

}  // namespace parvello::record
