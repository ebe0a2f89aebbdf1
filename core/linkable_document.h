// LinkableDocument: a document as the linker sees it.
//
// Linking needs few things of a document: its text, cut into units that no
// citation crosses (a paragraph, a note, a cell), the links it holds, a way
// to add a link over a stretch of a unit's text, and a way to write the
// result and its PDF. A Word document and a column of a workbook are the two
// documents Parvello links (word/docx_linkable.h, excel/xlsx_linkable.h);
// a build that drives Word or Excel would implement the same interface.
//
// A document is opened on a working copy of the user's file and never
// writes the user's file: save_as and export_pdf write where they are told.
// Every member that can fail returns a Status or a Result whose message says
// what failed, in words a user understands.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/status.h"

namespace parvello {

// Which linker a document belongs to. The two differ where their documents
// differ: running text against whole cells, and the link paths of each.
enum class LinkerKind { word, excel };

// The stories of a document, in reading order.
enum class Story { body, footnotes, endnotes, cells };

struct TextUnit {
  Story story = Story::body;
  long number = 0;       // the paragraph, note or row, from 1
  std::string location;  // "Paragraph 3", "Footnote 1", "Row 7"
  std::string text;      // UTF-8
  // Set when the unit's text cannot be read, with the reason (a formula
  // whose result the file does not hold); such a unit is reported, not
  // scanned.
  std::optional<std::string> unreadable;
};

// A link to add: over bytes [start, end) of a unit's text (a cell's link
// always covers the whole cell), to `target`, a path relative to the chosen
// document's folder with "#page=N" for a page.
struct NewLink {
  std::size_t unit = 0;  // index into text_units()
  std::size_t start = 0;
  std::size_t end = 0;
  std::string target;
  std::string tooltip;
  bool hidden = false;  // black and not underlined, instead of the usual link look
};

// A link the document holds: its path (escapes decoded) and what follows
// the path's "#", kept as it is when the link moves.
struct DocumentLink {
  std::size_t id = 0;  // for set_link_path
  std::string path;
  std::optional<std::string> fragment;
};

class LinkableDocument {
 public:
  virtual ~LinkableDocument() = default;

  virtual LinkerKind kind() const = 0;
  // The file the user chose; links are relative to its folder until saved.
  virtual const std::string& chosen_path() const = 0;

  // The units, in reading order: body paragraphs (table cells included),
  // then footnotes, then endnotes; or the cells of the chosen column below
  // its header row.
  [[nodiscard]] virtual Result<std::vector<TextUnit>> text_units() = 0;

  // Adds the link; the target as the document stores it (a workbook escapes
  // "#" and "%" of file names, for instance). Refused, with the reason and
  // nothing changed, where the document cannot hold a link there.
  [[nodiscard]] virtual Result<std::string> add_link(const NewLink& link) = 0;

  // The links whose relative paths must follow the document when it is
  // written to another folder: every link of a Word document's stories, the
  // links the linker made in a workbook.
  [[nodiscard]] virtual Result<std::vector<DocumentLink>> links() = 0;
  // Points a link at another path, its fragment kept.
  [[nodiscard]] virtual Status set_link_path(std::size_t id, const std::string& path) = 0;

  // Writes the document to `path` in one step; with Replace::no, refused
  // when a file appeared there.
  [[nodiscard]] virtual Status save_as(const std::string& path, Replace replace) = 0;
  // Writes a PDF of the document as it is now at `path` (a temporary file
  // of the run's, replaced), for the run to check its links and put in place.
  [[nodiscard]] virtual Status export_pdf(const std::string& path) = 0;
};

}  // namespace parvello
