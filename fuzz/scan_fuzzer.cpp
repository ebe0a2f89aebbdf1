// Fuzzes citation recognition over any text, in both linkers' variants:
// exhibit citations, Bates citations and page citations, and the lookup of
// the files they name in a small exhibit folder.
//
// The input is read as lines: the Bates prefix, an example page citation,
// the example's page number, and then the text that is scanned (which may
// hold more lines). A missing line is empty.
//
// What must hold for any input:
//   - nothing throws: recognition and matching are documented never to;
//   - every match lies within the text, on character boundaries, and slices
//     back out of the text by the character positions the Word scan uses;
//   - every exhibit citation has a non-empty identifier, extracted again
//     from the citation alone; a Bates citation holds the digits it cites;
//   - every file found lies in the exhibit folder and is named for an
//     exhibit; every Bates page is counted from 1; every page citation has an
//     identifier and lies within its text.
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/citation_engine.h"
#include "core/folder_listing.h"
#include "core/regex.h"
#include "core/text.h"
#include "fuzz/fuzz_support.h"

namespace {

using parvello::BatesMatch;
using parvello::CitationEngine;
using parvello::LinkerKind;
using parvello::MatchResult;
using parvello::Regex;
using parvello::RegexMatch;
using parvello::fuzz::require;

// The exhibit folder: files each pattern and prefix form can name, with
// partial matches, near misses ("Ex. 10" for "Ex. 1") and two Bates PDFs.
constexpr const char* kExhibitFiles[] = {
    "Ex. 1.pdf",      "Ex. 10.pdf",     "Ex. 5A.pdf",          "Ex. 5A - Letter.pdf",
    "Ex.12.pdf",      "Ex 3.docx",      "Ex_C.pdf",            "Exhibit 7 - Contract.pdf",
    "Exhibit_B.pdf",  "Exhibit 20",     "VORNA_000001.pdf",    "VORNA_000050.pdf"};

// The stretch after a citation in which the Word scan looks for its page.
constexpr std::size_t kPageContextLength = 150;
// Longer page numbers than this are no page number (and would overflow).
constexpr std::size_t kMaxPageDigits = 18;

struct Input {
  std::string bates_prefix;
  std::string example_citation;
  std::optional<long long> example_page;
  std::string text;
};

std::string next_line(std::string_view& rest) {
  std::size_t end = rest.find('\n');
  std::string line(rest.substr(0, end));
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

Input read_input(std::string_view bytes) {
  Input input;
  input.bates_prefix = parvello::trim(next_line(bytes));
  input.example_citation = next_line(bytes);
  std::string page = next_line(bytes);
  if (parvello::is_ascii_digits(page) && page.size() <= kMaxPageDigits) input.example_page = std::stoll(page);
  input.text = std::string(bytes);
  return input;
}

const std::string& exhibit_folder() {
  static const std::string folder = [] {
    std::string path = parvello::fuzz::scratch_file("exhibits");
    std::filesystem::create_directories(path);
    for (const char* name : kExhibitFiles) std::ofstream(path + "/" + name) << "";
    return path;
  }();
  return folder;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A match lies within the text, on character boundaries, and the Word
// scan's character positions slice it back out.
void check_match(std::string_view text, const RegexMatch& m) {
  require(m.start <= m.end && m.end <= text.size(), "a match lies outside the text");
  require(text.substr(m.start, m.end - m.start) == m.text(), "a match is not the text at its place");
  require(m.start == text.size() || !is_continuation_byte(text[m.start]), "a match begins inside a character");
  require(m.end == text.size() || !is_continuation_byte(text[m.end]), "a match ends inside a character");
  std::size_t first = parvello::utf8_length(text.substr(0, m.start));
  std::size_t last = first + parvello::utf8_length(m.text());
  require(parvello::utf8_substr(text, first, last) == m.text(), "a match does not slice back out by characters");
}

void check_in_order(const std::vector<RegexMatch>& matches) {
  for (std::size_t i = 1; i < matches.size(); ++i) {
    require(matches[i - 1].end <= matches[i].start, "matches overlap or run backwards");
  }
}

void check_files(const MatchResult& files) {
  for (const parvello::MatchItem& item : files) {
    const std::string* path = std::get_if<std::string>(&item);
    require(path != nullptr, "exhibit matching returned a Bates match");
    std::filesystem::path found(*path);
    require(found.parent_path() == exhibit_folder(), "a matched file lies outside the exhibit folder");
    require(found.filename().string().rfind("Ex", 0) == 0, "a matched file is not named for an exhibit");
  }
}

void check_page_citations(const CitationEngine& engine, std::string_view text) {
  for (const parvello::PageCitation& citation : engine.find_page_number_in_text(text)) {
    check_match(text, citation.occurrence);
    require(!citation.identifier.empty(), "a page citation has no identifier");
    require(citation.page >= 0, "a page citation cites a negative page");
  }
}

void scan_exhibits(CitationEngine& engine, const Input& input) {
  engine.set_target_folder(exhibit_folder());
  engine.set_link_mode(parvello::LinkMode::exhibit, "");
  engine.set_page_automation(true, input.example_citation, input.example_page);
  for (const Regex& pattern : engine.exhibit_patterns()) {
    std::vector<RegexMatch> matches = pattern.find_all(input.text);
    check_in_order(matches);
    for (const RegexMatch& m : matches) {
      check_match(input.text, m);
      require(m.groups.size() >= 2 && !m.group(1).empty(), "an exhibit citation has no identifier");
      std::optional<std::string> identifier = engine.extract_identifier(m.text());
      require(identifier && !identifier->empty(), "a citation's identifier is not found in it again");
      check_files(engine.find_matching_files(m.text()));
      std::size_t first = parvello::utf8_length(std::string_view(input.text).substr(0, m.start));
      std::size_t last = first + parvello::utf8_length(m.text());
      check_page_citations(engine, parvello::utf8_substr(input.text, first, last + kPageContextLength));
    }
  }
  // The Excel linker hands over whole cells.
  check_files(engine.find_matching_files(input.text));
  check_page_citations(engine, input.text);
}

void scan_bates(CitationEngine& engine, const Input& input) {
  // The folder's Bates PDFs are those of the prefix "VORNA_"; any other
  // prefix finds none, and its citations must still be matched safely.
  engine.set_target_folder(exhibit_folder());
  engine.set_link_mode(parvello::LinkMode::bates, input.bates_prefix);
  engine.build_bates_pdf_map();
  std::vector<Regex> patterns;
  try {
    patterns = engine.get_bates_patterns();
  } catch (const std::invalid_argument&) {
    // A prefix no pattern can be made of: matching must still not throw.
  }
  for (const Regex& pattern : patterns) {
    std::vector<RegexMatch> matches = pattern.find_all(input.text);
    check_in_order(matches);
    for (const RegexMatch& m : matches) {
      check_match(input.text, m);
      require(m.groups.size() >= 2 && parvello::is_ascii_digits(m.group(1)), "a Bates citation holds no number");
      for (const parvello::MatchItem& item : engine.find_matching_files(m.text())) {
        const BatesMatch* bates = std::get_if<BatesMatch>(&item);
        require(bates != nullptr, "Bates matching returned an exhibit file");
        require(bates->page >= 1, "a Bates page is not counted from 1");
        require(std::filesystem::path(bates->path).parent_path() == exhibit_folder(),
                "a Bates PDF lies outside the exhibit folder");
      }
    }
  }
  engine.find_matching_files(input.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CitationEngine word_exhibits(LinkerKind::word);
  static CitationEngine excel_exhibits(LinkerKind::excel);
  static CitationEngine word_bates(LinkerKind::word);
  static CitationEngine excel_bates(LinkerKind::excel);
  const Input input = read_input(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    scan_exhibits(word_exhibits, input);
    scan_exhibits(excel_exhibits, input);
    scan_bates(word_bates, input);
    scan_bates(excel_bates, input);
  } catch (const std::exception& e) {
    parvello::fuzz::invariant_broken(std::string("recognition threw: ") + e.what());
  }
  return 0;
}
