// What the filing tests build and read: briefs written as .docx and
// exported by LibreOffice (so their links are real LibreOffice link
// annotations), exhibit PDFs made with QPDF, and a reader that reports what
// a viewer of the filing would see: pages, labels, links and bookmarks.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace parvello::testing {

// A run of text, a link when it has a target (written as the linker writes
// it: a relative path, "#page=N" for a page).
struct BriefRun {
  std::string text;
  std::string target;
};

struct BriefParagraph {
  std::vector<BriefRun> runs;
  int heading_level = 0;  // 1, 2: an outline level (a bookmark in the PDF)
  bool new_page = false;
};

// Writes the brief as a .docx and returns `path`.
std::string write_brief_docx(const std::string& path, const std::vector<BriefParagraph>& paragraphs);

// LibreOffice's PDF of a document, written beside it; its path.
std::string export_with_libreoffice(const std::string& document);

struct TestBookmark {
  std::string title;
  int page = 0;  // from 0
  std::vector<TestBookmark> kids;
};

struct ExhibitLayout {
  int pages = 1;
  std::vector<TestBookmark> bookmarks;
  // A link on page 1 to the last page, through a named destination.
  bool link_to_last_page = false;
  // Links on page 1 with these URIs.
  std::vector<std::string> uris;
  std::string user_password;  // encrypted when not empty
};

// Page n (from 1) shows "<name> page n".
void write_exhibit_pdf(const std::string& path, const std::string& name, const ExhibitLayout& layout);

struct LinkView {
  int page = 0;                    // the page it is on, from 0
  std::optional<int> goes_to;      // an internal link's target page, from 0
  std::string uri;                 // a URI link's target
  std::string other;               // another action's type ("/Launch")
};

struct OutlineView {
  std::string title;
  std::optional<int> page;  // from 0
  std::vector<OutlineView> kids;
};

struct FilingView {
  int pages = 0;
  std::vector<std::string> labels;  // one per page, as a viewer shows it
  std::vector<LinkView> links;      // every link of every page
  std::vector<OutlineView> outline;
  std::vector<std::string> contents;  // each page's content stream data
};

FilingView read_filing(const std::string& path);

}  // namespace parvello::testing
