// Reading one record PDF: which record pages of the styles in force it holds.
//
// For each record style, a page's number comes from the first of:
//   1. its page label, when the label carries the style's number ("ROA.123");
//   2. the number stamped on it, read from its text layer (stamp_choice.h
//      picks the stamp among other numbers of its form);
//   3. the file's name, when no page of the file has a label or stamp of the
//      style: a range ("ROA.1-500.pdf") or a first number ("Appx0001.pdf"),
//      the pages consecutive from there (from 1 when the name gives a volume
//      only: "3 RR.pdf").
// A volume or case the label or stamp leaves out is taken from the name.
// The text layer is not read when the labels of one style number every page.
//
// What is worth a warning goes into the facts: a stamp that disagrees with
// the name's count (the stamp wins), a name whose range disagrees with the
// page count (the pages win), a text layer that cannot be read.
//
// Entry point:
//   read_record_file(path, name, styles)  the file's facts; a file that
//                                         cannot be read has `unreadable` set
#pragma once

#include <string>
#include <vector>

#include "record/file_facts.h"
#include "record/record_style.h"

namespace parvello::record {

FileFacts read_record_file(const std::string& path, const std::string& name, const std::vector<RecordStyle>& styles);

// "ROA", "ER volume 2", "ROA case 19-40145": a volume of the record in
// words, for messages; and "ROA page 7", "ER volume 2, page 301": a page.
std::string describe_part(const std::string& style, const std::optional<long long>& volume,
                          const std::string& record_case);
std::string describe_page(const std::string& style, const std::optional<long long>& volume,
                          const std::string& record_case, long long page);

}  // namespace parvello::record
