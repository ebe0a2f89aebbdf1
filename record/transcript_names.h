// Which PDFs hold a cited transcript: those whose name begins with the
// citation's short name, word for word, each word as cited or written out.
// "Smith Dep." names "Smith Dep.pdf", "Smith Deposition 2021-03-04.pdf" and
// "smith_depo_vol_2.pdf"; "Tr." names "Tr.pdf" and "Transcript of Hearing.pdf"
// but not "Trial Tr.pdf"; "Hr'g Tr." names "Hearing Transcript.pdf".
//
// Entry points:
//   is_named_for(file_name, short_name)  whether the file is named for the transcript
//   volume_in_name(file_name)            the volume a name gives ("Vol. 2",
//                                        "Volume 2", "vol2"), or none
#pragma once

#include <optional>
#include <string_view>

namespace parvello::record {

bool is_named_for(std::string_view file_name, std::string_view short_name);

std::optional<long long> volume_in_name(std::string_view file_name);

}  // namespace parvello::record
