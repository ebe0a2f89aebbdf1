// The citations lawyers write around exhibits, in real .docx files: page
// pinpoints in the common forms, page lists, "Id." and defined short names,
// each case a text and the citations a scan records of it (kind, text,
// outcome, link target, page, note), traps included.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/linking.h"
#include "tests/support/temp_folder.h"
#include "tests/word/docx_brief.h"
#include "word/docx_linkable.h"

namespace parvello::testing {
namespace {

// Exhibits 2 to 9, twenty pages each.
constexpr int kExhibitPages = 20;

// A CitationRecord flattened to plain strings, so that whole lists can be compared and a case can
// be written as a braced list. An absent target or note becomes "", so the cases do not tell
// absent from empty.
struct Seen {
  std::string kind;
  std::string text;
  // The word outcome_name gives; the cases below expect linked, page_past_end and skipped. A
  // page_past_end citation still carries its target.
  std::string outcome;
  std::string target;  // "" when not linked
  std::string note;
  bool operator==(const Seen&) const = default;
};

// googletest prints the elements of a mismatched list through this. A linked citation comes out as
// {exhibit 'Ex. 4' linked -> 'Ex. 4.pdf#page=7'}; the note follows in parentheses only when there
// is one.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << "{" << seen.kind << " '" << seen.text << "' " << seen.outcome << " -> '" << seen.target << "'"
             << (seen.note.empty() ? "" : " (" + seen.note + ")") << "}";
}

// The cases are built by position, so the order of the fields here is part of every braced list
// below: moving one means changing them all.
struct Case {
  // Held as a bare pointer, which must outlive the test. The cases pass string literals, and
  // page_forms passes literals out of its array.
  const char* what;
  std::vector<std::string> paragraphs;
  std::vector<std::string> footnotes;
  std::vector<Seen> expected;
  // Last and defaulted, so that only the case with page links off has to give a fifth value.
  bool pages = true;
};

// googletest picks this up to show the parameter of a failing test by its description.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// Each instantiation below is a test suite of its own to googletest, so the folder and its
// exhibits are made once for each of them and shared by the cases in it.
class CitationForms : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    folder = new TempFolder;
    // Makes "Ex. 2.pdf" to "Ex. 9.pdf". The page count has to stay at least 15, the highest page a
    // case links to, and below 99, which one case needs to be past the end.
    for (int n = 2; n <= 9; ++n) write_blank_pdf(folder->file("Ex. " + std::to_string(n) + ".pdf"), kExhibitPages);
  }
  // The pointer is left as it is: the next instantiation's SetUpTestSuite assigns a new folder
  // before a case reads it.
  static void TearDownTestSuite() { delete folder; }

  // Keeps the order in which the scan recorded the citations, since the comparison with the
  // expected list depends on it.
  static std::vector<Seen> seen_in(const RunOutcome& outcome) {
    std::vector<Seen> seen;
    for (const CitationRecord& record : outcome.citations) {
      seen.push_back({record.kind, record.text, std::string(outcome_name(record.outcome)), record.target.value_or(""),
                      record.note.value_or("")});
    }
    return seen;
  }

  static TempFolder* folder;
};

TempFolder* CitationForms::folder = nullptr;

TEST_P(CitationForms, AreRecordedAsWritten) {
  const Case& c = GetParam();
  nlohmann::json layout = {{"paragraphs", c.paragraphs}};
  if (!c.footnotes.empty()) layout["footnotes"] = c.footnotes;
  // The cases of a suite make their brief at the same path, which works because googletest runs
  // the tests of one process one after another.
  const std::string brief = make_docx(folder->file("Brief.docx"), layout);
  Result<std::unique_ptr<DocxLinkable>> document = DocxLinkable::open(office::system_env(), brief, LinkMode::exhibit);
  // An assertion that ends the test, since the document is dereferenced below.
  ASSERT_TRUE(document.ok()) << document.status().message();
  LinkOptions options;
  options.exhibit_folder = folder->str();
  options.page_links = c.pages;
  const Scan scanned = scan(**document, options);
  ASSERT_TRUE(scanned.outcome.ok()) << scanned.outcome.status.message();
  // Compares count, order and every field, so an unexpected extra record fails a case too. An Id.
  // missing from the expected list must leave no record at all, whereas one that is recorded but
  // not linked is listed as skipped.
  EXPECT_EQ(seen_in(scanned.outcome), c.expected);
}

// The target includes the page, as in "Ex. 4.pdf#page=7". The note is always empty here, so a
// citation that is linked with a note has to be spelled out in full.
Seen linked(const char* kind, const char* text, const std::string& target) { return {kind, text, "linked", target, ""}; }

// The common page forms, with no example taught.
std::vector<Case> page_forms() {
  std::vector<Case> cases;
  // Every form must lead to page 7: a range links to its first page, and the footnote in "at 7
  // n.3" or the lines in "at 7:3–15" do not change it. The recorded text stays "Ex. 4", without
  // the pinpoint.
  for (const char* form : {"at 7", "at p. 7", "at pp. 7–9", "p. 7", "pp. 7-9", "pg. 7", "page 7", ", at 7",
                           "at 7 n.3", "at 7:3–15"}) {
    cases.push_back({form, {std::string("See Ex. 4 ") + form + "."}, {}, {linked("exhibit", "Ex. 4", "Ex. 4.pdf#page=7")}});
  }
  return cases;
}

// googletest builds the parameters before any SetUpTestSuite runs, so a case cannot use the
// folder; its targets are bare file names.
INSTANTIATE_TEST_SUITE_P(PageForms, CitationForms, ::testing::ValuesIn(page_forms()));

// A number after a citation is a page only when the wording marks it, so "Ex. 4, 2019" links
// without one. In a list the first page belongs to the exhibit's own link and each further number
// becomes a citation: "Ex. 5 at 7 & 12" gives "Ex. 5" on page 7 and "12" on page 12 of the same
// file. A page that is not understood, or lies past the end, leaves the target without a page.
INSTANTIATE_TEST_SUITE_P(
    Pages, CitationForms,
    ::testing::Values(
        Case{"inside the same parenthesis", {"(Ex. 5, p. 2)"}, {}, {linked("exhibit", "Ex. 5", "Ex. 5.pdf#page=2")}},
        Case{"a paragraph is no page", {"Ex. 4 ¶ 3 and Ex. 5 at ¶ 4."}, {},
             {linked("exhibit", "Ex. 4", "Ex. 4.pdf"), linked("exhibit", "Ex. 5", "Ex. 5.pdf")}},
        Case{"a section is no page", {"Ex. 4 § 4.1."}, {}, {linked("exhibit", "Ex. 4", "Ex. 4.pdf")}},
        Case{"a year is no page", {"Ex. 4, 2019; Ex. 5 (2019)."}, {},
             {linked("exhibit", "Ex. 4", "Ex. 4.pdf"), linked("exhibit", "Ex. 5", "Ex. 5.pdf")}},
        Case{"a list of pages: each its own link",
             {"Ex. 4 at 7, 12, 15 and Ex. 5 at 7 & 12."},
             {},
             {linked("exhibit", "Ex. 4", "Ex. 4.pdf#page=7"), linked("exhibit", "12", "Ex. 4.pdf#page=12"),
              linked("exhibit", "15", "Ex. 4.pdf#page=15"), linked("exhibit", "Ex. 5", "Ex. 5.pdf#page=7"),
              linked("exhibit", "12", "Ex. 5.pdf#page=12")}},
        Case{"a page not understood is noted and linked without it",
             {"Ex. 4 at p.12a."},
             {},
             {{"exhibit", "Ex. 4", "linked", "Ex. 4.pdf", "page not understood"}}},
        Case{"a page past the end keeps its outcome", {"Ex. 4 at 99."}, {},
             {{"exhibit", "Ex. 4", "page_past_end", "Ex. 4.pdf", ""}}},
        Case{"page links off: no page, no note", {"Ex. 4 at 7 and Ex. 5 at p.12a."}, {},
             {linked("exhibit", "Ex. 4", "Ex. 4.pdf"), linked("exhibit", "Ex. 5", "Ex. 5.pdf")}, false}));

// Id. takes the exhibit of the citation before it but a page only from its own pinpoint: "Ex. 4 at
// 3. Id. at 5." leads to page 5, and a bare Id. to no page. There are two ways not to link. After
// another authority, or with nothing to refer to, Id. is not recorded; after several exhibits
// cited together it is recorded as skipped, because the choice between them is open.
INSTANTIATE_TEST_SUITE_P(
    Id, CitationForms,
    ::testing::Values(
        Case{"Id. at a page", {"See Ex. 4 at 3. Id. at 5."}, {},
             {linked("exhibit", "Ex. 4", "Ex. 4.pdf#page=3"), linked("id", "Id.", "Ex. 4.pdf#page=5")}},
        Case{"Id. alone never takes the earlier page", {"See Ex. 4 at 3. Id."}, {},
             {linked("exhibit", "Ex. 4", "Ex. 4.pdf#page=3"), linked("id", "Id.", "Ex. 4.pdf")}},
        Case{"See id. at a range", {"Ex. 4. See id. at 5–6."}, {},
             {linked("exhibit", "Ex. 4", "Ex. 4.pdf"), linked("id", "id.", "Ex. 4.pdf#page=5")}},
        Case{"Id. at a paragraph", {"Ex. 4. (Id. ¶ 3)"}, {},
             {linked("exhibit", "Ex. 4", "Ex. 4.pdf"), linked("id", "Id.", "Ex. 4.pdf")}},
        Case{"Id. at a list of pages", {"Ex. 4. Id. at 5, 9."}, {},
             {linked("exhibit", "Ex. 4", "Ex. 4.pdf"), linked("id", "Id.", "Ex. 4.pdf#page=5"),
              linked("id", "9", "Ex. 4.pdf#page=9")}},
        Case{"Id. in a later paragraph", {"Ex. 6 at 2.", "The buyer paid. Id. at 4."}, {},
             {linked("exhibit", "Ex. 6", "Ex. 6.pdf#page=2"), linked("id", "Id.", "Ex. 6.pdf#page=4")}},
        Case{"Id. after Id.", {"Ex. 6. Id. at 2. Id. at 3."}, {},
             {linked("exhibit", "Ex. 6", "Ex. 6.pdf"), linked("id", "Id.", "Ex. 6.pdf#page=2"),
              linked("id", "Id.", "Ex. 6.pdf#page=3")}},
        Case{"trap: Id. after a case is left alone",
             {"Ex. 4 at 3. Smith v. Jones, 550 U.S. 544 (2007). Id. at 5."},
             {},
             {linked("exhibit", "Ex. 4", "Ex. 4.pdf#page=3")}},
        Case{"trap: Id. after a statute is left alone", {"Ex. 4. 28 U.S.C. § 1331. Id."}, {},
             {linked("exhibit", "Ex. 4", "Ex. 4.pdf")}},
        Case{"trap: Id. after a declaration that is no short name",
             {"Ex. 4. Smith Decl. ¶ 5. Id. at 2."},
             {},
             {linked("exhibit", "Ex. 4", "Ex. 4.pdf")}},
        Case{"trap: Id. after a string cite of two exhibits",
             {"See Ex. 3; Ex. 4. Id. at 2."},
             {},
             {linked("exhibit", "Ex. 3", "Ex. 3.pdf"), linked("exhibit", "Ex. 4", "Ex. 4.pdf"),
              {"id", "Id.", "skipped", "", ""}}},
        Case{"trap: Id. after a list of exhibits",
             {"Exhibits 3 and 4 show it. Id."},
             {},
             {linked("exhibit", "Exhibits 3", "Ex. 3.pdf"), linked("exhibit", "4", "Ex. 4.pdf"),
              {"id", "Id.", "skipped", "", ""}}},
        Case{"a note's first Id. reaches the note before when it cites one exhibit alone",
             {"Body."},
             {"Ex. 7 at 2.", "Id. at 3."},
             {linked("exhibit", "Ex. 7", "Ex. 7.pdf#page=2"), linked("id", "Id.", "Ex. 7.pdf#page=3")}},
        Case{"trap: across notes after another authority",
             {"Body."},
             {"Ex. 7; Smith v. Jones, 1 F.3d 2.", "Id."},
             {linked("exhibit", "Ex. 7", "Ex. 7.pdf")}},
        Case{"trap: across notes, not past the note before",
             {"Body."},
             {"Ex. 7.", "No citation here.", "Id."},
             {linked("exhibit", "Ex. 7", "Ex. 7.pdf")}},
        Case{"trap: a body Id. never reaches into the notes",
             {"Id. at 4."},
             {"Ex. 7."},
             {linked("exhibit", "Ex. 7", "Ex. 7.pdf")}}));

// Defining a short name records nothing by itself, and a later mention counts only with a
// pinpoint, so "The Agreement provides." is absent from the expected list. A paragraph is pinpoint
// enough to link, though without a page. In the last case Id. follows "Lease ¶ 5" and so goes to
// Ex. 8, although Ex. 2 was cited by number more recently than Ex. 8.
INSTANTIATE_TEST_SUITE_P(
    ShortNames, CitationForms,
    ::testing::Values(
        Case{"a declaration's short name at a paragraph and at a page",
             {"the Smith Declaration (Ex. 4) (“Smith Decl.”). Smith Decl. ¶ 5; Smith Decl. at 3."},
             {},
             {linked("exhibit", "Ex. 4", "Ex. 4.pdf"), linked("short_name", "Smith Decl.", "Ex. 4.pdf"),
              linked("short_name", "Smith Decl.", "Ex. 4.pdf#page=3")}},
        Case{"the quoted name after the citation, and a mention without a pinpoint",
             {"Ex. 2 (the “Agreement”).", "Agreement at 3. Agreement § 4, at 5. The Agreement provides."},
             {},
             {linked("exhibit", "Ex. 2", "Ex. 2.pdf"), linked("short_name", "Agreement", "Ex. 2.pdf#page=3"),
              linked("short_name", "Agreement", "Ex. 2.pdf#page=5")}},
        Case{"inside the citation's parenthesis, straight quotes", {"(Ex. 2, \"Agreement\"). Agreement at 4."}, {},
             {linked("exhibit", "Ex. 2", "Ex. 2.pdf"), linked("short_name", "Agreement", "Ex. 2.pdf#page=4")}},
        Case{"before the citation", {"(“Agreement”) (Ex. 2). Agreement at 4."}, {},
             {linked("exhibit", "Ex. 2", "Ex. 2.pdf"), linked("short_name", "Agreement", "Ex. 2.pdf#page=4")}},
        Case{"trap: a name defined for two exhibits links neither",
             {"Ex. 2 (the “Agreement”). Ex. 3 (the “Agreement”). Agreement at 3."},
             {},
             {linked("exhibit", "Ex. 2", "Ex. 2.pdf"), linked("exhibit", "Ex. 3", "Ex. 3.pdf")}},
        Case{"a short name counts for Id.",
             {"Ex. 8 (the “Lease”). See Ex. 2. Lease ¶ 5. Id. at 2."},
             {},
             {linked("exhibit", "Ex. 8", "Ex. 8.pdf"), linked("exhibit", "Ex. 2", "Ex. 2.pdf"),
              linked("short_name", "Lease", "Ex. 8.pdf"), linked("id", "Id.", "Ex. 8.pdf#page=2")}}));

// Apart from the cases above because a Case has no place for warnings. It scans the same text as
// the trap for a name defined twice, with a folder of its own.
TEST(ShortNameDefinedTwice, IsWarnedOf) {
  TempFolder folder;
  // Three pages are enough for "at 3" to exist in either exhibit.
  write_blank_pdf(folder.file("Ex. 2.pdf"), 3);
  write_blank_pdf(folder.file("Ex. 3.pdf"), 3);
  const std::string brief =
      make_docx(folder.file("Brief.docx"),
                {{"paragraphs", {"Ex. 2 (the “Agreement”). Ex. 3 (the “Agreement”). Agreement at 3."}}});
  Result<std::unique_ptr<DocxLinkable>> document = DocxLinkable::open(office::system_env(), brief, LinkMode::exhibit);
  ASSERT_TRUE(document.ok()) << document.status().message();
  LinkOptions options;
  options.exhibit_folder = folder.str();
  const Scan scanned = scan(**document, options);
  // Checked with an assertion that ends the test, because the next line reads the first warning.
  ASSERT_EQ(scanned.outcome.warnings.size(), 1u);
  EXPECT_EQ(scanned.outcome.warnings[0],
            "The short name \u201cAgreement\u201d is defined for Ex. 2 and Ex. 3; neither is linked by it");
}

}  // namespace
}  // namespace parvello::testing
