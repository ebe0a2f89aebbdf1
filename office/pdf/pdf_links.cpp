#include "office/pdf/pdf_links.h"

#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "core/trace.h"
#include "office/files/atomic_file.h"
#include "office/files/office_error.h"
#include "office/pdf/qpdf_files.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

constexpr std::string_view kEncodedPage = "%23page=";
constexpr std::string_view kPage = "#page=";
constexpr std::string_view kFileUrl = "file:///";

std::size_t count_of(std::string_view text, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// Whitespace as a regular expression sees it when each byte is one character
// (the Latin-1 reading of the file's bytes).
bool is_latin1_space(unsigned char c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0;
}

bool ends_path(unsigned char c) { return is_latin1_space(c) || c == ')' || c == '>' || c == '#'; }

// The "#page=" and digits at `at`, or 0 when there is none.
std::size_t page_fragment_length(std::string_view text, std::size_t at) {
  if (text.substr(at, kPage.size()) != kPage) return 0;
  std::size_t end = at + kPage.size();
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end > at + kPage.size() ? end - at : 0;
}

// The path of a file URL relative to the PDF's folder, "/"-separated, or no
// value when the two lie on different drives.
std::optional<std::string> relative_url_path(std::string path, std::string_view pdf_folder,
                                             const PathStyle& style) {
  if (style.flavour == PathFlavour::windows) {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
  } else {
    // "file:///home/u/x" holds the root "/" as the third slash.
    path.insert(0, 1, '/');
  }
  return relative_path(pdf_folder, path, style);
}

// Which strings an edit looks at and what it makes of them: the new bytes,
// or no value to leave the string alone.
using StringEdit = std::function<std::optional<std::string>(const std::string&)>;

// Applies `edit` to the direct strings inside `object` (an array, a dictionary
// or a stream's dictionary), descending into direct containers. Indirect
// objects are reached through the file's object list instead.
void edit_strings_within(QPDFObjectHandle object, const StringEdit& edit) {
  if (object.isStream()) object = object.getDict();
  if (object.isArray()) {
    const int n = object.getArrayNItems();
    for (int i = 0; i < n; ++i) {
      QPDFObjectHandle item = object.getArrayItem(i);
      if (item.isIndirect()) continue;
      if (item.isString()) {
        if (auto changed = edit(item.getStringValue())) {
          object.setArrayItem(i, QPDFObjectHandle::newString(*changed));
        }
      } else {
        edit_strings_within(item, edit);
      }
    }
  } else if (object.isDictionary()) {
    for (auto& [key, value] : object.getDictAsMap()) {
      if (value.isIndirect()) continue;
      if (value.isString()) {
        if (auto changed = edit(value.getStringValue())) {
          object.replaceKey(key, QPDFObjectHandle::newString(*changed));
        }
      } else {
        edit_strings_within(value, edit);
      }
    }
  }
}

// Every string object of the file, in every object of its cross-reference
// table (object streams included).
void edit_all_strings(QPDF& pdf, const StringEdit& edit) {
  for (QPDFObjectHandle& object : pdf.getAllObjects()) {
    if (object.isString()) {
      if (auto changed = edit(object.getStringValue())) {
        pdf.replaceObject(object.getObjGen(), QPDFObjectHandle::newString(*changed));
      }
    } else {
      edit_strings_within(object, edit);
    }
  }
}

struct Occurrences {
  std::size_t encoded_pages = 0;
  std::size_t file_urls = 0;
};

Occurrences count_in_strings(const std::string& path) {
  std::unique_ptr<QPDF> pdf = open_pdf_bytes(path, read_pdf_file(path));
  Occurrences found;
  edit_all_strings(*pdf, [&found](const std::string& text) -> std::optional<std::string> {
    found.encoded_pages += count_of(text, kEncodedPage);
    found.file_urls += count_of(text, kFileUrl);
    return std::nullopt;
  });
  return found;
}

// The /URI strings of one page's link annotations (page /Annots -> /A -> /URI),
// in order; `where` names the page in errors.
void collect_page_uris(QPDFObjectHandle page, const std::string& where, std::vector<QPDFObjectHandle>& uris) {
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (annots.isNull()) return;
  if (!annots.isArray()) throw OfficeError("/Annots of " + where + " is not an array");
  for (QPDFObjectHandle annotation : annots.aitems()) {
    if (annotation.isNull()) continue;  // a reference to a missing object
    if (!annotation.isDictionary()) throw OfficeError("An annotation of " + where + " is not a dictionary");
    QPDFObjectHandle action = annotation.getKey("/A");
    if (action.isNull()) continue;
    if (!action.isDictionary()) throw OfficeError("An annotation action of " + where + " is not a dictionary");
    QPDFObjectHandle uri = action.getKey("/URI");
    if (uri.isNull()) continue;
    if (!uri.isString()) throw OfficeError("A link target of " + where + " is not a string");
    uris.push_back(uri);
  }
}

// The /URI string of every link annotation, in page order, each with its
// page number (from 1). Throws OfficeError when an entry on the way is of an
// unexpected kind, or QPDF had to drop an object on the way (a link may have
// been lost).
std::vector<std::pair<int, QPDFObjectHandle>> link_uris(QPDF& pdf, const std::string& path) {
  std::vector<std::pair<int, QPDFObjectHandle>> links;
  try {
    std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
    // What QPDF repaired in the page tree does not hide links; from here on,
    // an object it had to drop may have been a link.
    pdf.getWarnings();
    for (std::size_t page = 0; page < pages.size(); ++page) {
      const std::string where = "page " + std::to_string(page + 1);
      std::vector<QPDFObjectHandle> uris;
      collect_page_uris(pages[page], where, uris);
      throw_on_new_warnings(pdf, "Could not read the links of PDF " + path + " (" + where + ")");
      for (QPDFObjectHandle& uri : uris) links.emplace_back(static_cast<int>(page) + 1, uri);
    }
  } catch (const OfficeError&) {
    throw;
  } catch (const std::exception& error) {
    throw OfficeError("Could not read the links of PDF " + path + ": " + error.what());
  }
  return links;
}

// The link targets of the PDF in `bytes` as stored (not decoded), in page order.
std::vector<std::string> stored_link_targets(const std::string& path, const std::string& bytes) {
  std::unique_ptr<QPDF> pdf = open_pdf_bytes(path, bytes);
  std::vector<std::string> targets;
  for (auto& [page, uri] : link_uris(*pdf, path)) targets.push_back(uri.getStringValue());
  return targets;
}

// A rewrite may change link targets only as relative_link_text does, never
// which links there are: QPDF reads a damaged file differently depending on
// which objects are read first, and a rewrite that reads every object can
// bring back pages (and links) that a reader of the original never sees.
void check_links_kept(const std::string& path, const std::vector<std::string>& before, const std::string& after,
                      std::string_view pdf_folder, const PathStyle& style) {
  const std::vector<std::string> rewritten = stored_link_targets(path, after);
  bool same = rewritten.size() == before.size();
  for (std::size_t i = 0; same && i < before.size(); ++i) {
    same = rewritten[i] == relative_link_text(before[i], pdf_folder, style);
  }
  if (!same) {
    throw OfficeError("The rewrite would change which links PDF " + path + " has (" + std::to_string(before.size()) +
                      " links before, " + std::to_string(rewritten.size()) + " after); it was left as it is");
  }
}

bool rewrite(Env& env, const std::string& pdf_path, const PathStyle& style) {
  const std::string pdf_folder = folder_of(absolute_path(pdf_path, style), style.flavour);
  const std::string original = read_pdf_file(pdf_path);
  const std::vector<std::string> links_before = stored_link_targets(pdf_path, original);

  std::size_t encoded_pages = 0;  // "%23page=" found
  std::size_t file_urls = 0;      // "file:///" left after the conversion
  bool changed = false;
  std::unique_ptr<QPDF> pdf = open_pdf_bytes(pdf_path, original);
  edit_all_strings(*pdf, [&](const std::string& text) -> std::optional<std::string> {
    const std::size_t pages = count_of(text, kEncodedPage);
    if (pages == 0 && text.find(kFileUrl) == std::string::npos) return std::nullopt;
    encoded_pages += pages;
    std::string fixed = relative_link_text(text, pdf_folder, style);
    file_urls += count_of(fixed, kFileUrl);
    if (fixed == text) return std::nullopt;
    changed = true;
    return fixed;
  });
  trace("  Found " + std::to_string(encoded_pages) + " instances of %23page=");
  trace("  " + std::to_string(file_urls) + " file:/// URLs remain after conversion");

  if (encoded_pages == 0 && file_urls > 0) {
    trace("No changes needed");
    return true;
  }
  // When no string changed, the file already is what a rewrite would write:
  // it is left as it is.
  if (changed) {
    std::string rewritten;
    try {
      rewritten = pdf_bytes(*pdf);
    } catch (const std::exception& error) {
      throw OfficeError("Could not write PDF " + pdf_path + ": " + error.what());
    }
    check_links_kept(pdf_path, links_before, rewritten, pdf_folder, style);

    // A symbolic link keeps pointing at the rewritten file.
    const std::string file = fs::canonical(pdf_path).string();
    throw_if_failed(check_may_replace(file));
    // The backup takes a name nothing has ("<pdf>.backup", else
    // "<pdf>.backup_1", ...): a user's file of that name is never replaced.
    // It is the user's alone, whoever may read the PDF.
    const fs::path chosen(pdf_path);
    const Result<std::string> backup =
        env.write_file_at_free_name(chosen.parent_path().string(), chosen.filename().string() + ".backup", "", original);
    if (!backup.ok()) trace("Could not create backup (continuing anyway)");
    throw_if_failed(env.write_file(file, rewritten, Replace::yes));

    const Occurrences left = count_in_strings(pdf_path);
    encoded_pages = left.encoded_pages;
    file_urls = left.file_urls;
    if (backup.ok() && !env.remove_file(*backup).ok()) trace("Could not remove backup file");
  }

  trace("✅ FINAL RESULTS:");
  trace("  %23page= remaining: " + std::to_string(encoded_pages));
  trace("  file:/// remaining: " + std::to_string(file_urls));
  if (encoded_pages == 0 && file_urls == 0) {
    trace("🎉 Perfect! All links are now relative with correct encoding!");
    return true;
  }
  if (encoded_pages == 0) {
    trace("✅ Encoding fixed, but some absolute URLs remain");
    return true;
  }
  trace("⚠️  Some issues remain");
  return false;
}

}  // namespace

std::string relative_link_text(std::string_view text, std::string_view pdf_folder,
                               const PathStyle& style) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at, kEncodedPage.size()) == kEncodedPage) {
      decoded += kPage;
      at += kEncodedPage.size();
    } else {
      decoded += text[at++];
    }
  }

  std::string out;
  out.reserve(decoded.size());
  std::size_t at = 0;
  for (std::size_t url = decoded.find(kFileUrl); url != std::string::npos;
       url = decoded.find(kFileUrl, at)) {
    const std::size_t path_start = url + kFileUrl.size();
    std::size_t path_end = path_start;
    while (path_end < decoded.size() && !ends_path(static_cast<unsigned char>(decoded[path_end]))) {
      ++path_end;
    }
    out.append(decoded, at, url - at);
    if (path_end == path_start) {  // nothing that can be a path: left as it is
      out += kFileUrl;
      at = path_start;
      continue;
    }
    const std::size_t fragment_length = page_fragment_length(decoded, path_end);
    const std::size_t end = path_end + fragment_length;
    auto relative =
        relative_url_path(decoded.substr(path_start, path_end - path_start), pdf_folder, style);
    if (relative) {
      out += *relative;
      out.append(decoded, path_end, fragment_length);
    } else {
      out.append(decoded, url, end - url);
    }
    at = end;
  }
  out.append(decoded, at, std::string::npos);
  return out;
}

LinkCensus census_pdf_links(const std::string& pdf_path) {
  std::unique_ptr<QPDF> pdf = open_pdf_bytes(pdf_path, read_pdf_file(pdf_path));
  const std::vector<std::pair<int, QPDFObjectHandle>> links = link_uris(*pdf, pdf_path);
  trace("PDF has " + std::to_string(pdf->getAllPages().size()) + " pages");
  LinkCensus census;
  for (auto [page, uri] : links) {
    std::string text = uri.getUTF8Value();
    ++census.link_count;
    trace("  Page " + std::to_string(page) + ": " + text);
    if (text.find(kEncodedPage) != std::string::npos) {
      census.needs_fix = true;
      trace("    ⚠️  Contains %23page= (needs fix)");
    } else if (text.find(kPage) != std::string::npos) {
      trace("    ✓ Already has #page=");
    }
    census.uris.push_back(std::move(text));
  }
  trace("");
  trace("📊 Found " + std::to_string(census.link_count) + " links");
  return census;
}

bool fix_word_pdf_encoding(Env& env, const std::string& pdf_path, const PathStyle& style) {
  try {
    return rewrite(env, pdf_path, style);
  } catch (const std::exception& error) {
    trace(std::string("Fix failed: ") + error.what());
    return false;
  }
}

bool fix_word_pdf_encoding(Env& env, const std::string& pdf_path) {
  return fix_word_pdf_encoding(env, pdf_path, native_path_style());
}

}  // namespace parvello::office
