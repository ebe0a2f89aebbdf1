// Which exhibits a filing PDF holds, in what order, and what it calls them.
// No PDF is read here.
//
// The exhibits are the distinct files that the document's citations name,
// and the distinct exhibits cited without a file. An exhibit file's name
// gives its identifier ("Ex. 12A - Letter.pdf": "12A"), and the identifier
// gives its title "Ex. 12A", its slip sheet "EXHIBIT 12A", its page labels
// "Ex. 12A-1", ... and its bookmark "Ex. 12A — Letter.pdf". An exhibit
// without a file is called by the identifier cited. A Bates production is
// called by its first Bates number (the range is added once its pages are
// counted). A file whose name follows no form is called by its name and
// comes last.
//
// A record file is planned as an exhibit is, called "Record: ROA.1-500.pdf"
// and labelled page by page with its record numbers; the exhibits are the
// cited files that are not record files.
//
// In citation order, the exhibits the document's PDF links to come in the
// order its links are read (page by page, top to bottom); an exhibit cited
// without a link follows the exhibit cited just before it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/exhibit_names.h"
#include "filing/filing_pdf.h"

namespace parvello::filing {

// What the sheet standing for an exhibit without a file says after its name.
inline constexpr const char* kNotInExhibitFolder = "not found in the exhibit folder";

struct PlannedExhibit {
  std::string file;          // absolute path; "" for an exhibit without a file
  std::string title;         // "Ex. 5"
  std::string bookmark;      // "Ex. 5 — Letter.pdf"
  std::string slip_text;     // "EXHIBIT 5"
  std::string label_prefix;  // "Ex. 5-"
  std::optional<BatesName> bates;
  // A record file: each page's label, "" where the record gives none (the
  // page then keeps its own label). A record file has no slip sheet.
  bool record = false;
  std::vector<std::string> page_labels;
};

// The exhibits in filing order. `linked_files` lists files in the order the
// document's PDF first links to them (used for ExhibitOrder::by_citation).
std::vector<PlannedExhibit> plan_exhibits(const FilingRequest& request, const std::vector<std::string>& linked_files);

// The request's record files in its order.
std::vector<PlannedExhibit> plan_record_files(const FilingRequest& request);

// "VORNA_000120" for the Bates number 120 spelled with 6 digits.
std::string bates_text(const std::string& prefix, long long number, std::size_t digits);

}  // namespace parvello::filing
