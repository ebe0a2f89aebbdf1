// Small PDFs for the tests: one page holding one link annotation per URI,
// the way Word exports a hyperlink, with a correct cross-reference table.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace parvello::testing {

// Builds a PDF in memory: the object bodies are collected first, numbered by their position, then
// written out one after another while their byte offsets are noted for the cross-reference table.
// Catalog, page tree and page take numbers 1 to 3, and the annotations follow from 4.
inline std::string pdf_with_links(const std::vector<std::string>& uris) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", ""};
  std::string annots;
  for (const std::string& uri : uris) {
    annots += std::to_string(objects.size() + 1) + " 0 R ";
    objects.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (" + uri + ") >> >>");
  }
  // Filled in last, because the page lists the annotation numbers: two URIs give "/Annots [4 0 R 5
  // 0 R ]".
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" +
               (uris.empty() ? std::string() : " /Annots [" + annots + "]") + " >>";
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[32];
    // Each entry must be exactly 20 bytes; object 1 follows the nine-byte header, so its entry
    // starts 0000000009.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace parvello::testing
