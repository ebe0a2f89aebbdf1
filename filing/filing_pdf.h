// The filing PDF: a linked document and every exhibit and record file it
// cites, in one file whose links stay inside it.
//
// Courts and e-filing systems want one PDF: browsers refuse links to local
// files, and a filing may hold no link to a file outside itself. The filing
// PDF is the document's own PDF followed by every exhibit its citations
// name, each once, whether the citation got a link or not (an exhibit that
// a range only implies, "Exs. 3–5" for Ex. 4, is in it too):
//   - exhibit mode: the exhibits in exhibit order (numbers ascending, then
//     letters) or in the order the document first cites them; a file that is
//     not a PDF (.docx, .doc, .xlsx, .xls, .pptx, .odt, .txt, .rtf) is
//     converted by LibreOffice first, and an image (.jpg, .png, .tif) is set
//     on a page of the document's page size, centred and scaled to fit;
//   - Bates mode: the production PDFs holding cited pages, in Bates order.
// After the exhibits come the record files that hold cited record pages,
// each once, in record order; each page reads its record number ("ROA.123",
// or the file's own label for a page the record does not number) and each
// file has one bookmark ("Record: ROA.1-500.pdf"). A record file gets no slip
// sheet: its pages carry their numbers.
// Every link of the document to an exhibit or a record file becomes a link
// to a page of the filing (the file's first page, or the cited page); links to the web
// stay, links to any other file are removed, and so are the exhibits' own
// links to files outside and all active content (office/pdf/active_content.h).
// Bookmarks: one for the document (its own bookmarks under it) and one per
// exhibit ("Ex. 5 — Letter.pdf", its own bookmarks under it). Page labels:
// the document keeps its numbers, an exhibit's pages read "Ex. 5-1",
// "Ex. 5-2", ... (in Bates mode, each page its Bates number). With slip
// sheets, a page "EXHIBIT 5" stands before each exhibit, and its bookmark
// and label point there. Added pages have the size of the document's first
// page.
//
// Under a court's profile (filing/court_profile.h) whose size or page cap
// the filing would break, the filing is written as volumes instead
// (filing/volumes.h): "Brief - Filing - Vol. 1.pdf", ... beside where it
// would have been, all of them or none. The document's links to pages of
// another volume go to that volume's file, which browsers' viewers do not
// follow: a warning says so. The court's other rules: where it allows no
// link outside the file, links to web addresses go too (a warning); where
// it requires PDF/A, the filing is written so; and what its preflight
// (preflight.h) finds in each file written is a problem.
//
// With OCR, the pages of exhibits and record files that show an image but
// hold no text are read by OCRmyPDF, all in one run, before they go in
// (exhibit_files.h), so that the filing's links, bookmarks and labels are
// added to the result; an exhibit whose OCR failed goes in without text,
// and that is a problem.
// As PDF/A, the filing is written PDF/A-2b (office/pdf/pdfa.h) with its
// links, bookmarks and labels; a font that is not embedded keeps it from
// being one, and each such font is a problem of the file that uses it.
//
// An exhibit that cannot be included (no file in the exhibit folder,
// missing, empty, damaged, encrypted, not convertible, not a regular file)
// gets a sheet that says so in plain words ("EXHIBIT 8 — not found in the
// exhibit folder"); its links lead there. Each such exhibit, and anything
// else the filing lacks (a link removed, a cited page it does not have,
// bookmarks cut short), is a problem: a filing with a problem is
// incomplete. What the filer should know of a filing that is whole (active
// content removed, an exhibit that is a link to a file outside its folder)
// is a warning.
//
//   build_filing_pdf(env, request)
//     Result: the file written and what it holds; invalid_argument when the
//     output would replace one of its inputs; not_found when the document's
//     PDF does not exist, and when OCR is asked and its tools are not
//     installed ("OCR needs ocrmypdf and tesseract-ocr (Debian packages
//     ...): ..."); corrupt when the document's PDF cannot be read; io_error
//     when the filing cannot be written. The file appears whole at its path
//     or not at all.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/status.h"
#include "filing/court_profile.h"

namespace parvello::filing {

enum class ExhibitOrder {
  by_number,    // numbers ascending, then letters, then files that name no exhibit
  by_citation,  // the order in which the document first cites each
};

// One citation of the document that names an exhibit or a record file.
struct FilingCitation {
  std::string file;        // the cited file's absolute path; "" when the exhibit has no file
  std::string identifier;  // the exhibit as cited ("8"); what names an exhibit without a file
  std::string target;      // the link written for it (a path relative to the
                           // document [+ "#page=N"]); "" when it got none
};

// A record file that holds cited record pages.
struct RecordFile {
  std::string file;  // absolute path
  // Each page's record number as written ("ROA.123"); "" for a page the
  // record gives none.
  std::vector<std::string> page_labels;
};

struct FilingRequest {
  std::string document_pdf;    // the linked document's PDF
  std::string document_title;  // its bookmark ("Brief")
  // In document order. Those that name a record file are there for their
  // links: the record files go in from `record_files`.
  std::vector<FilingCitation> citations;
  std::vector<RecordFile> record_files;  // in record order
  std::string bates_prefix;  // Bates mode when not empty; the order is then Bates order
  ExhibitOrder order = ExhibitOrder::by_number;
  bool slip_sheets = false;
  // The court whose caps the filing keeps to; none: one file, whatever its size.
  std::optional<CourtProfile> court;
  bool ocr = false;   // pages without text are made searchable first
  bool pdfa = false;  // written as PDF/A-2b
  std::string output;
  // Whether the filing may replace a file at `output`; with Replace::no, a
  // file that appeared there while the run worked is never replaced.
  Replace replace = Replace::no;
};

// One exhibit or record file of the filing; pages are counted from 1 in the
// filing.
struct FiledExhibit {
  std::string title;  // "Ex. 5", or in Bates mode "VORNA_000001–VORNA_000050"
  std::string file;   // "" for an exhibit without a file
  bool included = false;  // false: a sheet stands for it, saying why
  int first_page = 0;     // its first page (or the sheet standing for it)
  int last_page = 0;
  std::optional<int> slip_sheet_page;
};

// What the user should know: the file concerned (or the exhibit, "Ex. 8",
// when it has no file) and what became of it.
struct FilingProblem {
  std::string file;
  std::string message;
};

// One file of a filing written in volumes.
struct FilingVolume {
  std::string path;
  long long size = 0;  // bytes
  int page_count = 0;  // its own pages, a cover included
  int first_page = 0;  // the first and last of the filing's pages it holds, from 1
  int last_page = 0;
};

struct FilingResult {
  std::string path;  // the file written, or the first volume
  long long size = 0;  // bytes
  int page_count = 0;
  int document_pages = 0;
  int links_made = 0;  // links of the document that now lead into the filing
  std::vector<FiledExhibit> exhibits;
  std::vector<FiledExhibit> record_files;  // titled "Record: ROA.1-500.pdf"
  std::vector<FilingVolume> volumes;  // empty when written as one file
  std::vector<FilingProblem> problems;  // what the filing lacks
  std::vector<FilingProblem> warnings;  // what was changed, the filing being whole

  bool complete() const { return problems.empty(); }
};

// Every file is written through `env`.
Result<FilingResult> build_filing_pdf(Env& env, const FilingRequest& request);

}  // namespace parvello::filing
