/*
 * Works out the text a document stores for a link's target, touching the file system only to read
 * the current directory. A path goes through split_root and split_components into a ParsedPath,
 * and normalize_absolute folds its dots and fills in a missing start from the style's current
 * directory. relative_path compares two paths parsed this way; rebase_link_path and the Word and
 * Excel rules build on it, and differ in the reference folder they choose and in what they return
 * when the roots differ.
 */
#include "core/link_paths.h"

#include <filesystem>

#include "core/text.h"
#include "core/trace.h"

namespace parvello {

namespace {

bool is_separator(char c, PathFlavour flavour) {
  return c == '/' || (flavour == PathFlavour::windows && c == '\\');
}

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Empty pieces are dropped, so leading, doubled and trailing separators vanish: "/a//b/" gives "a"
// and "b". Callers may therefore pass a rest that still begins with its separator.
std::vector<std::string> split_components(std::string_view path, PathFlavour flavour) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (is_separator(c, flavour)) {
      if (!current.empty()) parts.push_back(std::move(current));
      // A moved-from string has no specified value, so it is cleared before it collects the next
      // component.
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

// Splits off the root: a drive ("C:"), a share ("\\server\share") or "/".
// `rooted` tells whether the rest is anchored at the root (absolute) or, for
// a Windows path without a drive, at the current drive.
struct Split {
  std::string root;
  bool rooted = false;
  // A view into the path given to split_root, so that text must outlive the Split.
  std::string_view rest;
};

Split split_root(std::string_view path, PathFlavour flavour) {
  Split s;
  if (flavour == PathFlavour::posix) {
    s.rooted = !path.empty() && path[0] == '/';
    s.root = s.rooted ? "/" : "";
    s.rest = path;
    return s;
  }
  // Tested before the single leading separator below, which would otherwise take a share for a
  // path on the current drive. "\\srv/docs\a.pdf" gives the root "\\srv\docs" and the rest
  // "\a.pdf".
  if (path.size() >= 2 && is_separator(path[0], flavour) && is_separator(path[1], flavour)) {
    // \\server\share\rest
    std::size_t pos = 2;
    std::string server, share;
    while (pos < path.size() && !is_separator(path[pos], flavour)) server += path[pos++];
    while (pos < path.size() && is_separator(path[pos], flavour)) ++pos;
    while (pos < path.size() && !is_separator(path[pos], flavour)) share += path[pos++];
    s.root = "\\\\" + server + "\\" + share;
    s.rooted = true;
    s.rest = path.substr(pos);
    return s;
  }
  if (path.size() >= 2 && is_drive_letter(path[0]) && path[1] == ':') {
    // The drive letter is upper-cased so that "c:\x" and "C:\x" give the same absolute text.
    s.root = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])))) + ":";
    // "C:foo" is relative to the drive's current folder; we read it as "C:\foo".
    s.rooted = true;
    s.rest = path.substr(2);
    return s;
  }
  // The root stays empty here even when rooted is true; normalize_absolute takes that pair as a
  // sign to borrow the drive but not the folders.
  s.rooted = !path.empty() && is_separator(path[0], flavour);
  s.rest = path;
  return s;
}

bool same_component(const std::string& a, const std::string& b, PathFlavour flavour) {
  return flavour == PathFlavour::windows ? equals_ignore_case(a, b) : a == b;
}

std::string join(const ParsedPath& p, PathFlavour flavour) {
  std::string sep = flavour == PathFlavour::windows ? "\\" : "/";
  std::string out = p.root;
  // A drive or share root is stored without its closing separator, while the POSIX root is itself
  // the separator. "C:" without components thus becomes "C:\".
  if (flavour == PathFlavour::windows) {
    out += sep;
  }
  for (std::size_t i = 0; i < p.components.size(); ++i) {
    if (i > 0) out += sep;
    out += p.components[i];
  }
  return out;
}

}  // namespace

PathStyle native_path_style() {
  // With an error code the lookup reports failure instead of throwing; on POSIX, relative paths
  // then start at "/".
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
#ifdef _WIN32
  return {PathFlavour::windows, cwd};
#else
  return {PathFlavour::posix, ec ? std::string("/") : cwd};
#endif
}

ParsedPath normalize_absolute(std::string_view path, const PathStyle& style) {
  Split split = split_root(path, style.flavour);
  ParsedPath result;
  std::vector<std::string> raw;
  if (split.rooted && !split.root.empty()) {
    result.root = split.root;
  } else {
    // Relative (or, on Windows, rooted on the current drive): start from the
    // current directory.
    Split cwd = split_root(style.current_dir, style.flavour);
    result.root = cwd.root;
    // With "C:\work" as current directory, "x.pdf" becomes "C:\work\x.pdf" but "\x.pdf" becomes
    // "C:\x.pdf".
    if (!split.rooted) raw = split_components(cwd.rest, style.flavour);
  }
  for (std::string& c : split_components(split.rest, style.flavour)) raw.push_back(std::move(c));
  for (std::string& c : raw) {
    if (c == ".") continue;
    if (c == "..") {
      // A ".." that would climb above the root is dropped: "/a/../../b" gives "/b". The folding is
      // textual, so symbolic links are not followed.
      if (!result.components.empty()) result.components.pop_back();
      continue;
    }
    result.components.push_back(std::move(c));
  }
  return result;
}

std::string absolute_path(std::string_view path, const PathStyle& style) {
  return join(normalize_absolute(path, style), style.flavour);
}

std::string file_name_of(std::string_view path, PathFlavour flavour) {
  std::size_t pos = path.size();
  while (pos > 0 && !is_separator(path[pos - 1], flavour)) --pos;
  return std::string(path.substr(pos));
}

std::string folder_of(std::string_view path, PathFlavour flavour) {
  std::size_t pos = path.size();
  while (pos > 0 && !is_separator(path[pos - 1], flavour)) --pos;
  if (pos == 0) return "";
  std::size_t end = pos;
  // Keep a root separator ("/", "C:\"), drop any other trailing one.
  while (end > 1 && is_separator(path[end - 1], flavour)) --end;
  // A root must keep its separator: for "C:\x.pdf" the loop backs up to "C:", and the text
  // returned is "C:\". For "/x.pdf" it is "/".
  if (end == 1 || (end == 2 && path[1] == ':')) return std::string(path.substr(0, pos));
  return std::string(path.substr(0, end));
}

std::optional<std::string> relative_path(std::string_view from_folder, std::string_view target,
                                         const PathStyle& style) {
  ParsedPath from = normalize_absolute(from_folder, style);
  ParsedPath to = normalize_absolute(target, style);
  // Share names may differ in letter case and still be the same root. With different roots no
  // number of ".." steps leads across.
  if (!equals_ignore_case(from.root, to.root)) return std::nullopt;
  std::size_t shared = 0;
  while (shared < from.components.size() && shared < to.components.size() &&
         same_component(from.components[shared], to.components[shared], style.flavour)) {
    ++shared;
  }
  std::string out;
  auto append = [&out](const std::string& part) {
    if (!out.empty()) out += '/';
    out += part;
  };
  // Each folder of the start that is not shared costs one step up, then the target's own
  // components follow. From "/a/b" to "/a/c/x.pdf" one component is shared, which gives
  // "../c/x.pdf".
  for (std::size_t i = shared; i < from.components.size(); ++i) append("..");
  for (std::size_t i = shared; i < to.components.size(); ++i) append(to.components[i]);
  return out.empty() ? "." : out;
}

// The link is first anchored at its old folder, then measured from the new one: "Exhibits/5.pdf"
// moved from "/a" to "/b" becomes "../a/Exhibits/5.pdf". The link must be relative, since it is
// appended to from_folder without a check.
std::optional<std::string> rebase_link_path(std::string_view link_path, std::string_view from_folder,
                                            std::string_view to_folder, const PathStyle& style) {
  std::string target(from_folder);
  target += style.flavour == PathFlavour::windows ? "\\" : "/";
  target += link_path;
  return relative_path(to_folder, absolute_path(target, style), style);
}

bool is_relative_link(std::string_view address, PathFlavour flavour) {
  if (address.empty() || address[0] == '#' || is_separator(address[0], flavour)) return false;
  // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
  // On Windows a one-letter scheme is a drive ("C:").
  std::size_t colon = address.find(':');
  std::size_t slash = address.find_first_of(flavour == PathFlavour::windows ? "/\\" : "/");
  // A colon after the first separator belongs to a file or folder name, as in "Exhibits/a:b.pdf".
  if (colon == std::string_view::npos || (slash != std::string_view::npos && slash < colon)) return true;
  if (!is_drive_letter(address[0])) return true;
  for (std::size_t i = 1; i < colon; ++i) {
    char c = address[i];
    // A character no scheme may hold makes the colon part of a name: the blank in "Ex. 5:
    // Lease.pdf" keeps that link relative.
    if (!is_drive_letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return true;
  }
  return false;
}

// An empty folder leaves the name relative instead of putting it under "/", and a folder that ends
// in "/" gets no second one.
std::string join_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string word_link_path(const std::optional<std::string>& original_doc_path,
                           const std::optional<std::string>& doc_folder, std::string_view target,
                           const PathStyle& style) {
  std::string reference;
  // A recorded but empty path counts as none, so the choice falls to doc_folder.
  if (original_doc_path && !original_doc_path->empty()) {
    reference = folder_of(absolute_path(*original_doc_path, style), style.flavour);
  } else if (doc_folder && !doc_folder->empty()) {
    reference = *doc_folder;
  }
  std::string name = file_name_of(target, style.flavour);
  if (reference.empty()) return name;
  auto relative = relative_path(reference, target, style);
  if (!relative) {
    trace("  Target on another drive, linking by file name: " + name);
    return name;
  }
  return *relative;
}

std::string excel_link_path(const std::optional<std::string>& original_excel_path,
                            const std::optional<std::string>& excel_file_path,
                            std::string_view target, const PathStyle& style) {
  // This test comes first: without a workbook file the target is returned as it is, even when an
  // original path was recorded.
  if (!excel_file_path) return std::string(target);
  const std::string& reference_file =
      original_excel_path && !original_excel_path->empty() ? *original_excel_path : *excel_file_path;
  std::string reference_folder = folder_of(absolute_path(reference_file, style), style.flavour);
  std::string target_absolute = absolute_path(target, style);
  std::string target_folder = folder_of(target_absolute, style.flavour);
  // This comparison heeds letter case even on Windows. Folders that differ only in case go on to
  // relative_path, which finds them equal there and also yields the bare name.
  if (absolute_path(reference_folder, style) == absolute_path(target_folder, style)) {
    return file_name_of(target, style.flavour);
  }
  auto relative = relative_path(reference_folder, target, style);
  if (!relative) {
    trace("  Target on another drive, linking by absolute address: " + target_absolute);
    return "file:///" + replace_all(target_absolute, "\\", "/");
  }
  return *relative;
}

}  // namespace parvello
