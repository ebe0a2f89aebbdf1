// The target of a hyperlink relationship: an address as a URI reference.
//
// A relationship target is a URI, so a file path becomes a URI reference:
// "Exhibits/Ex. 5.pdf" is written "Exhibits/Ex.%205.pdf". A "#" or "%" that
// belongs to a file name is escaped too, so that the only "#" left is the one
// we put before the sub-address ("page=3"); so are control characters, and
// a ":" ("Ex.17.a:b.pdf" would otherwise read as a link with the scheme
// "ex.17.a"). Addresses that already are URLs (a scheme followed by "//",
// such as "https://" or "file:///", or "mailto:") keep their escapes and
// fragment; Windows paths with a drive letter or a share become "file:///"
// URLs.
//
// A link as a HYPERLINK formula or Excel's Hyperlinks.Add takes it is a path
// whose "%XX" escapes stand and whose "#" begins the sub-address:
// hyperlink_target_of_link turns one into a relationship target, and
// link_text_of_path makes one of a file path.
#pragma once

#include <optional>
#include <string>

namespace parvello::office {

std::string hyperlink_target(const std::string& address,
                             const std::optional<std::string>& sub_address);

// The address part of a target written by hyperlink_target (everything
// before the sub-address), still encoded.
std::string address_of_target(const std::string& target);

// A relationship target for a link ("Ex.%209%20%232.pdf#page=3" stays so,
// "Ex. 5.pdf" becomes "Ex.%205.pdf"): escapes kept, the first "#" the
// sub-address, what a URI may not hold escaped.
std::string hyperlink_target_of_link(const std::string& link);

// A file path (relative, or a "file:///" URL) as a link that readers of
// HYPERLINK formulas take for that file: "%", "#" and control characters
// escaped, a relative path whose first segment holds ":" prefixed with "./".
// A path without any of these is returned unchanged.
std::string link_text_of_path(const std::string& path);

}  // namespace parvello::office
