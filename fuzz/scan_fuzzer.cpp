// Fuzzes citation recognition over any text: the exhibit style in both its
// flavours (running text and whole cells) and the Bates style, as a run
// builds them (link/style_registry.h), with the resolution of what they find
// in a small exhibit folder.
//
// The input is read as lines: the Bates prefix, an example page citation,
// the example's page number, and then the text that is scanned (which may
// hold more lines). A missing line is empty.
//
// What must hold for any input:
//   - nothing throws: finding and resolving are documented never to, and a
//     setting that cannot be used is refused with a Status;
//   - every citation lies within the text, on character boundaries, is the
//     text at its place, and slices back out of the text by the character
//     positions the Word adapter uses;
//   - every exhibit citation has a non-empty identifier, and one that begins
//     at its lead gives that identifier again from its own text alone; a
//     Bates citation holds the number it cites, or says it cannot be read;
//   - a page is counted from 1;
//   - every file a citation resolves to lies in the exhibit folder and is
//     named for an exhibit, or is a Bates PDF of the folder, with a page
//     counted from 1.
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bates_production.h"
#include "core/citation_scan.h"
#include "core/citation_style.h"
#include "core/text.h"
#include "fuzz/fuzz_support.h"
#include "link/style_registry.h"
#include "office/files/system_env.h"

namespace {

using parvello::Citation;
using parvello::CitationStyle;
using parvello::LinkerKind;
using parvello::fuzz::require;

// The exhibit folder: files each name form can name, with partial matches,
// near misses ("Ex. 10" for "Ex. 1"), a sub-folder and two Bates PDFs.
constexpr const char* kExhibitFiles[] = {
    "Ex. 1.pdf",      "Ex. 10.pdf",     "Ex. 5A.pdf",          "Ex. 5A - Letter.pdf",
    "Ex.12.pdf",      "Ex 3.docx",      "Ex_C.pdf",            "Exhibit 7 - Contract.pdf",
    "Exhibit_B.pdf",  "VORNA_000001.pdf", "VORNA_000050.pdf"};
constexpr const char* kExhibitSubFolder = "Exhibit 20";

// Longer page numbers than this are no page number (and would overflow).
constexpr std::size_t kMaxPageDigits = 18;

struct Input {
  std::string bates_prefix;
  std::string example_citation;
  std::string example_page;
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
  input.example_page = next_line(bytes);
  if (input.example_page.size() > kMaxPageDigits) input.example_page.clear();
  input.text = std::string(bytes);
  return input;
}

const std::string& exhibit_folder() {
  static const std::string folder = [] {
    std::string path = parvello::fuzz::scratch_file("exhibits");
    std::filesystem::create_directories(path + "/" + kExhibitSubFolder);
    for (const char* name : kExhibitFiles) std::ofstream(path + "/" + name) << "";
    return path;
  }();
  return folder;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A citation lies within the text, on character boundaries, and the Word
// adapter's character positions slice it back out.
void check_place(std::string_view text, const Citation& citation) {
  require(citation.start <= citation.end && citation.end <= text.size(), "a citation lies outside the text");
  const std::string_view at = text.substr(citation.start, citation.end - citation.start);
  require(at == citation.text, "a citation is not the text at its place");
  require(citation.start == text.size() || !is_continuation_byte(text[citation.start]),
          "a citation begins inside a character");
  require(citation.end == text.size() || !is_continuation_byte(text[citation.end]),
          "a citation ends inside a character");
  const std::size_t first = parvello::utf8_length(text.substr(0, citation.start));
  const std::size_t last = first + parvello::utf8_length(at);
  require(parvello::utf8_substr(text, first, last) == at, "a citation does not slice back out by characters");
  require(!citation.page || *citation.page >= 1, "a citation's page is not counted from 1");
}

void check_resolution(CitationStyle& style, const Citation& citation, const std::string& prefix) {
  parvello::Result<parvello::Resolution> resolved = style.resolve(citation);
  require(resolved.ok(), "the exhibit folder could not be read");
  require(!resolved->page || *resolved->page >= 1, "a link's page is not counted from 1");
  require(!resolved->file || (!resolved->matches.empty() && resolved->matches.front() == *resolved->file),
          "the linked file is not the first file named");
  for (const std::string& match : resolved->matches) {
    const std::filesystem::path found(match);
    require(found.parent_path() == exhibit_folder(), "a file found lies outside the exhibit folder");
    const std::string name = found.filename().string();
    if (citation.kind == "bates") {
      require(parvello::to_lower_ascii(name).rfind(parvello::to_lower_ascii(prefix), 0) == 0,
              "a Bates citation names a file of another prefix");
    } else {
      require(name.rfind("Ex", 0) == 0, "a file found is not named for an exhibit");
    }
  }
}

void check_citation(CitationStyle& style, std::string_view text, const Citation& citation,
                    const std::string& prefix) {
  check_place(text, citation);
  if (citation.kind == "exhibit" || citation.kind == "short_name") {
    require(citation.identifier && !citation.identifier->empty(), "an exhibit citation has no identifier");
  } else if (citation.kind != "id") {
    require(citation.kind == "bates", "a citation of no style in force");
    require(citation.number.has_value() != citation.reason.has_value(), "a Bates citation holds no number");
    if (citation.number) {
      require(citation.text.find_first_of("0123456789") != std::string::npos, "a Bates citation shows no digits");
    }
  }
  check_resolution(style, citation, prefix);
}

// Every written citation that begins at its lead gives its identifier again
// from its own text alone.
void check_identifiers(std::string_view text) {
  for (const parvello::CitedExhibit& cited : parvello::find_exhibit_citations(text)) {
    require(cited.start <= cited.end && cited.end <= text.size(), "a cited exhibit lies outside the text");
    if (!cited.written || !cited.with_lead) continue;
    std::optional<std::string> again =
        parvello::extract_exhibit_identifier(text.substr(cited.start, cited.end - cited.start));
    require(again && !again->empty(), "a citation's identifier is not found in it again");
  }
}

// The styles of a run with these options; none when the options are
// refused (as a run is), which must say why.
void scan(const parvello::LinkOptions& options, LinkerKind kind, const std::string& text) {
  parvello::Env& env = parvello::office::system_env();
  parvello::Result<parvello::LinkSettings> settings = parvello::LinkSettings::check(options);
  if (!settings.ok()) {
    require(!settings.status().message().empty(), "settings were refused without a reason");
    return;
  }
  parvello::PageCounts page_counts;
  auto styles = parvello::styles_in_force({*settings, kind, env, page_counts});
  require(styles.ok(), "the styles could not be built on a readable folder");
  std::vector<parvello::ScannedUnit> units = {parvello::ScannedUnit{parvello::Story::body, 1, text, {}}};
  std::vector<std::string> names;
  parvello::ScanContext context{units, names};
  for (auto& style : *styles) {
    const bool may = style->may_cite(text);
    const std::vector<Citation> found = style->find(text, context);
    require(may || found.empty(), "a text passed over by the first test holds citations");
    for (const Citation& citation : found) check_citation(*style, text, citation, settings->bates_prefix());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input input = read_input(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    parvello::LinkOptions exhibits;
    exhibits.exhibit_folder = exhibit_folder();
    parvello::LinkOptions pages = exhibits;
    pages.page_links = true;
    pages.page_example = input.example_citation;
    pages.page_number = input.example_page;
    parvello::LinkOptions bates = exhibits;
    bates.mode = parvello::LinkMode::bates;
    bates.bates_prefix = input.bates_prefix;
    for (LinkerKind kind : {LinkerKind::word, LinkerKind::excel}) {
      scan(exhibits, kind, input.text);
      scan(pages, kind, input.text);
      scan(bates, kind, input.text);
    }
    check_identifiers(input.text);
    // A prefix no pattern can be made of is refused above; making its
    // pattern must still not throw.
    static_cast<void>(parvello::bates_citation_pattern(input.bates_prefix));
  } catch (const std::exception& e) {
    parvello::fuzz::invariant_broken(std::string("recognition threw: ") + e.what());
  }
  return 0;
}
