// The target of a hyperlink relationship: an address as a URI reference.
//
// A relationship target is a URI, so a file path becomes a URI reference:
// "Exhibits/Ex. 5.pdf" is written "Exhibits/Ex.%205.pdf". A "#" or "%" that
// belongs to a file name is escaped too, so that the only "#" left is the one
// we put before the sub-address ("page=3"). Addresses that already are URLs
// (a scheme such as "https:" or "file:") keep their escapes and fragment;
// Windows paths with a drive letter or a share become "file:///" URLs.
#pragma once

#include <optional>
#include <string>

namespace parvello::office {

std::string hyperlink_target(const std::string& address,
                             const std::optional<std::string>& sub_address);

// The address part of a target written by hyperlink_target (everything
// before the sub-address), still encoded.
std::string address_of_target(const std::string& target);

}  // namespace parvello::office
