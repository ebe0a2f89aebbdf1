// The link check: every link of a .docx, .xlsx or PDF, whether it will still
// work where the file is going, and the active content of the PDFs checked.
//
// A link is sound when its target exists relative to the file's folder (a
// regular file or a folder), is not an absolute path or "file://" URL
// (which break when the files move), names a page the target PDF has (and
// not page 0), and, for a PDF's internal link, goes to a page the PDF has.
// A relative link that leaves the file's folder is sound unless the check
// is portable: the file and its targets are then to stay in one folder
// tree. Links to the web are listed but not followed. A target that is a
// FIFO, socket or device is "not a regular file", and is never opened.
//
// Active content (office/pdf/active_content.h) is looked for in the file
// when it is a PDF, and in every PDF its links lead to.
//
//   check_links(path, options)  every link with its verdict, and the active
//                       content found; throws std::runtime_error (OfficeError
//                       among them) when the file cannot be read,
//                       std::invalid_argument when it is not a .docx, .xlsx or PDF
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace parvello::cli {

enum class LinkKind {
  file,      // a path or file URL
  internal,  // a page of the same PDF
  web,       // http, https, mailto, ftp: not followed
  other,     // another scheme: not followed
};

struct LinkProblem {
  std::string code;     // "missing_file", "unreadable_file", "page_past_end", "page_zero",
                        // "absolute", "file_url", "outside_folder", "missing_page",
                        // "unreadable_pdf", "no_target"
  std::string message;  // what the user reads
};

struct CheckedLink {
  std::string location;  // "Paragraph 3", "Sheet1!B2", "Page 2"
  std::string text;      // the linked text, where the file says it
  std::string target;    // as the file holds it
  LinkKind kind = LinkKind::file;
  std::optional<std::string> file;  // the target file, absolute
  std::optional<long long> page;
  std::optional<long long> page_count;
  std::vector<LinkProblem> problems;
};

// A piece of active content in the file checked or a PDF it links to.
struct FoundActiveContent {
  std::string file;  // absolute
  int page = 0;      // from 1; 0 for the document itself
  std::string what;  // "a link that runs JavaScript"
};

struct LinkCheck {
  std::vector<CheckedLink> links;
  std::vector<FoundActiveContent> active_content;
};

struct CheckOptions {
  bool portable = false;  // a link that leaves the file's folder tree is a problem
};

LinkCheck check_links(const std::string& path, const CheckOptions& options);

std::string kind_name(LinkKind kind);  // "file", "internal", "web", "other"

}  // namespace parvello::cli
