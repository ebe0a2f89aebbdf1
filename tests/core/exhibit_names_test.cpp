// Reading link targets and exhibit file names back: what the filing PDF and
// the link check rely on.
#include <gtest/gtest.h>

#include "core/exhibit_names.h"
#include "core/link_targets.h"

namespace parvello {
namespace {

// The page counts only when the target ends in "#page=" and digits. Otherwise nothing is cut off
// and the whole target is the path. With two such marks the last one is split off, so "A
// #page=2.pdf#page=7" keeps its first mark as part of the name.
TEST(LinkTargets, PathAndPage) {
  struct Case {
    std::string target;
    std::string path;
    std::optional<long long> page;
  };
  const std::vector<Case> cases = {
      {"Exhibits/Ex. 5.pdf#page=12", "Exhibits/Ex. 5.pdf", 12},
      {"Exhibits/Ex. 5.pdf", "Exhibits/Ex. 5.pdf", std::nullopt},
      {"Sons #2.pdf", "Sons #2.pdf", std::nullopt},              // a "#" of the file name
      {"Ex.pdf#page=", "Ex.pdf#page=", std::nullopt},            // no digits
      {"Ex.pdf#page=3a", "Ex.pdf#page=3a", std::nullopt},
      {"Ex.pdf#page=1234567890123456", "Ex.pdf#page=1234567890123456", std::nullopt},  // too long to be a page
      {"A #page=2.pdf#page=7", "A #page=2.pdf", 7},
  };
  for (const Case& c : cases) {
    const LinkTarget target = split_link_target(c.target);
    EXPECT_EQ(target.path, c.path) << c.target;
    EXPECT_EQ(target.page, c.page) << c.target;
  }
}

// The fragment is split off before the percent signs are decoded, so "%23" becomes a "#" of the
// name and does not end the path. An unescaped "#" that brings no page stays at the end of the
// path, while what follows it is dropped. Broken escapes are kept as written: in
// "bad%2escape%zz%4" just "%2e" turns into a dot.
TEST(LinkTargets, UriAsAReaderFollowsIt) {
  struct Case {
    std::string uri;
    std::string path;
    std::optional<long long> page;
  };
  const std::vector<Case> cases = {
      {"Exhibits/Ex.%205.pdf#page=12", "Exhibits/Ex. 5.pdf", 12},
      {"Ex.%209%20Sons%20%232.pdf", "Ex. 9 Sons #2.pdf", std::nullopt},
      {"Ex.%209%20Sons%20#2.pdf", "Ex. 9 Sons #", std::nullopt},  // an unescaped "#" ends the path
      {"Ex.pdf#nameddest=x", "Ex.pdf#", std::nullopt},
      {"100%25.pdf", "100%.pdf", std::nullopt},
      {"bad%2escape%zz%4", "bad.scape%zz%4", std::nullopt},
  };
  for (const Case& c : cases) {
    const LinkTarget target = followed_uri_target(c.uri);
    EXPECT_EQ(target.path, c.path) << c.uri;
    EXPECT_EQ(target.page, c.page) << c.uri;
  }
}

// Having a scheme and being a web link are separate answers: "file" is a scheme but no web link,
// and so is "ex.17.a", which a file name yields by its colon. A single letter before the colon is
// a drive, and a slash before the colon rules a scheme out, which is why the leading "./" changes
// the result.
TEST(LinkTargets, SchemesAndWebLinks) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"https://court.example/rules", "https", true},
      {"MAILTO:clerk@court.example", "mailto", true},
      {"file:///C:/Case/Ex.pdf", "file", false},
      {"C:/Case/Ex.pdf", "", false},
      {"Exhibits/Ex. 5.pdf", "", false},
      {"./Ex.17.a:b.pdf", "", false},
      {"Ex.17.a:b.pdf", "ex.17.a", false},
  };
  for (const auto& [target, scheme, web] : cases) {
    EXPECT_EQ(uri_scheme(target), scheme) << target;
    EXPECT_EQ(is_web_link(target), web) << target;
  }
}

TEST(ExhibitNames, IdentifierAndRest) {
  struct Case {
    std::string name;
    std::optional<std::string> identifier;
    std::string rest;
  };
  const std::vector<Case> cases = {
      {"Ex. 5.pdf", "5", ""},
      {"Ex. 12A - Letter.pdf", "12A", "Letter.pdf"},
      {"Exhibit_C_Contract.docx", "C", "Contract.docx"},
      {"Ex.7.pdf", "7", ""},
      {"Ex_007 Memo", "007", "Memo"},
      {"Ex. 16 Attachments", "16", "Attachments"},
      {"Ex. 5.1 Report.pdf", "5", "1 Report.pdf"},
      {"Ex. 12AB.pdf", std::nullopt, ""},
      {"Exhibition.pdf", std::nullopt, ""},
      {"Letter.pdf", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const auto name = parse_exhibit_name(c.name);
    // This must stop the test on a mismatch, since the lines below read both optionals. Names that
    // rightly give nothing leave the loop at the next line.
    ASSERT_EQ(name.has_value(), c.identifier.has_value()) << c.name;
    if (!name) continue;
    EXPECT_EQ(name->identifier, *c.identifier) << c.name;
    EXPECT_EQ(name->rest, c.rest) << c.name;
  }
}

// The digit count includes the leading zeros, so 000120 gives start 120 and width 6. A range
// yields its first number. The prefix is matched with its case and needs digits after it. The
// 19-digit number is refused although it would still fit a signed 64-bit integer, so the limit is
// one of length.
TEST(ExhibitNames, BatesStart) {
  EXPECT_EQ(parse_bates_name("VORNA_000120.pdf", "VORNA_")->start, 120);
  EXPECT_EQ(parse_bates_name("VORNA_000120.pdf", "VORNA_")->digits, 6u);
  EXPECT_EQ(parse_bates_name("VORNA_000001-VORNA_000050.pdf", "VORNA_")->start, 1);
  EXPECT_FALSE(parse_bates_name("vorna_000120.pdf", "VORNA_"));
  EXPECT_FALSE(parse_bates_name("VORNA_.pdf", "VORNA_"));
  EXPECT_FALSE(parse_bates_name("VORNA_1234567890123456789.pdf", "VORNA_"));
}

}  // namespace
}  // namespace parvello
