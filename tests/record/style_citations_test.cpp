// One table per built-in style: texts as briefs write them, the citations
// found in them, and the traps that must stay unlinked.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "record/record_citations.h"
#include "record/styles_file.h"

namespace parvello::record {
namespace {

// The rows fill these fields by position, so their order is part of every table. {"ROA.123–25",
// 123, std::nullopt, 125} sets text, page, volume and last page, and the fields left out keep
// their defaults. A new field belongs at the end, or values in existing rows shift into the wrong
// place.
struct Cited {
  std::string text;
  long long page = 0;
  std::optional<long long> volume = std::nullopt;
  std::optional<long long> last_page = std::nullopt;
  std::string record_case = "";
  std::optional<long long> line = std::nullopt;
  std::string transcript = "";
};

struct Row {
  std::string input;
  std::vector<Cited> found;  // empty: a trap
};

// Loads the built-in styles once, on the first call, and hands the same set to every later test. A
// failed load throws because gtest's ASSERT macros cannot be used in a function that returns a
// value; the static then stays unset and the next call tries again.
const StyleSet& builtins() {
  static const StyleSet styles = [] {
    Result<StyleSet> loaded = load_styles(std::nullopt);
    if (!loaded.ok()) throw std::runtime_error(loaded.status().message());
    return *loaded;
  }();
  return styles;
}

// Runs the finder of one style over each row and compares the results by position, so a row must
// list its citations in the order the finder returns them. An ASSERT that fails in here leaves
// only this helper, which also skips the remaining rows of the table.
void check_table(const std::string& style_name, const std::vector<Row>& table) {
  const RecordStyle* style = builtins().find(style_name);
  ASSERT_NE(style, nullptr) << style_name;
  for (const Row& row : table) {
    SCOPED_TRACE(style_name + ": " + row.input);
    const std::vector<RecordCitation> found = find_record_citations(*style, row.input);
    // This check must be fatal: the loop below indexes row.found by the size of the found list.
    // For a trap it is the whole test, since zero citations are wanted and the loop never runs.
    ASSERT_EQ(found.size(), row.found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      const Cited& want = row.found[i];
      const RecordCitation& got = found[i];
      EXPECT_EQ(got.text, want.text);
      // start and end are byte offsets into the input, with end one past the last byte. An en dash
      // takes three bytes in UTF-8, so offsets counted in characters would cut the text of
      // "ROA.123–25" short.
      EXPECT_EQ(row.input.substr(got.start, got.end - got.start), want.text);
      // Compared with the style's own name and not with style_name, because find ignores letter
      // case and the two may be spelled differently.
      EXPECT_EQ(got.style, style->name);
      EXPECT_EQ(got.page, want.page);
      EXPECT_EQ(got.volume, want.volume);
      EXPECT_EQ(got.last_page, want.last_page);
      EXPECT_EQ(got.record_case, want.record_case);
      EXPECT_EQ(got.line, want.line);
      EXPECT_EQ(got.transcript, want.transcript);
    }
  }
}

// A shortened range end borrows its leading digits from the first page: "123–25" ends at 125.
// Leading zeros do not count, so "0067" is page 67, while the case number is kept as text. A
// period that ends the sentence stays out of the citation's text.
TEST(RecordStyleCitations, ROA) {
  check_table("ROA", {
      {"ROA.123", {{"ROA.123", 123}}},
      {"See ROA.123–25.", {{"ROA.123–25", 123, std::nullopt, 125}}},
      {"ROA.123-125", {{"ROA.123-125", 123, std::nullopt, 125}}},
      {"ROA.123–ROA.125", {{"ROA.123–ROA.125", 123, std::nullopt, 125}}},
      {"ROA.19-40145.123", {{"ROA.19-40145.123", 123, std::nullopt, std::nullopt, "19-40145"}}},
      {"(ROA.45; ROA.0067)", {{"ROA.45", 45}, {"ROA.0067", 67}}},
      {"ROA.123.", {{"ROA.123", 123}}},
      // Traps: no period, inside a word, a case number without its page,
      // a decimal, the wrong letter case, a space after the period.
      {"ROA123", {}},
      {"XROA.123", {}},
      {"ROA.123A", {}},
      {"ROA.19-40145", {}},
      {"ROA.12.5", {}},
      {"roa.123", {}},
      {"ROA. 123", {}},
  });
}

// The number in front of the style's letters is the volume, and it may be absent. Hyphens both
// separate the parts and mark a range, so "2-ER-301-305" must be read as volume 2, pages 301 to
// 305.
TEST(RecordStyleCitations, ER) {
  check_table("ER", {
      {"1-ER-234", {{"1-ER-234", 234, 1}}},
      {"1-ER-234–36", {{"1-ER-234–36", 234, 1, 236}}},
      {"ER-26", {{"ER-26", 26}}},
      {"ER 26", {{"ER 26", 26}}},
      {"See 2-ER-301-305; 3-ER-12.", {{"2-ER-301-305", 301, 2, 305}, {"3-ER-12", 12, 3}}},
      // Traps: the supplemental and further excerpts, words that hold "ER",
      // a page inside a word, no separator.
      {"SER-26", {}},
      {"1-SER-45", {}},
      {"1-FER-12", {}},
      {"ERISA 26", {}},
      {"PER 26", {}},
      {"ER-26A", {}},
      {"X1-ER-234", {}},
      {"ER26", {}},
  });
}

// The citations of the neighbouring styles are traps here, just as "SER-26" is one in the ER
// table. If two of these patterns accepted the same text, one citation in a brief would be claimed
// by two styles.
TEST(RecordStyleCitations, SER) {
  check_table("SER", {
      {"2-SER-45", {{"2-SER-45", 45, 2}}},
      {"SER 12–14", {{"SER 12–14", 12, std::nullopt, 14}}},
      {"1-ER-234", {}},
      {"FER-3", {}},
      {"ASER 12", {}},
  });
}

TEST(RecordStyleCitations, FER) {
  check_table("FER", {
      {"1-FER-12", {{"1-FER-12", 12, 1}}},
      {"FER-7", {{"FER-7", 7}}},
      {"FER12", {}},
      {"1-SER-5", {}},
      {"REFER 12", {}},
  });
}

// The prefix may be repeated at the end of a range, and its second copy is not a citation of its
// own: "JA123-JA125" is one result with last page 125. The space before the number is optional,
// but a letter right after the digits rejects the whole text.
TEST(RecordStyleCitations, JA) {
  check_table("JA", {
      {"JA123", {{"JA123", 123}}},
      {"J.A. 123", {{"J.A. 123", 123}}},
      {"JA 123–24", {{"JA 123–24", 123, std::nullopt, 124}}},
      {"JA123-JA125", {{"JA123-JA125", 123, std::nullopt, 125}}},
      {"NJA123", {}},
      {"JA123B", {}},
      {"JAN 12", {}},
      {"J.A.M. 123", {}},
      {"ja123", {}},
  });
}

// The number must follow the letters directly, so a period and a space between them make a trap,
// and so does the bare word without a number.
TEST(RecordStyleCitations, Appx) {
  check_table("Appx", {
      {"Appx123", {{"Appx123", 123}}},
      {"Appx123–25", {{"Appx123–25", 123, std::nullopt, 125}}},
      {"Appx0042", {{"Appx0042", 42}}},
      {"Appx", {}},
      {"Appx. 123", {}},
      {"XAppx123", {}},
      {"Appx123a", {}},
      {"appx123", {}},
  });
}

// A period before "R." does not decide the matter: "held. R. 45" is a citation and "Cir. R. 28" is
// not, while "Local R. 7" is refused with no period before it. In "R. 12, 14" only page 12 is
// found; the number after the comma is not taken as a second citation.
TEST(RecordStyleCitations, R) {
  check_table("R", {
      {"R. 45", {{"R. 45", 45}}},
      {"R. at 45", {{"R. at 45", 45}}},
      {"(R. 45–47)", {{"R. 45–47", 45, std::nullopt, 47}}},
      {"The court so held. R. 45.", {{"R. 45", 45}}},
      {"See R. 12, 14.", {{"R. 12", 12}}},
      // Traps: rules of court, which an abbreviation comes before or a word
      // follows, and "R." inside a word.
      {"Fed. R. Civ. P. 45", {}},
      {"Cal. R. Ct. 8.74", {}},
      {"Fed. R. Evid. 401", {}},
      {"5th Cir. R. 28", {}},
      {"Tex. R. App. P. 38.1", {}},
      {"Local R. 7", {}},
      {"Local R. 7.1", {}},
      {"Sup. Ct. R. 10", {}},
      {"R. Civ. P. 12", {}},
      {"FR. 45", {}},
      {"R. 45a", {}},
      {"U.S. R. 45", {}},
      {"r. 45", {}},
  });
}

// A number before the letters is a volume, which makes docket numbers the danger: "1:19 CR 123"
// must not be read as volume 19, page 123, nor as a bare "CR 123". A volume without a page is no
// citation either.
TEST(RecordStyleCitations, CR) {
  check_table("CR", {
      {"CR 123", {{"CR 123", 123}}},
      {"1 CR 45", {{"1 CR 45", 45, 1}}},
      {"2 CR 10–12", {{"2 CR 10–12", 10, 2, 12}}},
      // Traps: a federal criminal docket number, other words.
      {"No. 19 Cr. 123", {}},
      {"No. 3:19-CR-123", {}},
      {"No. 1:19 CR 123", {}},
      {"SCR 5", {}},
      {"CRR 12", {}},
      {"1 CR", {}},
  });
}

// The short range end replaces as many final digits as it has, zeros included: "101–03" ends at
// 103. The volume must stand apart from the letters, so "3RR 45" yields nothing, not even "RR 45".
TEST(RecordStyleCitations, RR) {
  check_table("RR", {
      {"3 RR 45", {{"3 RR 45", 45, 3}}},
      {"RR 12", {{"RR 12", 12}}},
      {"(4 RR 101–03)", {{"4 RR 101–03", 101, 4, 103}}},
      {"3RR 45", {}},
      {"RRR 4", {}},
      {"3 RR", {}},
  });
}

// This style has no volumes, so a number in front spoils the match: "1 CP 12" is refused whole and
// not found as "CP 12".
TEST(RecordStyleCitations, CP) {
  check_table("CP", {
      {"CP 12", {{"CP 12", 12}}},
      {"CP 12–14", {{"CP 12–14", 12, std::nullopt, 14}}},
      {"CPLR 3211", {}},
      {"1 CP 12", {}},
      {"CP12", {}},
  });
}

// "1 RP 45" and "1RP 45" differ by one space, yet only the first is a citation.
TEST(RecordStyleCitations, RP) {
  check_table("RP", {
      {"1 RP 45", {{"1 RP 45", 45, 1}}},
      {"RP 45", {{"RP 45", 45}}},
      {"RPC 1.7", {}},
      {"RAP 10.3", {}},
      {"1RP 45", {}},
  });
}

TEST(RecordStyleCitations, Tr) {
  const std::optional<long long> none;
  check_table("Tr", {
      {"Tr. 45:3", {{"Tr. 45:3", 45, none, none, "", 3, "Tr."}}},
      {"Tr. at 45:3–12", {{"Tr. at 45:3–12", 45, none, none, "", 3, "Tr."}}},
      {"Hr'g Tr. 12:4", {{"Hr'g Tr. 12:4", 12, none, none, "", 4, "Hr'g Tr."}}},
      {"Hr’g Tr. 12:4", {{"Hr’g Tr. 12:4", 12, none, none, "", 4, "Hr’g Tr."}}},
      {"Trial Tr. 45:3", {{"Trial Tr. 45:3", 45, none, none, "", 3, "Trial Tr."}}},
      {"Trial Tr. vol. 2, 45:3", {{"Trial Tr. vol. 2, 45:3", 45, 2, none, "", 3, "Trial Tr."}}},
      {"Smith Dep. 23:14–24:6", {{"Smith Dep. 23:14–24:6", 23, none, 24, "", 14, "Smith Dep."}}},
      {"Smith Dep. at 23", {{"Smith Dep. at 23", 23, none, none, "", none, "Smith Dep."}}},
      // A signal or a sentence's first word is not part of the name.
      {"See Smith Dep. 23:14.", {{"Smith Dep. 23:14", 23, none, none, "", 14, "Smith Dep."}}},
      {"Compare Tr. 4:5, with Tr. 6:7.",
       {{"Tr. 4:5", 4, none, none, "", 5, "Tr."}, {"Tr. 6:7", 6, none, none, "", 7, "Tr."}}},
      // Traps: words that end in "tr." or begin with "Dep", no space.
      {"Str. 45", {}},
      {"Dept. 23", {}},
      {"Smith Depot 23", {}},
      {"Tr.45:3", {}},
      {"Tr. 45:3a", {}},
  });
}

// A style's example must be one bare citation: it has to be found exactly once, and the citation's
// text must be the whole example.
TEST(RecordStyleCitations, EveryBuiltInStyleFindsItsExample) {
  for (const RecordStyle& style : builtins().styles()) {
    const std::vector<RecordCitation> found = find_record_citations(style, style.example);
    ASSERT_EQ(found.size(), 1u) << style.name;
    EXPECT_EQ(found.front().text, style.example) << style.name;
  }
}

TEST(RecordStyleCitations, TheBuiltInStylesAreTheOnesOfTheCommandLine) {
  std::vector<std::string> names;
  for (const RecordStyle& style : builtins().styles()) names.push_back(style.name);
  // The order is checked as well as the names. A new built-in style changes this list and, in the
  // tests of styles files, the expected count and the error text that lists the known styles.
  EXPECT_EQ(names, (std::vector<std::string>{"ROA", "ER", "SER", "FER", "JA", "Appx", "R", "CR", "RR", "CP", "RP",
                                             "Tr"}));
}

}  // namespace
}  // namespace parvello::record
