// The link check: every link of a .docx, .xlsx or PDF, and whether it will
// still work where the file is going.
//
// A link is sound when its target exists relative to the file's folder,
// stays inside that folder's tree, is not an absolute path or "file://" URL
// (which break when the files move), names a page the target PDF has, and,
// for a PDF's internal link, goes to a page the PDF has. Links to the web
// are listed but not followed.
//
//   check_links(path)   every link with its verdict; throws std::runtime_error
//                       (OfficeError among them) when the file cannot be read,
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
  std::string code;     // "missing_file", "page_past_end", "absolute", "file_url",
                        // "outside_folder", "missing_page", "unreadable_pdf", "no_target"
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

std::vector<CheckedLink> check_links(const std::string& path);

std::string kind_name(LinkKind kind);  // "file", "internal", "web", "other"

}  // namespace parvello::cli
