// Styles files: a user's styles add to and override the built-in ones; a
// bad file is a usage error that names the file, the style and the fault.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "record/record_citations.h"
#include "record/styles_file.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace parvello::record {
namespace {

using testing::TempFolder;

// Writes the text and returns the file's path. The stream closes within its own statement, so the
// caller can load the file at once, and a second call with the same name replaces the earlier
// content.
std::string write_text(const TempFolder& folder, const std::string& name, const std::string& text) {
  const std::string path = folder.file(name);
  std::ofstream(path) << text;
  return path;
}

// A record style whose pattern is `pattern`; the rest as a user writes it.
std::string style_json(const std::string& name, const std::string& pattern, const std::string& extra = "",
                       const std::string& example = "Doc. 12") {
  // `extra` takes the place of the "stamps" field and is not added to it, so a case that passes it
  // must bring its own templates if it needs them. The pattern is pasted in as it is, which is why
  // callers double each backslash as JSON requires.
  return R"({"name": ")" + name + R"(", "description": "Docket entries", "example": ")" + example +
         R"(", "pattern": ")" + pattern + R"(")" + (extra.empty() ? R"(, "stamps": ["Doc. {page}"])" : extra) + "}";
}

// The text goes into the list unchecked, so a case can also pass something that is not a style,
// such as the number 3.
std::string file_of(const std::string& styles) { return R"({"styles": [)" + styles + "]}"; }

// Each case holds a whole file text and the start of the message it must give. Most begin from a
// pattern that loads and change one thing, so that the error can only come from that change.
TEST(StylesFile, ABadFileIsAUsageErrorNamingTheStyleAndTheFault) {
  // Once JSON has read it, each doubled backslash is a single one. The two lookarounds keep the
  // citation from touching a word character on either side.
  const std::string good = R"((?<!\\w)Doc\\. (?<page>\\d+)(?!\\w))";
  struct Case {
    std::string text;
    std::string message;  // what the error says after the file's name
  };
  // Positions in the messages count from one and may lie just past the end: {"styles": [ has 12
  // characters and fails at column 13, and (?<page>\d+ has 11 and fails at character 12. The
  // lookahead case needs digits to match, yet it consumes nothing, so its match is empty too. A
  // "comment" field is accepted, while the misspelt "stamp" is not. "Doc" and "doc" count as one
  // name because letter case is ignored.
  const std::vector<Case> cases = {
      {R"({"styles": [)", " is not valid JSON: parse error at line 1, column 13"},
      {"{}", R"(: the file must be a JSON object with a list "styles")"},
      {R"({"styles": [], "style": 1})", R"(: unknown field "style")"},
      {file_of("3"), ": style 1 is not a JSON object"},
      {file_of(R"({"description": "x", "example": "x", "pattern": "x"})"), R"(: style 1: it has no "name")"},
      {file_of(style_json("Doc Entry", good)), R"(: style "Doc Entry": the name must be letters, digits and "_")"},
      {file_of(R"({"name": "Doc", "description": "x", "example": "Doc. 12", "stamps": ["Doc. {page}"]})"),
       R"(: style "Doc": it has no "pattern")"},
      {file_of(style_json("Doc", R"((?<page>\\d+)")), R"(: style "Doc": the pattern is refused: missing closing parenthesis at character 12)"},
      {file_of(style_json("Doc", R"((?<page>\\d*))")), R"(: style "Doc": the pattern can match an empty text)"},
      {file_of(style_json("Doc", R"((?=Doc\\. (?<page>\\d+)))")), R"(: style "Doc": the pattern can match an empty text)"},
      {file_of(style_json("Doc", R"(Doc\\. (\\d+))")), R"(: style "Doc": the pattern has no group named "page")"},
      {file_of(style_json("Doc", R"(Doc\\. (?<pg>\\d+))")), R"(: style "Doc": the pattern has a group named "pg")"},
      {file_of(style_json("Doc", good, R"(, "kind": "transcript")")),
       R"(: style "Doc": the pattern of a transcript style has no group named "name")"},
      {file_of(style_json("Doc", good, R"(, "kind": "docket")")), R"(: style "Doc": "kind" is "docket")"},
      {file_of(style_json("Doc", good, R"(, "comment": "no templates")")),
       R"(: style "Doc": it says nowhere how its pages are found)"},
      {file_of(style_json("Doc", good, R"(, "stamps": "Doc. {page}")")), R"(: style "Doc": "stamps" must be a list of texts)"},
      {file_of(style_json("Doc", good, R"(, "stamps": ["Doc. {pg}"])")),
       R"(: style "Doc": in "stamps": the template "Doc. {pg}" has an unknown placeholder {pg})"},
      {file_of(style_json("Doc", good, R"(, "stamps": ["{page}"])")),
       R"(: style "Doc": in "stamps": the template "{page}" has nothing but numbers)"},
      {file_of(style_json("Doc", good, R"(, "page_labels": ["Doc. {volume}"])")),
       R"(: style "Doc": in "page_labels": the template "Doc. {volume}" has no {page})"},
      {file_of(style_json("Doc", good, R"(, "file_names": ["Doc {first}-{last}"])")),
       R"(: style "Doc": in "file_names": the template "Doc {first}-{last}" does not end in ".pdf")"},
      {file_of(style_json("Doc", good, R"(, "file_names": ["Doc {first}{last}.pdf"])")),
       R"(: style "Doc": in "file_names": the template "Doc {first}{last}.pdf" has two placeholders with nothing between them)"},
      {file_of(style_json("Doc", good, R"(, "file_names": ["Doc {page}.pdf"])")),
       R"(: style "Doc": in "file_names": the template "Doc {page}.pdf" has an unknown placeholder {page})"},
      {file_of(style_json("Doc", good, R"(, "stamps": ["Doc. {page"])")),
       R"(: style "Doc": in "stamps": the template "Doc. {page" has a "{" without its "}")"},
      {file_of(style_json("Doc", good, "", "Doc 12")), R"(: style "Doc": the pattern does not find the example "Doc 12")"},
      {file_of(style_json("Doc", good, R"(, "stamp": ["Doc. {page}"])")), R"(: style "Doc": unknown field "stamp")"},
      {file_of(style_json("Doc", good) + "," + style_json("doc", good)), R"(: style "doc" is defined twice)"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The file is written anew for each case under the same name, so the path in the expected
    // message stays the same.
    const std::string path = write_text(folder, "styles.json", c.text);
    Result<StyleSet> loaded = load_styles(path);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.status().code(), Status::Code::invalid_argument);
    const std::string expected_start = "Styles file " + path + c.message;
    // Only the start is compared, which lets a message go on with further detail after the part
    // that matters here. A message shorter than expected gives a shorter substring and fails the
    // comparison.
    EXPECT_EQ(loaded.status().message().substr(0, expected_start.size()), expected_start) << loaded.status().message();
  }
}

// Replacing works by name without regard to letter case: "roa" takes over the place of "ROA" at
// the front of the list, and a style with a new name goes to the end.
TEST(StylesFile, AUsersStyleReplacesTheBuiltInOneOfItsNameAndANewOneComesLast) {
  TempFolder folder;
  const std::string path = write_text(
      folder, "styles.json",
      file_of(R"json({"name": "roa", "description": "Record, spaced", "court": "Fifth Circuit", "example": "ROA 12",
                  "pattern": "(?<!\\w)ROA (?<page>\\d+)(?!\\w)", "stamps": ["ROA {page}"]},)json" +
              style_json("Doc", R"((?<!\\w)Doc\\. (?<page>\\d+)(?!\\w))")));
  Result<StyleSet> loaded = load_styles(path);
  ASSERT_TRUE(loaded.ok()) << loaded.status().message();
  const std::vector<RecordStyle>& styles = loaded->styles();
  EXPECT_EQ(styles.front().name, "roa");
  // A style remembers the file it came from, in the same words that begin the error messages.
  EXPECT_EQ(styles.front().source, "Styles file " + path);
  EXPECT_EQ(styles.back().name, "Doc");
  // There are 12 built-in styles; one is replaced and one is added, which makes 13.
  EXPECT_EQ(styles.size(), 13u);
  EXPECT_EQ(loaded->find("ROA")->description, "Record, spaced");

  // "ROA.13" would match the built-in pattern. That it is not found shows that the user's pattern
  // replaces the old one and does not widen it.
  const std::vector<RecordCitation> found = find_record_citations(*loaded->find("ROA"), "See ROA 12 and ROA.13.");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text, "ROA 12");
  // Citations carry the name as the user's file spells it, not as the caller looked it up.
  EXPECT_EQ(found[0].style, "roa");
}

// Loading the built-in text as a user's file makes each style replace itself, so neither the count
// nor the order may change. It also shows that the built-in styles keep to the rules that a user's
// file must meet.
TEST(StylesFile, ABuiltInStyleCopiedFromStylesJsonLoadsAsItIs) {
  TempFolder folder;
  const std::string path = write_text(folder, "styles.json", std::string(builtin_styles_json()));
  Result<StyleSet> loaded = load_styles(path);
  ASSERT_TRUE(loaded.ok()) << loaded.status().message();
  Result<StyleSet> builtins = load_styles(std::nullopt);
  ASSERT_TRUE(builtins.ok());
  ASSERT_EQ(loaded->styles().size(), builtins->styles().size());
  for (std::size_t i = 0; i < builtins->styles().size(); ++i) {
    // Comparing the definitions at the same index checks the order along with the content.
    EXPECT_EQ(loaded->styles()[i].definition, builtins->styles()[i].definition);
  }
}

TEST(StylesFile, TheReadmesExampleLoadsAndFindsItsExample) {
  const std::string readme = testing::read_file(std::string(PARVELLO_TESTS_DIR) + "/../README.md");
  const std::size_t section = readme.find("### Styles files");
  const std::size_t start = readme.find("```json\n", section);
  // The opening fence goes on with "json", so it cannot match the bare fence searched for here,
  // and the first hit after it is the closing one.
  const std::size_t end = readme.find("```\n", start + 1);
  ASSERT_NE(section, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  TempFolder folder;
  // The opening fence, its "json" and its newline are 8 characters, so the JSON begins at start +
  // 8 and runs up to the closing fence.
  const std::string path = write_text(folder, "styles.json", readme.substr(start + 8, end - start - 8));
  Result<StyleSet> loaded = load_styles(path);
  ASSERT_TRUE(loaded.ok()) << loaded.status().message();
  const RecordStyle* app = loaded->find("App");
  ASSERT_NE(app, nullptr);
  // The sentence also names a rule of court that contains "App."; the documented pattern must pass
  // over it, so one citation is expected and not two.
  const std::vector<RecordCitation> found = find_record_citations(*app, "See App. 123–25; Fed. R. App. P. 30.");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].page, 123);
  EXPECT_EQ(found[0].last_page, 125);
}

// Opening a FIFO for reading blocks until a writer appears, so the loader has to look at the file
// type before it opens anything. If that order were lost, this test would hang rather than fail.
TEST(StylesFile, AStylesFileThatIsNoRegularFileIsRefusedUnread) {
  TempFolder folder;
  const std::string fifo = folder.file("styles.json");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Result<StyleSet> loaded = load_styles(fifo);  // would wait forever if opened for reading
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.status().code(), Status::Code::invalid_argument);
  EXPECT_EQ(loaded.status().message(), "Could not read the styles file: " + fifo + " is not a regular file");

  Result<StyleSet> missing = load_styles(folder.file("none.json"));
  ASSERT_FALSE(missing.ok());
  // A missing file counts as a usage error, just like a file with bad content, and the message
  // passes on the reason.
  EXPECT_EQ(missing.status().code(), Status::Code::invalid_argument);
  EXPECT_EQ(missing.status().message(),
            "Could not read the styles file: File does not exist: " + folder.file("none.json"));
}

TEST(StylesFile, SelectingStylesNamesAnUnknownOneAndTheKnownOnes) {
  Result<StyleSet> builtins = load_styles(std::nullopt);
  ASSERT_TRUE(builtins.ok());
  // Names are matched without regard to letter case and repeats are dropped, so three requests
  // give two styles, under the spelling of the style set and not that of the request.
  Result<std::vector<RecordStyle>> chosen = builtins->select({"roa", "Tr", "ROA"});
  ASSERT_TRUE(chosen.ok());
  ASSERT_EQ(chosen->size(), 2u);
  EXPECT_EQ((*chosen)[0].name, "ROA");
  EXPECT_EQ((*chosen)[1].name, "Tr");
  Result<std::vector<RecordStyle>> unknown = builtins->select({"XR"});
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.status().message(),
            "Unknown citation style \"XR\" (the styles are ROA, ER, SER, FER, JA, Appx, R, CR, RR, CP, RP, Tr)");
}

}  // namespace
}  // namespace parvello::record
