// Link paths: where a hyperlink points, relative to the document that holds it.
//
// Every link Parvello writes names its target by a path relative to the folder
// of the document the user chose, with "/" separators, so the links survive
// when the document and its exhibits move together. The path arithmetic comes
// in two flavours of the same functions:
//   - Windows: a drive ("C:") or share ("\\server\share") root, "\" and "/"
//     both separators, components compared without regard to letter case;
//   - POSIX: a single "/" root, "/" the only separator, case counts.
// The functions are pure: the current directory that relative inputs are
// resolved against is passed in. The program uses native_path_style().
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvello {

enum class PathFlavour { windows, posix };

struct PathStyle {
  PathFlavour flavour;
  std::string current_dir;  // absolute, in this flavour
};

// The running platform's flavour and current directory.
PathStyle native_path_style();

struct ParsedPath {
  std::string root;                     // "C:", "\\server\share", "/" or "" when relative
  std::vector<std::string> components;  // no "." and, once absolute, no ".."
};

// Absolute and normalised: separators unified, repeated separators collapsed,
// "." dropped, ".." folded into its parent.
ParsedPath normalize_absolute(std::string_view path, const PathStyle& style);

// The normalised absolute path as text, with the flavour's separator.
std::string absolute_path(std::string_view path, const PathStyle& style);

// The last component (the file name); separators as the flavour knows them.
std::string file_name_of(std::string_view path, PathFlavour flavour);

// The folder part of a path ("" when there is none).
std::string folder_of(std::string_view path, PathFlavour flavour);

// The folder joined with an entry name by "/" (the native separator here).
std::string join_path(const std::string& folder, const std::string& name);

// The path of `target` relative to the folder `from_folder`, components joined
// by "/", "." when both are the same. No value when the two lie on different
// drives or shares.
std::optional<std::string> relative_path(std::string_view from_folder, std::string_view target,
                                         const PathStyle& style);

// A link path written relative to `from_folder` ("Exhibits/Ex. 5.pdf"), made
// relative to `to_folder` instead: what a document's relative links become
// when it is saved in another folder. No value when the target cannot be
// reached from `to_folder` by a relative path (another drive or share).
std::optional<std::string> rebase_link_path(std::string_view link_path, std::string_view from_folder,
                                            std::string_view to_folder, const PathStyle& style);

// Whether a link's address is a path relative to its document: not a URL
// ("https:", "file:", "mailto:"), not absolute ("/x", "C:\x", "\\server"),
// not a bookmark ("#intro") and not empty.
bool is_relative_link(std::string_view address, PathFlavour flavour);

// The Word linker's link path: relative to the chosen document's folder
// (`original_doc_path`'s folder, else `doc_folder`); the bare file name when
// there is no reference or the target lies on another drive.
std::string word_link_path(const std::optional<std::string>& original_doc_path,
                           const std::optional<std::string>& doc_folder, std::string_view target,
                           const PathStyle& style);

// The Excel linker's link path: relative to the chosen workbook's folder (the
// working copy's when none was recorded); the target unchanged when no workbook
// is open; an absolute "file:///" address when the target lies on another drive.
std::string excel_link_path(const std::optional<std::string>& original_excel_path,
                            const std::optional<std::string>& excel_file_path,
                            std::string_view target, const PathStyle& style);

}  // namespace parvello
