// Preflight: does a PDF meet a court's profile (court_profile.h)? One line
// per problem, in words the filer acts on.
//
// Whatever the profile: no active content (JavaScript, launch actions,
// embedded files and the rest of office/pdf/active_content.h), no
// encryption, and every font embedded (one of the 14 standard fonts may go
// without, except where PDF/A is required, which embeds them all). Where the
// profile asks: the size cap per file and the page cap per volume; text on
// every page that shows an image (a blank page is fine); a bookmark for each
// exhibit and page labels; no links outside the file; PDF/A identification
// and output intent; opening with the bookmarks panel.
//
// The exhibits a file holds are known from its page labels where they are
// ours ("Ex. 5", "Ex. 5-1", ...): each needs a bookmark whose title begins
// with its name. A file whose labels name no exhibit needs bookmarks at all.
//
// Entry points:
//   preflight_problems(facts, profile)  the problems of a file whose facts
//                                       were read; none when it passes
//   preflight_pdf(path, profile)        the same for the file at `path`; a
//                                       file that cannot be read (not a PDF,
//                                       damaged, encrypted with a password)
//                                       is one problem saying why
//   image_text_needed(profile)          whether the facts must include the
//                                       text of pages that show an image
#pragma once

#include <string>
#include <vector>

#include "filing/court_profile.h"
#include "office/pdf/pdf_facts.h"

namespace parvello::filing {

office::ImageText image_text_needed(const CourtProfile& profile);
std::vector<std::string> preflight_problems(const office::PdfFacts& facts, const CourtProfile& profile);
std::vector<std::string> preflight_pdf(const std::string& path, const CourtProfile& profile);

}  // namespace parvello::filing
