// The filing PDF: a linked document and the exhibits it cites, in one file
// whose links stay inside it.
//
// Courts and e-filing systems want one PDF: browsers refuse links to local
// files, and a filing may hold no link to a file outside itself. The filing
// PDF is the document's own PDF followed by every exhibit its links name,
// each once:
//   - exhibit mode: the exhibit files in exhibit order (numbers ascending,
//     then letters) or in the order the document first cites them; a file
//     that is not a PDF (.docx, .doc, .xlsx, .xls, .pptx, .odt, .txt, .jpg,
//     .png, .tif) is converted by LibreOffice first;
//   - Bates mode: the production PDFs holding cited pages, in Bates order.
// Every link of the document to an exhibit becomes a link to a page of the
// filing (the exhibit's first page, or the cited page); links to the web
// stay, links to any other file are removed, and so are the exhibits' own
// links to files outside. Bookmarks: one for the document (its own
// bookmarks under it) and one per exhibit ("Ex. 5 — Letter.pdf", its own
// bookmarks under it). Page labels: the document keeps its numbers, an
// exhibit's pages read "Ex. 5-1", "Ex. 5-2", ... (in Bates mode, each page
// its Bates number). With slip sheets, a page "EXHIBIT 5" stands before
// each exhibit, and its bookmark and label point there. An exhibit that
// cannot be included (missing, not convertible, encrypted, damaged) gets a
// sheet naming it and saying why, its links lead there, and it is listed.
//
//   build_filing_pdf(request)
//     Result: the file written and what it holds; invalid_argument when the
//     output would replace one of its inputs; corrupt when the document's
//     PDF cannot be read; io_error when the filing cannot be written. The
//     file appears whole at its path or not at all.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/status.h"

namespace parvello::office {

enum class ExhibitOrder {
  by_number,    // numbers ascending, then letters, then files that name no exhibit
  by_citation,  // the order in which the document's PDF first links to each
};

// One link of the document, as the linker wrote it.
struct FilingLink {
  std::string target;  // as written: a path relative to the document [+ "#page=N"]
  std::string file;    // the absolute path of the file it names
};

struct FilingRequest {
  std::string document_pdf;    // the linked document's PDF
  std::string document_title;  // its bookmark ("Brief")
  std::vector<FilingLink> links;
  std::string bates_prefix;  // Bates mode when not empty; the order is then Bates order
  ExhibitOrder order = ExhibitOrder::by_number;
  bool slip_sheets = false;
  std::string output;
};

// One exhibit of the filing; pages are counted from 1 in the filing.
struct FiledExhibit {
  std::string title;  // "Ex. 5", or in Bates mode "VORNA_000001–VORNA_000050"
  std::string file;
  bool included = false;     // false: a sheet stands for it, saying why
  int first_page = 0;        // its first page (or the sheet standing for it)
  int last_page = 0;
  std::optional<int> slip_sheet_page;
};

// Something the user should know about the filing: the file concerned and
// what became of it.
struct FilingProblem {
  std::string file;
  std::string message;
};

struct FilingResult {
  std::string path;
  long long size = 0;  // bytes
  int page_count = 0;
  int document_pages = 0;
  int links_made = 0;  // links of the document that now lead into the filing
  std::vector<FiledExhibit> exhibits;
  std::vector<FilingProblem> problems;
};

Result<FilingResult> build_filing_pdf(const FilingRequest& request);

}  // namespace parvello::office
