/*
 * Sorts the links of one Word, Excel or PDF file into internal, web, other and file links, and
 * tests the file links against the disk. The extension picks a reader, whose links all become
 * FoundLink entries, and check_links then sends a file link to judge_file, which goes on to
 * judge_page. One TargetPdfs is shared by the whole loop, so a PDF cited by many links is counted
 * and scanned once. Problems are gathered on the link they concern and never stop the loop, while
 * a failure to read the checked file itself is thrown.
 */
#include "cli/link_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "core/link_targets.h"
#include "core/text.h"
#include "office/docx/docx_links.h"
#include "office/files/readable_file.h"
#include "office/pdf/active_content.h"
#include "office/pdf/pdf_link_list.h"
#include "office/xlsx/xlsx_links.h"

namespace fs = std::filesystem;

namespace parvello::cli {

namespace {

constexpr std::string_view kFileScheme = "file://";

// A link as found, before it is judged.
struct FoundLink {
  CheckedLink link;
  bool escaped = true;  // a URI reference (escapes decoded to read the path), not text as typed
  std::optional<long long> internal_page;  // an internal link's page, when it has one
};

// The kind stays at its default, file, until pdf_links or check_links sets another one.
FoundLink found_link(std::string location, std::string text, std::string target, bool escaped) {
  FoundLink link;
  link.link.location = std::move(location);
  link.link.text = std::move(text);
  link.link.target = std::move(target);
  link.escaped = escaped;
  return link;
}

std::vector<FoundLink> docx_links(const std::string& path) {
  std::vector<FoundLink> found;
  // Typed text is taken literally, so `escaped` is the reverse of `typed`: in a typed target "%20"
  // stays three characters, in a URI reference it becomes a space.
  for (const office::DocxLink& link : office::read_docx_links(path)) {
    found.push_back(found_link(link.location, link.text, link.target, !link.typed));
  }
  return found;
}

std::vector<FoundLink> xlsx_links(const std::string& path) {
  std::vector<FoundLink> found;
  for (const office::SheetLink& link : office::read_xlsx_links(path)) {
    found.push_back(found_link(link.location, "", link.target, !link.typed));
  }
  return found;
}

// Besides the links, hands back the document's own page count through `page_count`, which
// judge_internal needs later; a PDF that cannot be read throws before the count is set.
std::vector<FoundLink> pdf_links(const std::string& path, std::optional<long long>& page_count) {
  auto list = office::read_pdf_links(path);
  if (!list.ok()) throw std::runtime_error(list.status().message());
  page_count = list->page_count;
  std::vector<FoundLink> found;
  for (const office::PdfLink& link : list->links) {
    FoundLink entry = found_link("Page " + std::to_string(link.page), "", link.target, true);
    if (link.kind == office::PdfLinkKind::internal) {
      // Set here because the target string alone would not tell check_links that the link stays
      // inside the document.
      entry.link.kind = LinkKind::internal;
      entry.internal_page = link.target_page;
    } else if (link.kind != office::PdfLinkKind::uri) {
      entry.escaped = false;  // a /F entry names the file as it is, not percent-encoded
      // The page is joined to the name so that judge_file gets path and page from a single string,
      // as with the other formats: "b.pdf" with page 7 becomes "b.pdf#page=7".
      if (link.target_page) entry.link.target += "#page=" + std::to_string(*link.target_page);
    }
    found.push_back(std::move(entry));
  }
  return found;
}

// Tests for Windows and POSIX forms on whatever platform this runs, since a document may come from
// either. "C:/a" and "C:\a" count, as does a leading slash or backslash, and so a "\\server" path;
// "C:a" does not, for want of a separator after the colon.
bool is_absolute_path(const std::string& path) {
  const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                     (path[2] == '/' || path[2] == '\\');
  return drive || path.rfind('/', 0) == 0 || path.rfind('\\', 0) == 0;
}

// The PDFs the links name, each read once: their page counts and their
// active content.
class TargetPdfs {
 public:
  // The count, or the reason there is none.
  const Result<long long>& page_count(const std::string& file) {
    // A failed count is stored like a good one, so a broken PDF cited ten times is opened once and
    // gives each link the same reason. The returned reference stays valid as more files are added,
    // because a std::map does not move its elements.
    auto found = counts_.find(file);
    if (found == counts_.end()) found = counts_.emplace(file, office::pdf_page_count(file)).first;
    return found->second;
  }

  // Notes the active content of a PDF linked to, once; a PDF that cannot
  // be read says so where a link cites one of its pages.
  void look_for_active_content(const std::string& file, std::vector<FoundActiveContent>& found) {
    // The file is marked before it is read, so one that fails is not tried again. Callers must
    // pass the resolved path: two spellings of one file would count as two.
    if (!looked_at_.insert(file).second) return;
    Result<std::vector<office::ActiveContent>> active = office::read_pdf_active_content(file);
    if (!active.ok()) return;
    for (const office::ActiveContent& piece : *active) found.push_back({file, piece.page, piece.what});
  }

 private:
  std::map<std::string, Result<long long>> counts_;
  std::set<std::string> looked_at_;
};

// Here the lack of a page is the problem, the reverse of judge_page, where a link without a page
// has nothing to check.
void judge_internal(FoundLink& found, const std::optional<long long>& page_count) {
  CheckedLink& link = found.link;
  link.page = found.internal_page;
  link.page_count = page_count;
  if (!found.internal_page) {
    link.problems.push_back({"missing_page", "it goes to a page the file does not have"});
  }
}

void judge_page(CheckedLink& link, const std::string& file, TargetPdfs& pdfs) {
  if (!link.page) return;
  // Tested before the file type, so page 0 is reported for a target of any type, and without
  // opening it.
  if (*link.page == 0) {
    link.problems.push_back({"page_zero", "it names page 0, and pages are counted from 1"});
    return;
  }
  // Page counts exist for PDFs alone; a page cited in another kind of file is kept on the link but
  // not judged.
  if (!office::looks_like_pdf(file)) return;
  const Result<long long>& count = pdfs.page_count(file);
  if (!count.ok()) {
    link.problems.push_back({"unreadable_pdf", count.status().message()});
    return;
  }
  // Stored before the range test, so the count is there for good and bad pages alike. With a count
  // of 10, page 10 passes and page 11 gets page_past_end.
  link.page_count = *count;
  if (*link.page < 1 || *link.page > *count) {
    link.problems.push_back({"page_past_end", "page " + std::to_string(*link.page) + " is past the end of the file (" +
                                                  std::to_string(*count) + " pages)"});
  }
}

// Works from text to disk: first the form of the target, then the resolved path, then whether it
// exists, then its pages. Problems of form do not end the check, so one link can be both
// "absolute" and "missing_file".
void judge_file(FoundLink& found, const fs::path& folder, const CheckOptions& options, TargetPdfs& pdfs,
                std::vector<FoundActiveContent>& active_content) {
  CheckedLink& link = found.link;
  std::string path;
  if (to_lower_ascii(link.target.substr(0, kFileScheme.size())) == kFileScheme) {
    link.problems.push_back({"file_url", "it is a file:// URL, which breaks when the files move"});
    const LinkTarget target = followed_uri_target(std::string_view(link.target).substr(kFileScheme.size()));
    path = target.path;
    link.page = target.page;
  } else {
    const LinkTarget target = found.escaped ? followed_uri_target(link.target) : split_link_target(link.target);
    path = target.path;
    link.page = target.page;
    // Asked in this branch alone, so a file URL gets "file_url" without "absolute" on top.
    if (is_absolute_path(path)) {
      link.problems.push_back({"absolute", "the path is absolute, which breaks when the files move"});
    }
  }
  // A backslash is an ordinary character to a POSIX file system, so "docs\a.pdf" has to become
  // "docs/a.pdf" before it is joined and looked up.
  std::replace(path.begin(), path.end(), '\\', '/');
  // Uses is_absolute_path and not fs::path's own test, which on POSIX would take "C:/x.pdf" for
  // relative and join it to the folder. A relative path is normalized as text: "../b/x.pdf" from
  // /case/a becomes /case/b/x.pdf.
  const fs::path resolved = is_absolute_path(path) ? fs::path(path) : (folder / path).lexically_normal();
  link.file = resolved.string();
  if (options.portable && !is_absolute_path(path)) {
    // Compares path text and follows no symlinks. For /case/b/x.pdf seen from /case/a the result
    // is "../b/x.pdf", whose first part shows that it leaves the folder; an empty result means
    // that no relative path could be formed.
    const fs::path inside = resolved.lexically_relative(folder);
    if (inside.empty() || *inside.begin() == "..") {
      link.problems.push_back({"outside_folder", "it leaves the folder of the file"});
    }
  }
  std::error_code ec;
  // With the error code, a failed lookup gives false and does not throw; the next check then
  // reports the reason.
  if (fs::is_directory(resolved, ec)) return;  // a folder: it exists, and has no pages
  // Has to come before judge_page, which opens the target to count its pages.
  if (Status readable = office::check_regular_file(resolved.string()); !readable.ok()) {
    const bool missing = readable.code() == Status::Code::not_found;
    link.problems.push_back({missing ? "missing_file" : "unreadable_file", readable.message()});
    return;
  }
  judge_page(link, resolved.string(), pdfs);
  // Runs even when judge_page found a fault, since a wrong page number says nothing about what the
  // PDF contains.
  if (office::looks_like_pdf(resolved.string())) pdfs.look_for_active_content(resolved.string(), active_content);
}

}  // namespace

std::string kind_name(LinkKind kind) {
  switch (kind) {
    case LinkKind::file: return "file";
    case LinkKind::internal: return "internal";
    case LinkKind::web: return "web";
    case LinkKind::other: return "other";
  }
  return "other";
}

// The extension alone decides the reader, in any letter case. Links keep the order in which the
// reader gave them.
LinkCheck check_links(const std::string& path, const CheckOptions& options) {
  const std::string extension = to_lower_ascii(fs::path(path).extension().string());
  std::vector<FoundLink> found;
  std::optional<long long> page_count;
  if (extension == ".docx" || extension == ".docm") {
    found = docx_links(path);
  } else if (extension == ".xlsx" || extension == ".xlsm") {
    found = xlsx_links(path);
  } else if (extension == ".pdf") {
    found = pdf_links(path, page_count);
  } else {
    throw std::invalid_argument("Not a .docx, .xlsx or PDF file: " + path);
  }

  // Made absolute and normalized because judge_file joins relative targets to it and compares the
  // results with it as text; a leftover ".." or "." would upset that comparison.
  const fs::path folder = fs::absolute(path).lexically_normal().parent_path();
  LinkCheck check;
  if (extension == ".pdf") {
    auto active = office::read_pdf_active_content(path);
    // Fatal for the checked file, whereas the same failure in a linked PDF is passed over by
    // TargetPdfs.
    if (!active.ok()) throw std::runtime_error(active.status().message());
    for (const office::ActiveContent& piece : *active) check.active_content.push_back({path, piece.page, piece.what});
  }
  TargetPdfs pdfs;
  for (FoundLink& entry : found) {
    CheckedLink& link = entry.link;
    const std::string scheme = uri_scheme(link.target);
    // The order of these tests matters: internal links come first because their target is not what
    // gets judged, and an empty target is caught before its text is examined. What remains, with
    // no scheme or with "file", names something on disk.
    if (link.kind == LinkKind::internal) {
      judge_internal(entry, page_count);
    } else if (link.target.empty()) {
      link.problems.push_back({"no_target", "the link has no target"});
    } else if (is_web_link(link.target)) {
      link.kind = LinkKind::web;
    } else if (!scheme.empty() && scheme != "file") {
      link.kind = LinkKind::other;
    } else {
      judge_file(entry, folder, options, pdfs, check.active_content);
    }
    // Moves the link out of `found`, so the entry must not be read after this.
    check.links.push_back(std::move(link));
  }
  return check;
}

}  // namespace parvello::cli
