/*
 * Builds small PDFs with QPDF from lists of text lines and reads single pages back with pdftotext.
 * Each page's lines become a content stream in which the last of several lines is drawn at the
 * foot, and that placement is what makes a line a stamp. `stamped_pages` relies on it by adding
 * the stamp after the body line. Page labels are written as a number tree in the document's root,
 * and only when a test gives some.
 */
#include "tests/record/record_pdfs.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>

#include "tests/support/run_command.h"

namespace parvello::testing {

namespace {

// Positions are in points from the lower left corner of a page 612 wide and 792 high.
constexpr double kTop = 720;
constexpr double kLineHeight = 16;
constexpr double kStampX = 430;
constexpr double kStampY = 40;

// Parentheses and backslashes have a meaning inside a PDF string, so each gets a backslash before
// it: "a(b" becomes "(a\(b)".
std::string literal(const std::string& text) {
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// The page's lines from the top; the last line is set at the foot of the
// page, where stamps are.
std::string page_content(const std::vector<std::string>& lines) {
  std::string content;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A lone line is body text and stays at the top, so a page without a stamp has nothing at its
    // foot.
    const bool foot = i + 1 == lines.size() && lines.size() > 1;
    const double x = foot ? kStampX : 72;
    // Body lines go down 16 points at a time: 720, 704, 688.
    const double y = foot ? kStampY : kTop - kLineHeight * static_cast<double>(i);
    content += "BT /F1 11 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td " + literal(lines[i]) + " Tj ET\n";
  }
  return content;
}

QPDFObjectHandle label_dictionary(const LabelRange& range) {
  QPDFObjectHandle label = QPDFObjectHandle::newDictionary();
  // Without /S a label has no number and is the prefix alone, as for a page labelled "Cover".
  if (range.style != 0) label.replaceKey("/S", QPDFObjectHandle::newName(std::string("/") + range.style));
  if (!range.prefix.empty()) label.replaceKey("/P", QPDFObjectHandle::newUnicodeString(range.prefix));
  label.replaceKey("/St", QPDFObjectHandle::newInteger(range.start));
  return label;
}

}  // namespace

void write_record_pdf(const std::string& path, const RecordPdf& pdf) {
  QPDF document;
  document.emptyPDF();
  // The font is one indirect object that all pages refer to.
  QPDFObjectHandle font = document.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  for (const std::vector<std::string>& lines : pdf.pages) {
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
    QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << >> >>");
    resources.getKey("/Font").replaceKey("/F1", font);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&document, page_content(lines)));
    // `false` adds the page at the end, which keeps the pages in the order given.
    document.addPage(document.makeIndirectObject(page), false);
  }
  if (!pdf.labels.empty()) {
    QPDFObjectHandle nums = QPDFObjectHandle::newArray();
    // The keys of a number tree must ascend, so the caller has to list the ranges by first page;
    // they are not sorted here.
    for (const LabelRange& range : pdf.labels) {
      nums.appendItem(QPDFObjectHandle::newInteger(range.first_page));
      nums.appendItem(label_dictionary(range));
    }
    QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
    tree.replaceKey("/Nums", nums);
    document.getRoot().replaceKey("/PageLabels", tree);
  }
  QPDFWriter writer(document, path.c_str());
  writer.write();
}

RecordPdf stamped_pages(int count, const std::function<std::string(int)>& stamp) {
  RecordPdf pdf;
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> lines = {"Body of sheet " + std::to_string(i + 1) + " of the record."};
    if (const std::string text = stamp(i); !text.empty()) lines.push_back(text);
    pdf.pages.push_back(std::move(lines));
  }
  return pdf;
}

std::string pdftotext_page(const std::string& pdf, int page) {
  const std::string number = std::to_string(page);
  // The same number as first and last page limits the output to that page, and "-" sends it to
  // standard output.
  CommandResult result = run_command({"/usr/bin/pdftotext", "-q", "-f", number, "-l", number, pdf, "-"});
  if (result.exit_code != 0) throw std::runtime_error("pdftotext failed on " + pdf + ": " + result.err);
  return result.out;
}

}  // namespace parvello::testing
