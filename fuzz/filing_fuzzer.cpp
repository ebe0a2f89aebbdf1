// Fuzzes the filing PDF builder with hostile PDFs: each input is filed once
// as an exhibit (after a sound document whose link cites its page 2) and
// once as the document (citing a sound exhibit, and an exhibit without a
// file), so that it reaches the reading of outlines, page labels, named and
// explicit destinations, links and active content, and the copying of
// pages. Slip sheets and the exhibit order change with the input.
//
// What must hold for any input:
//   - the build returns a Result: nothing escapes, nothing crashes; filed
//     as an exhibit, the build succeeds (the document is sound), and the
//     exhibit is included or a sheet stands for it and the filing says it
//     is incomplete;
//   - a filing written opens again: our readers read its links (when they
//     read the links of the PDFs it was made of: the filing keeps the
//     document's structure, its named destinations among them, and the
//     exhibits' pages as they are), find no active content, count the pages
//     it says it has (the document's, each exhibit's and each slip sheet),
//     and its bookmarks never loop;
//   - a build that fails leaves no filing, and no build leaves a temporary
//     file beside it.
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "office/files/system_env.h"
#include "filing/filing_pdf.h"
#include "fuzz/fuzz_support.h"
#include "office/pdf/active_content.h"
#include "office/pdf/pdf_assembly.h"
#include "office/pdf/pdf_link_list.h"

namespace {

using parvello::Result;
using parvello::filing::FiledExhibit;
using parvello::filing::FilingRequest;
using parvello::filing::FilingResult;
using parvello::fuzz::require;

// A PDF of these objects, numbered from 1 (the first is the catalog).
std::string pdf_of(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    std::string entry = std::to_string(offset);
    pdf += std::string(10 - entry.size(), '0') + entry + " 00000 n \n";
  }
  return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

// Two pages; the first links to `uri`.
std::string sound_pdf(const std::string& uri) {
  return pdf_of({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [<< /Type /Annot /Subtype /Link "
                 "/Rect [72 700 144 720] /A << /S /URI /URI (" + uri + ") >> >>] >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});
}

struct Scratch {
  std::string brief = parvello::fuzz::scratch_file("Brief.pdf");         // a sound document
  std::string exhibit = parvello::fuzz::scratch_file("Ex. 2.pdf");       // a sound exhibit
  std::string input_exhibit = parvello::fuzz::scratch_file("Ex. 1.pdf");
  std::string input_document = parvello::fuzz::scratch_file("Document.pdf");
  std::string filing = parvello::fuzz::scratch_file("Filing.pdf");
};

const Scratch& scratch() {
  static const Scratch files = [] {
    Scratch made;
    const std::string brief = sound_pdf("Ex.%201.pdf#page=2");
    const std::string exhibit = sound_pdf("https://example.com/");
    parvello::fuzz::write_bytes(made.brief, reinterpret_cast<const std::uint8_t*>(brief.data()), brief.size());
    parvello::fuzz::write_bytes(made.exhibit, reinterpret_cast<const std::uint8_t*>(exhibit.data()), exhibit.size());
    return made;
  }();
  return files;
}

int pages_of(const FiledExhibit& exhibit) {
  return exhibit.last_page - exhibit.first_page + 1 + (exhibit.slip_sheet_page ? 1 : 0);
}

void require_nothing_left_beside(const std::string& filing) {
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(filing).parent_path())) {
    require(entry.path().filename().string().front() != '.', "a temporary file was left beside the filing");
  }
}

// Whether our reader reads the links of every one of `pdfs`.
bool links_readable(const std::vector<std::string>& pdfs) {
  for (const std::string& pdf : pdfs) {
    if (!parvello::office::read_pdf_links(pdf).ok()) return false;
  }
  return true;
}

// What must hold of a filing that was written from `sources`. Our readers
// refuse a file QPDF warns about while reading its links (an object may have
// been lost); a filing is refused only when one of its sources is.
void check_filing(const FilingResult& result, const std::string& path, const std::vector<std::string>& sources) {
  const bool sources_readable = links_readable(sources);
  auto readable = [&](const parvello::Status& status, const std::string& what) {
    if (!status.ok() && sources_readable) parvello::fuzz::invariant_broken(what + ": " + status.message());
    return status.ok();
  };
  readable(parvello::office::read_pdf_links(path).status(), "the filing's links cannot be read back");
  Result<std::vector<parvello::office::ActiveContent>> active = parvello::office::read_pdf_active_content(path);
  if (readable(active.status(), "the filing cannot be read back") && !active->empty()) {
    parvello::fuzz::invariant_broken("the filing holds active content: page " + std::to_string(active->front().page) +
                                     ", " + active->front().what);
  }
  Result<long long> pages = parvello::office::pdf_page_count(path);
  require(pages.ok() && *pages == result.page_count, "the filing has other pages than it says");
  int counted = result.document_pages;
  for (const FiledExhibit& exhibit : result.exhibits) {
    counted += pages_of(exhibit);
    require(exhibit.included || !result.complete(), "an exhibit left out, and the filing called complete");
  }
  require(counted == result.page_count, "the exhibits' pages do not add up to the filing's");
  Result<parvello::office::PdfAssembly> again = parvello::office::PdfAssembly::open(path);
  if (!readable(again.status(), "the filing cannot be opened again")) return;
  for (const std::string& cut : again->base_outline().cuts) {
    require(cut.rfind("its bookmarks loop", 0) != 0, "the filing's bookmarks loop");
  }
}

void file_as_exhibit(std::size_t size) {
  FilingRequest request;
  request.document_pdf = scratch().brief;
  request.citations = {{scratch().input_exhibit, "1", "Ex. 1.pdf#page=2"}};
  request.slip_sheets = size % 2 == 1;
  request.output = scratch().filing;
  request.replace = parvello::Replace::yes;  // each build replaces the last
  parvello::fuzz::remove_file(request.output);
  Result<FilingResult> built = parvello::filing::build_filing_pdf(parvello::office::system_env(), request);
  require_nothing_left_beside(request.output);
  if (!built.ok()) parvello::fuzz::invariant_broken("a sound document's filing failed: " + built.status().message());
  require(built->exhibits.size() == 1, "the one exhibit is not in the filing");
  check_filing(*built, request.output, {request.document_pdf, scratch().input_exhibit});
}

void file_as_document(std::size_t size) {
  FilingRequest request;
  request.document_pdf = scratch().input_document;
  request.citations = {{scratch().exhibit, "2", "Ex. 2.pdf#page=2"}, {"", "3", ""}};
  request.order = size % 3 == 0 ? parvello::filing::ExhibitOrder::by_citation : parvello::filing::ExhibitOrder::by_number;
  request.output = scratch().filing;
  request.replace = parvello::Replace::yes;  // each build replaces the last
  parvello::fuzz::remove_file(request.output);
  Result<FilingResult> built = parvello::filing::build_filing_pdf(parvello::office::system_env(), request);
  require_nothing_left_beside(request.output);
  if (!built.ok()) {
    require(!parvello::fuzz::read_bytes(request.output).has_value(), "a failed filing left a file");
    return;
  }
  require(built->exhibits.size() == 2, "an exhibit is missing from the filing");
  require(!built->complete(), "the filing of an exhibit without a file is called complete");
  check_filing(*built, request.output, {request.document_pdf, scratch().exhibit});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    parvello::fuzz::write_bytes(scratch().input_exhibit, data, size);
    file_as_exhibit(size);
    parvello::fuzz::write_bytes(scratch().input_document, data, size);
    file_as_document(size);
  } catch (const std::exception& e) {
    parvello::fuzz::invariant_broken(std::string("an exception escaped: ") + e.what());
  }
  return 0;
}
