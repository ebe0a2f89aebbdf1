// PDFs that a hostile or careless producer writes, as the tests of the
// filing and of the link check meet them: outlines that loop or nest past
// any reader's depth, and active content of every kind. Each is one page of
// US Letter showing its name.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace parvello::testing {

// Bookmarks "First" and "Second"; the second's /Next leads back to the
// first, and the first's kid "Child" has itself as its /First.
std::string pdf_with_cyclic_outline();

// Bookmarks "Level 1", "Level 2", ..., each the only kid of the one before.
std::string pdf_with_deep_outline(int levels);

// The active content a filing removes, one piece each, with the words the
// report gives it:
extern const std::vector<std::string> kPageActiveContent;      // on page 1
extern const std::vector<std::string> kDocumentActiveContent;  // in the catalog
// Page 1 also holds a web link "https://example.com/" (whose /Next runs a
// Launch) and a text field whose value shows.
std::string pdf_with_active_content();

// The keys and names of the file's objects that make it active: "/AA",
// "/JS", "/Next" (of an action), "/EmbeddedFiles", "/JavaScript",
// "/OpenAction", "/Launch", "/FileAttachment".
std::set<std::string> active_names_in(const std::string& path);

}  // namespace parvello::testing
