// Which exhibits a filing PDF holds, in what order, and what it calls them.
// Internal to office/pdf; no PDF is read here.
//
// The exhibits are the distinct files that the document's links name. An
// exhibit file's name gives its identifier ("Ex. 12A - Letter.pdf": "12A"),
// and the identifier gives its title "Ex. 12A", its slip sheet "EXHIBIT 12A",
// its page labels "Ex. 12A-1", ... and its bookmark "Ex. 12A — Letter.pdf".
// A Bates production is called by its first Bates number (the range is
// added once its pages are counted). A file whose name follows no form is
// called by its name and comes last.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/exhibit_names.h"
#include "office/pdf/filing_pdf.h"

namespace parvello::office {

struct PlannedExhibit {
  std::string file;         // absolute path
  std::string title;        // "Ex. 5"
  std::string bookmark;     // "Ex. 5 — Letter.pdf"
  std::string slip_text;    // "EXHIBIT 5"
  std::string label_prefix; // "Ex. 5-"
  std::optional<BatesName> bates;
};

// The exhibits in filing order. `cited_files` lists files in the order the
// document's PDF first links to them (used for ExhibitOrder::by_citation;
// files it lacks follow in the order of the request's links).
std::vector<PlannedExhibit> plan_exhibits(const FilingRequest& request,
                                          const std::vector<std::string>& cited_files);

// "VORNA_000120" for the Bates number 120 spelled with 6 digits.
std::string bates_text(const std::string& prefix, long long number, std::size_t digits);

}  // namespace parvello::office
