/*
 * Lists a PDF's links with their targets, counts its pages, and tells whether a file looks like a
 * PDF. links_of() walks the annotations page by page; link_of_annotation() hands an action to
 * link_of_action() or resolves a bare destination itself. Page indexes from 0 become page numbers
 * from 1 on the way. The two functions that open the PDF turn exceptions into a corrupt status.
 */
#include "office/pdf/pdf_link_list.h"

#include <exception>

#include "office/files/office_error.h"
#include "office/files/readable_file.h"
#include "office/pdf/pdf_destinations.h"
#include "office/pdf/pdf_readers.h"
#include "office/pdf/qpdf_files.h"

namespace parvello::office {

namespace {

// The link an action leads to, when it leads to a file or page.
std::optional<PdfLink> link_of_action(QPDFObjectHandle action, const PageNumbers& pages,
                                      const NamedDestinations& names) {
  QPDFObjectHandle type = action.getKey("/S");
  PdfLink link;
  if (type.isNameAndEquals("/URI") && action.getKey("/URI").isString()) {
    link.kind = PdfLinkKind::uri;
    link.target = action.getKey("/URI").getUTF8Value();
  } else if (type.isNameAndEquals("/GoTo")) {
    link.kind = PdfLinkKind::internal;
    // A destination that resolves to no page still yields a link, with target_page empty, so a
    // caller can tell it from an annotation that is no link.
    if (auto page = destination_page(pages, explicit_destination(names, action.getKey("/D")))) {
      link.target_page = *page + 1;
    }
  } else if (type.isNameAndEquals("/Launch")) {
    link.kind = PdfLinkKind::launch;
    link.target = file_named_by(action.getKey("/F"));
  } else if (type.isNameAndEquals("/GoToR")) {
    link.kind = PdfLinkKind::remote;
    link.target = file_named_by(action.getKey("/F"));
    // In a remote destination the page is a page number counted from 0.
    QPDFObjectHandle dest = action.getKey("/D");
    // A named destination is not looked up in the other file, so target_page stays empty; the
    // number 4 becomes page 5.
    if (dest.isArray() && dest.getArrayNItems() > 0 && dest.getArrayItem(0).isInteger()) {
      link.target_page = dest.getArrayItem(0).getIntValue() + 1;
    }
  } else {
    return std::nullopt;
  }
  return link;
}

std::optional<PdfLink> link_of_annotation(QPDFObjectHandle annotation, const PageNumbers& pages,
                                          const NamedDestinations& names) {
  if (!annotation.isDictionary()) return std::nullopt;
  QPDFObjectHandle action = annotation.getKey("/A");
  // An action outranks /Dest: when its kind is not listed, the annotation gives no link even if it
  // also has a /Dest.
  if (action.isDictionary()) return link_of_action(action, pages, names);
  QPDFObjectHandle dest = annotation.getKey("/Dest");
  if (dest.isNull()) return std::nullopt;
  PdfLink link;
  link.kind = PdfLinkKind::internal;
  if (auto page = destination_page(pages, explicit_destination(names, dest))) link.target_page = *page + 1;
  return link;
}

}  // namespace

PdfLinkList links_of(QPDF& pdf, const std::string& path) {
  std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
  // Both lookups are built before the warnings are cleared below, so a warning raised while
  // building them is not blamed on a page's links.
  PageNumbers numbers(pdf);
  NamedDestinations names(pdf);
  // What QPDF repaired in the page tree hides no link; from here on an
  // object it drops may have been one.
  pdf.getWarnings();
  PdfLinkList list;
  list.page_count = static_cast<long long>(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    QPDFObjectHandle annots = pages[i].getKey("/Annots");
    if (annots.isArray()) {
      for (QPDFObjectHandle annotation : annots.aitems()) {
        if (auto link = link_of_annotation(annotation, numbers, names)) {
          link->page = static_cast<int>(i) + 1;
          list.links.push_back(std::move(*link));
        }
      }
    }
    // Checked after each page so the message can name it; one dropped object fails the whole list
    // instead of returning it short.
    throw_on_new_warnings(pdf, "Could not read the links of PDF " + path + " (page " + std::to_string(i + 1) + ")");
  }
  return list;
}

Result<PdfLinkList> read_pdf_links(const std::string& path) {
  try {
    // The QPDF lives only until this statement ends, which is enough because the list holds
    // strings and numbers, no object handles.
    return links_of(*open_pdf(path), path);
  } catch (const OfficeError& error) {
    return Status::corrupt(error.what());
  } catch (const std::exception& error) {
    return Status::corrupt("Could not read the links of PDF " + path + ": " + error.what());
  }
}

Result<long long> pdf_page_count(const std::string& path) {
  try {
    std::unique_ptr<QPDF> pdf = open_pdf(path);
    return static_cast<long long>(pdf->getAllPages().size());
  } catch (const OfficeError& error) {
    return Status::corrupt(error.what());
  } catch (const std::exception& error) {
    return Status::corrupt("Could not read PDF " + path + ": " + error.what());
  }
}

bool looks_like_pdf(const std::string& path) {
  constexpr std::size_t kPdfHeaderWindow = 1024;  // how far readers look for the header
  Result<ReadableFile> file = ReadableFile::open(path);
  // A file that cannot be opened or read answers false, like one that is no PDF; true does not
  // promise that QPDF can open it.
  if (!file.ok()) return false;
  Result<std::string> head = file->read_head(kPdfHeaderWindow);
  return head.ok() && head->find("%PDF-") != std::string::npos;
}

}  // namespace parvello::office
