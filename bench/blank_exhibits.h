// Exhibit PDFs of blank pages for the Word benchmarks: one file, copied
// under every exhibit's name, since a run reads only each cited exhibit's
// page count.
#pragma once

#include <filesystem>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>

#include "bench/bench_brief.h"

namespace parvello::bench {

inline void write_blank_exhibits(const std::filesystem::path& folder, int exhibits, int pages) {
  const std::filesystem::path first = folder / exhibit_file_name(1);
  QPDF pdf;
  pdf.emptyPDF();
  for (int n = 0; n < pages; ++n) {
    pdf.addPage(pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>")), false);
  }
  const std::string name = first.string();  // QPDFWriter keeps the pointer
  QPDFWriter writer(pdf, name.c_str());
  writer.write();
  for (int n = 2; n <= exhibits; ++n) std::filesystem::copy_file(first, folder / exhibit_file_name(n));
}

}  // namespace parvello::bench
