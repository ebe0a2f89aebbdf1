#include "office/pdf/pdf_link_repair.h"

#include <filesystem>
#include <map>
#include <set>

#include "core/link_targets.h"
#include "core/trace.h"
#include "office/files/office_error.h"
#include "office/opc/hyperlink_target.h"
#include "office/pdf/qpdf_files.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

// Wrong links named in a failure message; the rest are counted.
constexpr std::size_t kMaxListedLinks = 20;

// One URI action of the PDF.
struct UriLink {
  int page = 0;  // from 1
  QPDFObjectHandle action;
  std::string uri;
};

std::vector<UriLink> uri_links(QPDF& pdf, const std::string& path) {
  std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
  pdf.getWarnings();  // page-tree repairs hide no link
  std::vector<UriLink> links;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    QPDFObjectHandle annots = pages[i].getKey("/Annots");
    const int count = annots.isArray() ? annots.getArrayNItems() : 0;
    for (int j = 0; j < count; ++j) {
      QPDFObjectHandle annotation = annots.getArrayItem(j);
      QPDFObjectHandle action = annotation.isDictionary() ? annotation.getKey("/A") : QPDFObjectHandle::newNull();
      if (action.isDictionary() && action.getKey("/URI").isString()) {
        links.push_back({static_cast<int>(i) + 1, action, action.getKey("/URI").getUTF8Value()});
      }
    }
    throw_on_new_warnings(pdf, "Could not read the links of PDF " + path + " (page " + std::to_string(i + 1) + ")");
  }
  return links;
}

bool same_target(const LinkTarget& a, const LinkTarget& b) { return a.path == b.path && a.page == b.page; }

bool begins_with(const std::string& text, const std::string& part) { return text.compare(0, part.size(), part) == 0; }
bool ends_with(const std::string& text, const std::string& part) {
  return text.size() >= part.size() && text.compare(text.size() - part.size(), part.size(), part) == 0;
}

// Whether an exported URI can have come from `target`: the whole target
// with its "#" or "%" left unescaped, or, for a target holding a double
// quote, the piece before or after a cut.
bool resembles(const std::string& uri, const std::string& target) {
  const std::string decoded = percent_decoded(uri);
  if (decoded.empty()) return false;
  if (decoded == target || uri == target) return true;
  if (target.find('"') == std::string::npos) return false;
  return ends_with(target, decoded) || begins_with(target, decoded);
}

// The target as a URI reference, as the document's relationship holds it.
std::string as_uri(const std::string& target) {
  const LinkTarget parts = split_link_target(target);
  std::optional<std::string> page;
  if (parts.page) page = "page=" + std::to_string(*parts.page);
  return hyperlink_target(parts.path, page);
}

std::string wrong_links_message(const std::vector<std::string>& wrong) {
  std::string message = "Some links of the PDF do not point where the document's links point:";
  for (std::size_t i = 0; i < wrong.size() && i < kMaxListedLinks; ++i) message += (i ? ", " : " ") + wrong[i];
  if (wrong.size() > kMaxListedLinks) message += " and " + std::to_string(wrong.size() - kMaxListedLinks) + " more";
  return message;
}

class Repair {
 public:
  explicit Repair(const std::vector<std::string>& document_targets) {
    for (const std::string& target : document_targets) {
      if (expected_.emplace(target, split_link_target(target)).second) lost_.insert(target);
    }
  }

  // Sorts the PDF's links: intact, repairable, or wrong.
  void judge(std::vector<UriLink>& links) {
    std::vector<UriLink*> suspects;
    for (UriLink& link : links) {
      if (!uri_scheme(link.uri).empty()) continue;  // the web, mail, file URLs: not ours to judge
      if (const std::string* target = intact_target(link.uri)) {
        lost_.erase(*target);
        ++result.links_checked;
      } else {
        suspects.push_back(&link);
      }
    }
    for (UriLink* link : suspects) trace_back(*link);
  }

  // Lists the targets that no link of the PDF carries, repaired or intact.
  void finish() {
    for (const std::string& target : lost_) {
      if (!repaired_targets_.count(target)) result.missing.push_back(target);
    }
  }

  bool changed() const { return !result.repaired.empty(); }

  LinkRepair result;
  std::vector<std::string> wrong;

 private:
  const std::string* intact_target(const std::string& uri) const {
    const LinkTarget followed = followed_uri_target(uri);
    for (const auto& [text, target] : expected_) {
      if (same_target(followed, target)) return &text;
    }
    return nullptr;
  }

  // A link that is not intact: repaired when exactly one lost target
  // resembles it, wrong when several do, left alone when none does.
  void trace_back(UriLink& link) {
    std::vector<const std::string*> candidates;
    for (const std::string& target : lost_) {
      if (resembles(link.uri, target)) candidates.push_back(&target);
    }
    if (candidates.empty()) return;
    if (candidates.size() > 1) {
      wrong.push_back("'" + link.uri + "' (page " + std::to_string(link.page) + ")");
      return;
    }
    const std::string uri = as_uri(*candidates.front());
    result.repaired.emplace_back(link.uri, uri);
    link.action.replaceKey("/URI", QPDFObjectHandle::newUnicodeString(uri));
    ++result.links_checked;
    repaired_targets_.insert(*candidates.front());
  }

  std::map<std::string, LinkTarget> expected_;
  std::set<std::string> lost_;  // targets no intact link of the PDF carries
  std::set<std::string> repaired_targets_;
};

Result<LinkRepair> repair(Env& env, const std::string& pdf_path, const std::vector<std::string>& document_targets) {
  std::unique_ptr<QPDF> pdf = open_pdf(pdf_path);
  std::vector<UriLink> links = uri_links(*pdf, pdf_path);
  Repair repair(document_targets);
  repair.judge(links);
  repair.finish();
  if (!repair.wrong.empty()) return Status::failed(wrong_links_message(repair.wrong));
  if (repair.changed()) {
    try {
      // A symbolic link keeps pointing at the repaired file.
      write_pdf(env, *pdf, fs::canonical(pdf_path).string(), Replace::yes);
    } catch (const OfficeError& error) {
      return Status::io_error(error.what());
    }
  }
  return repair.result;
}

}  // namespace

Result<LinkRepair> repair_pdf_links(Env& env, const std::string& pdf_path,
                                    const std::vector<std::string>& document_targets) {
  try {
    return repair(env, pdf_path, document_targets);
  } catch (const OfficeError& error) {
    return Status::corrupt(error.what());
  } catch (const std::exception& error) {
    return Status::corrupt("Could not check the links of PDF " + pdf_path + ": " + error.what());
  }
}

Status make_pdf_links_right(Env& env, const std::string& pdf_path, const std::vector<std::string>& document_targets) {
  if (document_targets.empty()) return Status();
  Result<LinkRepair> repair = repair_pdf_links(env, pdf_path, document_targets);
  if (!repair.ok()) return repair.status();
  for (const auto& [before, after] : repair->repaired) trace("  🔧 Link repaired: " + before + " -> " + after);
  for (const std::string& target : repair->missing) trace("  ⚠️ No link of the PDF goes to " + target);
  return Status();
}

}  // namespace parvello::office
