// Reading one transcript PDF: which transcript page each PDF page holds.
//
// A transcript page is found by the first of:
//   1. the PDF's page labels, where they are page numbers ("23", "Page 23");
//   2. the "Page 23" markers in its text layer. A condensed transcript shows
//      four pages to a sheet, each headed by its marker, so each of the four
//      links to that sheet. A marker counts only beside the marker of a page
//      next to it (on its sheet or the sheets around it), so that "Page 5" in
//      the testimony itself is passed over;
//   3. neither: transcript page n is the PDF's page n, and the facts carry a
//      warning saying so.
// The pages are entered under the style name "Tr", the first sheet that
// holds a page is the one linked.
//
// Entry point:
//   read_transcript_file(path, name)  the file's facts; a file that cannot be
//                                     read has `unreadable` set
#pragma once

#include <string>

#include "record/file_facts.h"

namespace parvello::record {

// The style name under which a transcript's own pages are entered.
inline constexpr std::string_view kTranscriptPages = "Tr";

FileFacts read_transcript_file(const std::string& path, const std::string& name);

}  // namespace parvello::record
