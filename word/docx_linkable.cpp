/*
 * Opens a private copy of a Word document, hands out its text as units, puts links on byte ranges
 * of those units and writes the result to a chosen path. text_units() fills places_, which
 * add_link() indexes by unit number, and links() fills links_, which set_link_path() indexes by
 * id, so each listing has to run before the edits that refer to it. Standard exceptions from the
 * document layer are caught inside the public operations and come back as a Status.
 */
#include "word/docx_linkable.h"

#include <filesystem>

#include "core/link_paths.h"
#include "core/link_targets.h"
#include "core/text.h"
#include "core/trace.h"
#include "office/files/office_error.h"
#include "office/files/output_plan.h"

namespace fs = std::filesystem;

namespace parvello {

namespace {

// Word colours are BGR values: 0xFF0000 is blue.
constexpr long kBlue = 16711680;
constexpr long kBlack = 0;

// Splits a file name into stem and extension (with its dot); a leading dot
// belongs to the stem.
std::pair<std::string, std::string> split_extension(const std::string& name) {
  // Only the last dot counts: "brief.v2.docx" gives "brief.v2" and ".docx", while ".docx" stays
  // whole with an empty extension.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

TextUnit unit_of(Story story, long number, const char* label, std::string text) {
  return TextUnit{story, number, std::string(label) + " " + std::to_string(number), std::move(text), std::nullopt};
}

}  // namespace

// folder_ is declared before document_, so the document is destroyed before the folder that holds
// its file. Keep that order of members.
DocxLinkable::DocxLinkable(std::string chosen_path, PrivateFolder folder, std::string working_copy_path,
                           std::unique_ptr<office::DocxDocument> document)
    : chosen_path_(std::move(chosen_path)),
      folder_(std::move(folder)),
      working_copy_path_(std::move(working_copy_path)),
      document_(std::move(document)) {}

Result<std::unique_ptr<DocxLinkable>> DocxLinkable::open(Env& env, const std::string& chosen_path, LinkMode mode) {
  const std::string chosen = absolute_path(chosen_path, native_path_style());
  trace("");
  trace("=== OPENING DOCUMENT ===");
  trace("  Chosen: " + chosen);
  // The copy lives in a folder of our own, so that a read-only folder or a
  // run that dies leaves nothing beside the user's document.
  Result<PrivateFolder> folder = env.make_private_folder("word-copy");
  if (!folder.ok()) return folder.status().with_context("Could not open document");
  // In Bates mode "brief.docx" is copied as "brief_with_bates_links.docx"; a name without an
  // extension just gets the suffix.
  const auto [stem, extension] = split_extension(fs::path(chosen).filename().string());
  const std::string copy =
      folder->file(stem + (mode == LinkMode::bates ? "_with_bates_links" : "_with_links") + extension);
  try {
    // Thrown rather than returned, so that it gets the same trace and message prefix as a failed
    // copy or a failed open.
    if (env.kind_of(chosen) != FileKind::regular) throw office::OfficeError("File does not exist: " + chosen);
    office::throw_if_failed(env.copy_file(chosen, copy, Replace::no));
    std::unique_ptr<office::DocxDocument> document = office::DocxDocument::open(env, copy, false);
    trace("  Working copy: " + copy);
    // While the copy is worked on its relative links resolve against the
    // chosen document's folder, as the links the scan writes do.
    document->set_hyperlink_base(folder_of(chosen, native_path_style().flavour));
    // The constructor is private, so std::make_unique cannot reach it. The folder changes hands
    // only here; on an earlier failure it is still the local one and goes on return.
    return std::unique_ptr<DocxLinkable>(
        new DocxLinkable(chosen, std::move(folder).value(), copy, std::move(document)));
  } catch (const std::exception& e) {
    trace(std::string("Error opening document: ") + e.what());
    // The working copy is ours; the user knows the file they chose.
    return Status::failed("Could not open document: " + replace_all(e.what(), copy, chosen));
  }
}

// Appends one entry to places_ for each one added to units, so that a unit's index in the returned
// list is also its index in places_.
void DocxLinkable::add_story_units(office::Story story, std::vector<TextUnit>& units) {
  const bool body = story == office::Story::main;
  const long count = body ? document_->paragraph_count() : document_->note_count(story);
  const Story kind = body ? Story::body : story == office::Story::footnotes ? Story::footnotes : Story::endnotes;
  const char* label = body ? "Paragraph" : story == office::Story::footnotes ? "Footnote" : "Endnote";
  for (long i = 0; i < count; ++i) {
    const office::Span span = body ? document_->paragraph(i) : document_->note(story, i);
    std::string text = document_->text(story, span);
    // Takes its copy of the text before the next line moves the string away.
    places_.push_back({story, span.start, text});
    units.push_back(unit_of(kind, i + 1, label, std::move(text)));
  }
}

Result<std::vector<TextUnit>> DocxLinkable::text_units() {
  std::vector<TextUnit> units;
  // Unit numbers count from the start of this listing; entries left from an earlier call would
  // shift them all.
  places_.clear();
  try {
    // The index runs on across the stories: with 10 paragraphs and 2 footnotes, unit 10 is the
    // first footnote and unit 12 the first endnote.
    for (office::Story story : {office::Story::main, office::Story::footnotes, office::Story::endnotes}) {
      add_story_units(story, units);
    }
  } catch (const std::exception& e) {
    return Status::corrupt(e.what());
  }
  return units;
}

Result<std::string> DocxLinkable::add_link(const NewLink& link) {
  if (link.unit >= places_.size()) return Status::invalid_argument("No such text unit");
  const Place& place = places_[link.unit];
  const std::string_view text = place.text;
  // Offsets in the link are bytes, spans are characters. In "§ 5 Ex 1" the "§" takes two bytes, so
  // "Ex 1" starts at byte 5 but character 4; with the unit at 200 the anchor is 204 to 208, its
  // end exclusive. link.start must lie within the text and not pass link.end.
  const long first = place.start + static_cast<long>(utf8_length(text.substr(0, link.start)));
  const long last = first + static_cast<long>(utf8_length(text.substr(link.start, link.end - link.start)));
  const office::Span anchor{first, last};
  const LinkTarget target = split_link_target(link.target);
  std::optional<std::string> sub_address;
  if (target.page) sub_address = "page=" + std::to_string(*target.page);
  const std::string shown(text.substr(link.start, link.end - link.start));
  try {
    const office::HyperlinkRef added =
        document_->add_hyperlink(place.story, anchor, target.path, sub_address, shown, link.tooltip);
    try {
      document_->set_color(place.story, anchor, link.hidden ? kBlack : kBlue);
      document_->set_underline(place.story, anchor, !link.hidden);
    } catch (const std::exception&) {
      // A link without its look would pass for plain text: it goes too.
      document_->remove_hyperlink(added);
      // Passes the styling error on to the outer catch, which reports it as a refusal.
      throw;
    }
  } catch (const std::exception& e) {
    return Status::refused(e.what());
  }
  return link.target;
}

Result<std::vector<DocumentLink>> DocxLinkable::links() {
  std::vector<DocumentLink> listed;
  try {
    // Replaces the previous listing, so ids from an earlier call may now mean other links.
    links_ = document_->hyperlinks();
    for (std::size_t id = 0; id < links_.size(); ++id) {
      const std::string stored = document_->hyperlink_target(links_[id]);
      const std::size_t hash = stored.find('#');
      // Split first, decoded second: an encoded "%23" in a file name is not taken for the start of
      // the fragment. "Exhibit%20A.pdf#page=3" gives the path "Exhibit A.pdf" and the fragment
      // "page=3", which is left undecoded.
      DocumentLink link{id, percent_decoded(stored.substr(0, hash)), std::nullopt};
      if (hash != std::string::npos) link.fragment = stored.substr(hash + 1);
      listed.push_back(std::move(link));
    }
  } catch (const std::exception& e) {
    return Status::corrupt(std::string("Could not read the links of the document: ") + e.what());
  }
  return listed;
}

Status DocxLinkable::set_link_path(std::size_t id, const std::string& path) {
  // Before links() has run the list is empty, so every id is turned down here.
  if (id >= links_.size()) return Status::invalid_argument("No such link");
  try {
    document_->set_hyperlink_address(links_[id], path);
  } catch (const std::exception& e) {
    return Status::failed(e.what());
  }
  return Status();
}

Status DocxLinkable::save_as(const std::string& path, Replace replace) {
  // The working copy's folder goes at clean-up, with whatever is in it.
  if (office::same_file(fs::absolute(path).parent_path().string(), folder_.path())) {
    return Status::refused("the working copy's temporary folder is removed at clean-up; choose another place: " +
                           path);
  }
  try {
    // Clears the base that open() set to the chosen document's folder. This has to precede the
    // write, or the saved file would carry that folder along; it is not set back afterwards.
    document_->set_hyperlink_base("");
    document_->save_as(path, replace);
  } catch (const std::exception& e) {
    return Status::io_error(e.what());
  }
  return Status();
}

// Exports the document as it stands without rewriting a link, so calls to set_link_path() meant
// for the PDF have to come first.
Status DocxLinkable::export_pdf(const std::string& path) {
  try {
    document_->export_pdf(path);
  } catch (const std::exception& e) {
    trace(std::string("PDF export failed: ") + e.what());
    return Status::failed(std::string("Could not export the PDF: ") + e.what());
  }
  return Status();
}

}  // namespace parvello
