// The exhibit style: citations of exhibits ("Ex. 5", "Exhibits 3 and 4",
// "Exhibit 12A at p. 7") linked to the exhibit's file in the exhibit folder.
//
// In running text (a Word document) the citations are those of
// citation_scan.h: whole words, with lists and ranges after a plural, and a
// page when the run learned a page style and the page is written with the
// citation itself (page_pattern.h). A cell of a workbook is read whole: a
// cell that is a heading word ("Exhibit", "Reference", ...) or longer than
// any reference cites nothing, and a cell that is a bare exhibit number or
// letter ("5", "12.0", "A") is taken for one, tentatively: it counts only
// when a file bears that identifier.
//
// A citation resolves to the files named by its identifier (exhibit_names.h):
// the files of the first name form that has any, the first in name order
// linked; a sub-folder of that name only when no form names a file. A page
// past the end of its PDF is left out of the link (page_counts.h). The
// folder is listed through the run's Env, afresh whenever it changed.
//
//   make_exhibit_style(context)   the style in exhibit mode, else null
//   find_exhibit_files(env, folder, identifier)  the entries one identifier
//                                 names, as above; io_error when the folder
//                                 cannot be listed
//   clean_cell_reference(text)    a cell's text as the cell flavour reads it
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/citation_style.h"

namespace parvello {

Result<std::unique_ptr<CitationStyle>> make_exhibit_style(const StyleContext& context);

Result<std::vector<std::string>> find_exhibit_files(Env& env, const std::string& folder,
                                                    const std::string& identifier);

// "12.0" and "-3.0" without their ".0"; any other text unchanged. A
// workbook's whole numbers read in that form.
std::string strip_float_zero(std::string_view text);

// A cell's text as the cell flavour reads it before its checks: trimmed,
// ".0" endings removed and whole numbers written plainly ("007" -> "7").
std::string clean_cell_reference(std::string_view reference_text);

}  // namespace parvello
