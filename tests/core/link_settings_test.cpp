// A run's settings, checked once: what the checked value carries, and each
// refusal with the message the window and the command line share.
#include "core/link_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "office/files/system_env.h"
#include "tests/support/temp_folder.h"

namespace parvello {
namespace {

using testing::TempFolder;

Result<LinkSettings> checked(const LinkOptions& options) { return LinkSettings::check(options); }

// One value sets the whole run: the mode with its trimmed prefix, the
// folder made absolute, the link look, and the page style only where pages
// are asked for and are the exhibits' own.
TEST(LinkSettings, OneValueSetsTheWholeRun) {
  TempFolder folder;
  folder.mkdir("Production");
  LinkOptions bates;
  bates.mode = LinkMode::bates;
  bates.bates_prefix = " VORNA_ ";
  bates.exhibit_folder = folder.str() + "/./Production";
  bates.hidden_links = true;
  bates.page_links = true;
  bates.page_example = "Ex. 5 at p. 12";
  bates.page_number = "12";
  Result<LinkSettings> settings = checked(bates);
  ASSERT_TRUE(settings.ok()) << settings.status().message();
  EXPECT_EQ(settings->mode(), LinkMode::bates);
  EXPECT_EQ(mode_name(settings->mode()), "bates");
  EXPECT_EQ(settings->bates_prefix(), "VORNA_");
  EXPECT_EQ(settings->exhibit_folder(), folder.file("Production"));
  EXPECT_TRUE(settings->hidden_links());
  EXPECT_FALSE(settings->page_pattern()) << "a production's pages come from its numbers";

  LinkOptions pages;
  pages.exhibit_folder = folder.file("Production");
  pages.bates_prefix = "VORNA_";  // no Bates mode: the prefix does not count
  pages.page_links = true;
  pages.page_example = "  Ex. 5 at p. 12  ";
  pages.page_number = " 12 ";
  settings = checked(pages);
  ASSERT_TRUE(settings.ok()) << settings.status().message();
  EXPECT_EQ(mode_name(settings->mode()), "exhibit");
  EXPECT_EQ(settings->bates_prefix(), "");
  EXPECT_TRUE(settings->page_pattern());
  EXPECT_FALSE(settings->hidden_links());

  // A relative folder is taken from the working folder.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder.str());
  LinkOptions relative;
  relative.exhibit_folder = "Production";
  settings = checked(relative);
  std::filesystem::current_path(here);
  ASSERT_TRUE(settings.ok()) << settings.status().message();
  EXPECT_EQ(settings->exhibit_folder(), folder.file("Production"));
}

TEST(LinkSettings, RefusalsSayWhy) {
  TempFolder folder{"Brief.docx"};
  struct Case {
    const char* what;
    LinkOptions options;
    Status::Code code;
    std::string message;
  };
  auto with = [&](auto change) {
    LinkOptions options;
    options.exhibit_folder = folder.str();
    change(options);
    return options;
  };
  const Case cases[] = {
      {"no prefix", with([](LinkOptions& o) { o.mode = LinkMode::bates; o.bates_prefix = "  "; }),
       Status::Code::invalid_argument, "Please enter a Bates prefix for Bates mode"},
      {"a prefix that is not UTF-8", with([](LinkOptions& o) { o.mode = LinkMode::bates; o.bates_prefix = "A\xff"; }),
       Status::Code::invalid_argument, "The Bates prefix is not valid UTF-8 text"},
      {"no page", with([](LinkOptions& o) { o.page_links = true; o.page_example = "Ex. 5 at p. 12"; }),
       Status::Code::invalid_argument, "Please enter both exemplary citation and page number for page automation"},
      {"no example", with([](LinkOptions& o) { o.page_links = true; o.page_number = "12"; }),
       Status::Code::invalid_argument, "Please enter both exemplary citation and page number for page automation"},
      {"a page that is no number",
       with([](LinkOptions& o) { o.page_links = true; o.page_example = "Ex. 5 at p. 12"; o.page_number = "12a"; }),
       Status::Code::invalid_argument, "Page number must be a valid integer"},
      {"no folder", with([](LinkOptions& o) { o.exhibit_folder = " "; }), Status::Code::invalid_argument,
       "No exhibit folder was chosen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result<LinkSettings> settings = checked(c.options);
    ASSERT_FALSE(settings.ok());
    EXPECT_EQ(settings.status().code(), c.code);
    EXPECT_EQ(settings.status().message().rfind(c.message, 0), 0u) << settings.status().message();
  }
}

}  // namespace
}  // namespace parvello
