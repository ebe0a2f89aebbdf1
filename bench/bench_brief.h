// A generated legal brief for the Word benchmarks: ten paragraphs to a page,
// a heading every ten paragraphs, a citation in every other paragraph's last
// run (some with a page, some followed by "Id."), a footnote with a citation every ten paragraphs,
// and the exhibit files the citations name.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"

namespace parvello::bench {

struct BriefShape {
  int paragraphs = 0;
  int footnotes = 0;  // at most paragraphs / 10
  int exhibits = 0;   // the citations cycle through Ex. 1 .. Ex. exhibits
};

// Every tenth paragraph, at 7, 17, ..., follows its citation with an "Id.".
constexpr int kIdEvery = 10;
constexpr int kIdAt = 7;

inline int id_count(const BriefShape& shape) { return (shape.paragraphs + kIdEvery - 1 - kIdAt) / kIdEvery; }

// The citations a brief of this shape holds: one per paragraph that is not
// a heading, one per footnote, and the "Id."s.
inline int citation_count(const BriefShape& shape) {
  return shape.paragraphs - shape.paragraphs / 10 + shape.footnotes + id_count(shape);
}

// The file name of exhibit `n`: every third one has a description.
inline std::string exhibit_file_name(int n) {
  return "Ex. " + std::to_string(n) + (n % 3 == 0 ? " - Deposition Transcript.pdf" : ".pdf");
}

namespace brief_xml {

inline const char* const kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline const char* const kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

inline std::string run(const std::string& text, const char* props = "") {
  return std::string("<w:r>") + props + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// Filler prose of a legal brief, about sixty words.
inline const std::string kProse =
    "The record shows that the parties negotiated the agreement over several months, exchanged "
    "drafts through counsel, and executed the final version only after the board approved the "
    "transaction; nothing in the correspondence suggests that either side understood the "
    "indemnity clause to reach claims of the kind now asserted by the plaintiff ";

// Citation forms as briefs write them; some carry a page.
inline std::string citation(int n, int exhibits) {
  int exhibit = n % exhibits + 1;
  switch (n % 5) {
    case 0: return "(Ex. " + std::to_string(exhibit) + " at p. " + std::to_string(n % 40 + 1) + ")";
    case 1: return "(see Exhibit " + std::to_string(exhibit) + ")";
    case 2: return "(Ex. " + std::to_string(exhibit) + ", at p. " + std::to_string(n % 30 + 2) + ")";
    case 3: return "(Ex. " + std::to_string(exhibit) + ")";
    default: return "(Ex." + std::to_string(exhibit) + ")";
  }
}

inline std::string document(const BriefShape& shape) {
  std::string body;
  body.reserve(shape.paragraphs * 600);
  int footnote = 0;
  for (int p = 0; p < shape.paragraphs; ++p) {
    body += "<w:p>";
    if (p % 10 == 0) {
      body += "<w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr>" +
              run("Argument " + std::to_string(p / 10 + 1), "<w:rPr><w:b/></w:rPr>");
    } else {
      body += run(kProse.substr(0, 180));
      body += run(kProse.substr(180), "<w:rPr><w:i/></w:rPr>");
      body += run(std::string(" ").append(citation(p, shape.exhibits)).append("."));
      if (p % kIdEvery == kIdAt) body += run(" Id. at " + std::to_string(p % 20 + 1) + ".");
      if (p % 10 == 5 && footnote < shape.footnotes) {
        body += "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"" +
                std::to_string(++footnote) + "\"/></w:r>";
      }
    }
    body += "</w:p>";
  }
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document xmlns:w=\"") + kW +
         "\" xmlns:r=\"" + kR + "\"><w:body>" + body +
         "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:body></w:document>";
}

inline std::string footnotes(const BriefShape& shape) {
  std::string notes =
      "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
      "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p>"
      "</w:footnote>";
  for (int f = 1; f <= shape.footnotes; ++f) {
    notes += "<w:footnote w:id=\"" + std::to_string(f) + "\"><w:p>" +
             run("The same point appears in the deposition " + citation(f * 7 + 3, shape.exhibits) + ".") +
             "</w:p></w:footnote>";
  }
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:footnotes xmlns:w=\"") + kW +
         "\" xmlns:r=\"" + kR + "\">" + notes + "</w:footnotes>";
}

}  // namespace brief_xml

// Writes the brief as a .docx package at `path`.
inline void write_brief(const std::string& path, const BriefShape& shape) {
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/word/document.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
       "<Override PartName=\"/word/footnotes.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml\"/>"
       "</Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
      {"word/_rels/document.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "footnotes\" Target=\"footnotes.xml\"/></Relationships>"},
      {"word/document.xml", brief_xml::document(shape)},
      {"word/footnotes.xml", brief_xml::footnotes(shape)},
  };
  write_package(path, parts);
}

}  // namespace parvello::bench
