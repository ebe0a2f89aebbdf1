// Fuzzes the .docx layer the way the Word linker uses it: open a document,
// read the text of its three stories, link the citations it holds (its first
// few characters when it holds none) and colour them, save it under a new
// name and open the output again.
//
// What must hold for any input:
//   - the document is opened or refused with an OfficeError, nothing else;
//   - a link leaves the text as it was and covers exactly its anchor; a
//     refused link leaves the text as it was too;
//   - the save writes a file that opens again with the same text and every
//     link where it was put, with its target; a failed save leaves no output;
//   - the input file is never changed.
#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/citation_scan.h"
#include "core/text.h"
#include "fuzz/fuzz_support.h"
#include "office/docx/docx_document.h"
#include "office/files/office_error.h"
#include "office/files/system_env.h"

namespace {

using parvello::office::DocxDocument;
using parvello::office::HyperlinkRef;
using parvello::office::OfficeError;
using parvello::office::Span;
using parvello::office::Story;
using parvello::fuzz::require;

constexpr std::array<Story, 3> kStories = {Story::main, Story::footnotes, Story::endnotes};

// Enough links to cover several paragraphs and notes, few enough that an
// input with thousands of citations still runs quickly.
constexpr std::size_t kMaxLinks = 16;
// When no citation is found, this many characters of the first paragraph
// stand in for one.
constexpr long kStandInLength = 6;
constexpr long kBlue = 16711680;

// Link targets as the linker makes them: relative paths with spaces, "#",
// "%", a colon and letters outside ASCII, each with a page or without.
constexpr std::array<const char*, 5> kAddresses = {
    "Ex. 5.pdf", "Exhibits/Ex. 12A - Contract.pdf", "../Ex_C #1 100%.pdf", "Ex.17.a:b.pdf",
    "Exhibits/Ex. 7 \xE2\x80\x93 \xC3\x9C" "bersicht.pdf"};

struct Anchor {
  Story story;
  Span span;
};

struct Placed {
  HyperlinkRef link;
  Span span;
  std::string target;
};

bool operator==(const Span& a, const Span& b) { return a.start == b.start && a.end == b.end; }

// The whole text of each story, with its paragraph and note counts.
std::vector<std::string> snapshot(const DocxDocument& document) {
  std::vector<std::string> texts;
  for (Story story : kStories) {
    texts.push_back(document.text(story, {0, document.story_length(story)}));
  }
  texts.push_back(std::to_string(document.paragraph_count()) + " paragraphs, " +
                  std::to_string(document.note_count(Story::footnotes)) + " footnotes, " +
                  std::to_string(document.note_count(Story::endnotes)) + " endnotes");
  return texts;
}

// The written citations of one stretch of a story, in characters of the
// story.
void find_citations(const DocxDocument& document, Story story, Span within,
                    std::vector<Anchor>& anchors) {
  const std::string text = document.text(story, within);
  for (const parvello::CitedExhibit& cited : parvello::find_exhibit_citations(text)) {
    if (anchors.size() == kMaxLinks) return;
    if (!cited.written) continue;
    const std::string_view citation = std::string_view(text).substr(cited.start, cited.end - cited.start);
    long start = within.start + static_cast<long>(parvello::utf8_length(std::string_view(text).substr(0, cited.start)));
    long end = start + static_cast<long>(parvello::utf8_length(citation));
    bool overlaps = std::any_of(anchors.begin(), anchors.end(), [&](const Anchor& a) {
      return a.story == story && a.span.start < end && start < a.span.end;
    });
    if (!overlaps) anchors.push_back({story, {start, end}});
  }
}

std::vector<Anchor> choose_anchors(const DocxDocument& document) {
  std::vector<Anchor> anchors;
  for (long i = 0; i < document.paragraph_count() && anchors.size() < kMaxLinks; ++i) {
    find_citations(document, Story::main, document.paragraph(i), anchors);
  }
  for (Story story : {Story::footnotes, Story::endnotes}) {
    for (long i = 0; i < document.note_count(story) && anchors.size() < kMaxLinks; ++i) {
      find_citations(document, story, document.note(story, i), anchors);
    }
  }
  if (!anchors.empty()) return anchors;
  for (long i = 0; i < document.paragraph_count(); ++i) {
    Span paragraph = document.paragraph(i);
    long visible = paragraph.end - paragraph.start - 1;  // the paragraph mark excluded
    if (visible > 0) return {{Story::main, {paragraph.start, paragraph.start + std::min(visible, kStandInLength)}}};
  }
  return anchors;
}

// Links the anchors, the last first as the scan does, and checks each link.
std::vector<Placed> link_anchors(DocxDocument& document, const std::vector<Anchor>& anchors,
                                 const std::vector<std::string>& before) {
  std::vector<Placed> placed;
  for (std::size_t i = anchors.size(); i-- > 0;) {
    const Anchor& anchor = anchors[i];
    const std::string shown = document.text(anchor.story, anchor.span);
    const std::string address = kAddresses[i % kAddresses.size()];
    std::optional<std::string> page;
    if (i % 2 == 0) page = "page=" + std::to_string(i + 1);
    try {
      HyperlinkRef link =
          document.add_hyperlink(anchor.story, anchor.span, address, page, shown, "Link to " + address);
      require(document.hyperlink_span(link) == anchor.span, "a link does not cover its anchor");
      placed.push_back({link, anchor.span, document.hyperlink_target(link)});
      document.set_color(anchor.story, anchor.span, kBlue);
      document.set_underline(anchor.story, anchor.span, true);
    } catch (const OfficeError&) {
      // Refused (inside a field, across paragraphs, ...): checked below.
    }
    require(snapshot(document) == before, "linking changed the text");
  }
  return placed;
}

void check_output(const std::string& output, const std::vector<std::string>& before,
                  const std::vector<Placed>& placed) {
  std::unique_ptr<DocxDocument> reopened;
  try {
    reopened = DocxDocument::open(parvello::office::system_env(), output, true);
  } catch (const OfficeError& e) {
    parvello::fuzz::invariant_broken(std::string("the saved document does not open again: ") + e.what());
  }
  require(snapshot(*reopened) == before, "the saved document's text differs");
  for (const Placed& p : placed) {
    try {
      require(reopened->hyperlink_target(p.link) == p.target, "a saved link lost its target");
      require(reopened->hyperlink_span(p.link) == p.span, "a saved link moved");
    } catch (const OfficeError& e) {
      parvello::fuzz::invariant_broken(std::string("a saved link is missing: ") + e.what());
    }
  }
}

void run(const std::string& input, const std::string& output) {
  std::unique_ptr<DocxDocument> document;
  try {
    document = DocxDocument::open(parvello::office::system_env(), input, false);
  } catch (const OfficeError&) {
    return;  // refused with a message: what a bad file gets
  }
  const std::vector<std::string> before = snapshot(*document);
  const std::vector<Placed> placed = link_anchors(*document, choose_anchors(*document), before);
  try {
    document->save_as(output);
  } catch (const OfficeError&) {
    require(!std::filesystem::exists(output), "a failed save left an output behind");
    return;
  }
  document.reset();
  check_output(output, before, placed);
  parvello::fuzz::keep_output(input, output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  parvello::fuzz::fuzz_package(data, size, "docx", "document", run);
  return 0;
}
