/*
 * Writes small PDFs for tests and reads them back. Files are built either through QPDF from a
 * TestPdf, or by joining object text and computing the cross-reference table by hand. Reading goes
 * through QPDF in the process or through the qpdf and pdftotext commands. Each reader opens the
 * path anew, so the file must be complete before it is called.
 */
#include "tests/office/pdf/test_pdfs.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include "tests/support/run_command.h"

namespace parvello::testing {

namespace {

QPDFObjectHandle link_annotation(QPDF& pdf, const TestLink& link, int index) {
  QPDFObjectHandle uri = QPDFObjectHandle::newString(link.uri);
  // An object is made indirect before it goes into its parent, so that the parent stores a
  // reference to it.
  if (link.form == LinkForm::indirect_uri) uri = pdf.makeIndirectObject(uri);
  QPDFObjectHandle action = QPDFObjectHandle::parse("<< /S /URI >>");
  action.replaceKey("/URI", uri);
  if (link.form == LinkForm::indirect_action) action = pdf.makeIndirectObject(action);
  // Links are stacked downwards, 14 points high with gaps of 6: index 0 spans y 700 to 714 and
  // index 2 spans 660 to 674. From index 36 on they fall below the page.
  const double y = 700 - 20 * index;
  QPDFObjectHandle annotation =
      QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Border [0 0 0] >>");
  annotation.replaceKey(
      "/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(72, y, 300, y + 14)));
  annotation.replaceKey("/A", action);
  if (link.form == LinkForm::direct_annotation) return annotation;
  return pdf.makeIndirectObject(annotation);
}

}  // namespace

void write_test_pdf(const std::filesystem::path& path, const TestPdf& layout) {
  QPDF pdf;
  pdf.emptyPDF();
  for (const std::vector<TestLink>& links : layout.pages) {
    QPDFObjectHandle page =
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] /Resources << >> >>");
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, layout.content));
    // A page without links gets no /Annots key at all, not an empty array.
    if (!links.empty()) {
      QPDFObjectHandle annots = QPDFObjectHandle::newArray();
      for (std::size_t i = 0; i < links.size(); ++i) {
        annots.appendItem(link_annotation(pdf, links[i], static_cast<int>(i)));
      }
      if (layout.indirect_annots) annots = pdf.makeIndirectObject(annots);
      page.replaceKey("/Annots", annots);
    }
    pdf.addPage(pdf.makeIndirectObject(page), false);
  }
  if (!layout.info_subject.empty()) {
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Subject", QPDFObjectHandle::newString(layout.info_subject));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
  }
  const std::string filename = path.string();  // QPDFWriter keeps the pointer
  QPDFWriter writer(pdf, filename.c_str());
  writer.setCompressStreams(false);
  writer.setObjectStreamMode(layout.object_streams);
  writer.write();
}

std::string pdf_of_objects(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it points at the first digit of the object's number.
    // The first offset is 9, the length of the header line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // Entry 0 heads the free list, so five objects give a table of 6 entries.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[32];
    // Readers find an entry by multiplication, so each must be exactly 20 bytes: 10 digits, a
    // space, 5 digits, a space, n, a space and a newline.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

// A file that cannot be opened reads as an empty string.
std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string qpdf_check_problems(const std::filesystem::path& path) {
  const std::string command = "qpdf --check '" + path.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string output;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
    output.append(buffer.data(), n);
  // release() takes the pipe from the unique_ptr, which would otherwise close it a second time;
  // closing it here gives the exit status.
  const int status = ::pclose(pipe.release());
  // A failure that printed nothing still returns text, so an empty result means that the command
  // succeeded.
  return status == 0 ? "" : output.empty() ? "qpdf --check failed" : output;
}

std::string pdf_page_text(const std::filesystem::path& path, int page) {
  const std::string number = std::to_string(page);
  return run_command({"/usr/bin/pdftotext", "-enc", "UTF-8", "-f", number, "-l", number, path.string(), "-"}).out;
}

std::string info_subject(const std::filesystem::path& path) {
  QPDF pdf;
  pdf.processFile(path.string().c_str());
  return pdf.getTrailer().getKey("/Info").getKey("/Subject").getStringValue();
}

std::string first_page_content(const std::filesystem::path& path) {
  QPDF pdf;
  pdf.processFile(path.string().c_str());
  QPDFObjectHandle page = pdf.getAllPages().at(0);
  // /Contents must be a single stream, as write_test_pdf makes it, not an array of streams.
  auto data = page.getKey("/Contents").getStreamData();
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

void write_blank_pdf(const std::filesystem::path& path, int pages) {
  TestPdf layout;
  // The new entries are empty link lists, so the pages have no annotations.
  layout.pages.resize(static_cast<std::size_t>(pages));
  write_test_pdf(path, layout);
}

}  // namespace parvello::testing
