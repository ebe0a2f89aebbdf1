// The record index: record folders written by the tests, with page labels,
// with stamps only, with file-name ranges only, and with stamps that
// disagree with the file name; every page a citation links to is read back
// with pdftotext and must show what was cited.
#include "office/files/system_env.h"
#include "record/record_index.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <cstdlib>

#include "record/index_cache.h"
#include "tests/record/record_fixture.h"

namespace fs = std::filesystem;

namespace parvello::record {
namespace {

using testing::pdftotext_page;
using testing::RecordPdf;
using testing::stamped_pages;
using testing::TempFolder;
using testing::write_record_pdf;

// Each test writes its PDFs into a record folder of its own, builds the index over it and looks
// citations up. `build` must come first, because `locate` reads the citation text with the styles
// the last `build` chose.
class RecordIndexTest : public ::testing::Test {
 protected:
  // The styles are kept in `styles_` before the index is built from them, so lookups parse
  // citations with the same rules. A failed build is thrown, which ends the test; a test that
  // expects a failure calls `RecordIndex::build` itself.
  RecordIndex build(const std::vector<std::string>& style_names) {
    styles_ = builtin_styles(style_names);
    Result<RecordIndex> index = RecordIndex::build(office::system_env(), record_.str(), styles_, cache_.str());
    if (!index.ok()) throw std::runtime_error(index.status().message());
    return std::move(*index);
  }

  // The text must hold exactly one citation in the style, or `citation` throws before the index is
  // asked.
  RecordLookup locate(const RecordIndex& index, const std::string& style, const std::string& text) {
    return index.locate(citation(styles_, style, text));
  }

  // The citation links to `file`, page `page`, found by `source`, and
  // pdftotext shows `shown` on that page.
  void expect_linked(const RecordIndex& index, const std::string& style, const std::string& text,
                     const std::string& file, int page, PageSource source, const std::string& shown) {
    SCOPED_TRACE(text);
    const RecordLookup lookup = locate(index, style, text);
    // The assertion leaves this helper, not the calling test, so a citation that was not linked is
    // reported once and pdftotext is not run on it.
    ASSERT_EQ(lookup.outcome, RecordOutcome::linked) << lookup.reason;
    EXPECT_EQ(lookup.file, record_.file(file));
    EXPECT_EQ(lookup.page, page);
    EXPECT_EQ(lookup.source, source);
    // The page is read from the PDF itself, so an index that is off by one fails here even if its
    // file and source are right.
    EXPECT_NE(pdftotext_page(lookup.file, lookup.page).find(shown), std::string::npos)
        << pdftotext_page(lookup.file, lookup.page);
  }

  // The reason is compared whole, so a change to the wording, or to how the held pages are summed
  // up as ranges, shows up in these tests.
  void expect_not_in_record(const RecordIndex& index, const std::string& style, const std::string& text,
                            const std::string& reason) {
    const RecordLookup lookup = locate(index, style, text);
    EXPECT_EQ(lookup.outcome, RecordOutcome::not_in_record) << text;
    EXPECT_EQ(outcome_name(lookup.outcome), "not_in_record");
    EXPECT_EQ(lookup.reason, reason) << text;
  }

  // Writing a name a second time replaces the file, which is how the cache test changes a record
  // between two builds.
  std::string write(const std::string& name, const RecordPdf& pdf) {
    write_record_pdf(record_.file(name), pdf);
    return record_.file(name);
  }

  TempFolder record_;
  // The cache has its own folder, apart from the record's, because an index refuses to keep its
  // cache inside the record folder.
  TempFolder cache_;
  std::vector<RecordStyle> styles_;
};

// The number is written without padding: `roa(101)` gives "ROA.101".
std::string roa(int number) { return "ROA." + std::to_string(number); }

TEST_F(RecordIndexTest, PageLabelsThatCarryTheStylesNumbersComeFirst) {
  // Labels ROA.101-105 on a file whose name gives other numbers.
  RecordPdf pdf = stamped_pages(5, [](int i) { return roa(101 + i); });
  // The range starts at the first page and counts from 101, so the third page is labelled ROA.103,
  // the same as its stamp. The file name would have made it ROA.3.
  pdf.labels = {{0, "ROA.", 101, 'D'}};
  write("ROA.1-5.pdf", pdf);
  // Labels that carry no record number ("i", "ii", "1", ...) are not used.
  RecordPdf other = stamped_pages(3, [](int i) { return roa(201 + i); });
  // The first page is labelled "i" and the next two "1" and "2". With no prefix of the style in
  // them, the stamps number the file, and ROA.202 is its second page.
  other.labels = {{0, "", 1, 'r'}, {1, "", 1, 'D'}};
  write("Volume 2.pdf", other);
  const RecordIndex index = build({"ROA"});
  expect_linked(index, "ROA", "ROA.103", "ROA.1-5.pdf", 3, PageSource::page_label, "ROA.103");
  // The citation is a range with a shortened end, 202 to 203, and links to the page where it
  // starts.
  expect_linked(index, "ROA", "ROA.202–03", "Volume 2.pdf", 2, PageSource::stamp, "ROA.202");
  // ROA.3 is within the range in the first file's name, but the labels have replaced that
  // numbering, so it is not found.
  expect_not_in_record(index, "ROA", "ROA.3", "ROA page 3 is not in the record, which holds ROA pages 101–105, 201–203");
  // A label's numbers are what the PDF says, so no warning for the name.
  EXPECT_TRUE(index.warnings().empty()) << index.warnings().front();
}

TEST_F(RecordIndexTest, StampsInTheTextLayerNumberARecordWithoutLabelsOrNames) {
  // Page 2 cites another record page in its text; its own stamp is still read.
  RecordPdf pdf = stamped_pages(6, [](int i) { return roa(201 + i); });
  // The sentence goes in before the stamp, which stays the last line and is therefore still drawn
  // at the foot of the page.
  pdf.pages[1].insert(pdf.pages[1].begin(), "As the court found, see ROA.45, the claim fails.");
  write("Appeal record.pdf", pdf);
  const RecordIndex index = build({"ROA"});
  expect_linked(index, "ROA", "ROA.202", "Appeal record.pdf", 2, PageSource::stamp, "ROA.202");
  expect_linked(index, "ROA", "ROA.206", "Appeal record.pdf", 6, PageSource::stamp, "ROA.206");
  // The page number cited in the body text must not count as a page the record holds.
  expect_not_in_record(index, "ROA", "ROA.45", "ROA page 45 is not in the record, which holds ROA pages 201–206");
  expect_not_in_record(index, "ROA", "ROA.207", "ROA page 207 is not in the record, which holds ROA pages 201–206");
}

TEST_F(RecordIndexTest, FileNameRangesNumberPagesConsecutively) {
  // Pages of body text alone, "Record page N".
  auto body = [](int first, int count) {
    RecordPdf pdf;
    // A page with one line has it drawn at the top, not at the foot, and the words match no ROA
    // number, so the file name alone can number these pages.
    for (int i = 0; i < count; ++i) pdf.pages.push_back({"Record page " + std::to_string(first + i)});
    return pdf;
  };
  const RecordPdf first = body(1, 4), second = body(5, 4), short_file = body(9, 3);
  write("ROA.1-4.pdf", first);
  // An underscore after the style works as the full stop does. ROA.6 is the second page of a file
  // that starts at 5.
  write("ROA_5-8.pdf", second);
  // A name whose range is longer than the file: the pages count.
  write("ROA.9-12.pdf", short_file);
  const RecordIndex index = build({"ROA"});
  expect_linked(index, "ROA", "ROA.3", "ROA.1-4.pdf", 3, PageSource::file_name, "Record page 3");
  expect_linked(index, "ROA", "ROA.6", "ROA_5-8.pdf", 2, PageSource::file_name, "Record page 6");
  expect_linked(index, "ROA", "ROA.11", "ROA.9-12.pdf", 3, PageSource::file_name, "Record page 11");
  // The three files hold 1–4, 5–8 and 9–11, which are joined into one range in the reason. Page 12
  // is promised by a name but has no sheet behind it.
  expect_not_in_record(index, "ROA", "ROA.12", "ROA page 12 is not in the record, which holds ROA pages 1–11");
  EXPECT_EQ(index.warnings(), std::vector<std::string>{"ROA.9-12.pdf: the name ends at ROA page 12, but the PDF has "
                                                       "3 pages and ends at ROA page 11"});
}

TEST_F(RecordIndexTest, AFirstNumberInTheNameNumbersTheFileFromThere) {
  RecordPdf pdf;
  for (int i = 0; i < 3; ++i) pdf.pages.push_back({"Appendix page " + std::to_string(41 + i)});
  // The padded number 0041 is read as 41 and the name gives no end, so the three pages are 41 to
  // 43 and Appx42 is the second.
  write("Appx0041.pdf", pdf);
  const RecordIndex index = build({"Appx"});
  expect_linked(index, "Appx", "Appx42–43", "Appx0041.pdf", 2, PageSource::file_name, "Appendix page 42");
}

TEST_F(RecordIndexTest, AStampThatDisagreesWithTheFileNameWinsAndIsWarnedOf) {
  // The file is named ROA.1-5, but its pages are stamped ROA.3 to ROA.7.
  write("ROA.1-5.pdf", stamped_pages(5, [](int i) { return roa(3 + i); }));
  const RecordIndex index = build({"ROA"});
  expect_linked(index, "ROA", "ROA.3", "ROA.1-5.pdf", 1, PageSource::stamp, "ROA.3");
  expect_linked(index, "ROA", "ROA.7", "ROA.1-5.pdf", 5, PageSource::stamp, "ROA.7");
  expect_not_in_record(index, "ROA", "ROA.1", "ROA page 1 is not in the record, which holds ROA pages 3–7");
  // All five pages disagree with the name by two, but the file gets one warning: the first page is
  // described and the other four are counted.
  EXPECT_EQ(index.warnings(), std::vector<std::string>{
                                  "ROA.1-5.pdf: page 1 is stamped ROA page 3, but the file name counts it ROA page 1; "
                                  "the stamp is used (and on 4 more pages)"});
}

TEST_F(RecordIndexTest, VolumesComeFromStampsOrNamesAndACitationWithoutOneNeedsAnOnlyVolume) {
  // The name reads as volume 1, pages 1 to 3, and the stamps say the same, so no warning is due
  // and the stamp is the source.
  write("1-ER-1-3.pdf", stamped_pages(3, [](int i) { return "1-ER-" + std::to_string(1 + i); }));
  RecordPdf second;
  second.pages = {{"Excerpts volume 2 page 1"}, {"Excerpts volume 2 page 2"}};
  write("2-ER-1-2.pdf", second);
  const RecordIndex index = build({"ER"});
  expect_linked(index, "ER", "1-ER-2", "1-ER-1-3.pdf", 2, PageSource::stamp, "1-ER-2");
  expect_linked(index, "ER", "2-ER-2", "2-ER-1-2.pdf", 2, PageSource::file_name, "Excerpts volume 2 page 2");
  // Both volumes have a page 2, so linking either one would be a guess; the citation is left
  // unlinked.
  expect_not_in_record(index, "ER", "ER-2",
                       "the record holds several volumes of ER (ER volume 1; ER volume 2), and the citation names none");
  expect_not_in_record(index, "ER", "3-ER-1",
                       "ER volume 3 is not in the record, which holds ER volume 1; ER volume 2");
  // Once the volume is known, the reason lists the pages of that volume alone.
  expect_not_in_record(index, "ER", "2-ER-9",
                       "ER volume 2, page 9 is not in the record, which holds ER volume 2, pages 1–2");
}

TEST_F(RecordIndexTest, ACaseNumberIsPartOfTheRecordPageAndTheOnlyCaseNeedsNoNaming) {
  write("Record.pdf", stamped_pages(3, [](int i) { return "ROA.19-40145." + std::to_string(11 + i); }));
  const RecordIndex index = build({"ROA"});
  expect_linked(index, "ROA", "ROA.19-40145.12", "Record.pdf", 2, PageSource::stamp, "ROA.19-40145.12");
  // No case is named, but the record holds just one, so the page is found there: 13 is the third
  // page of a file stamped from 11.
  expect_linked(index, "ROA", "ROA.13", "Record.pdf", 3, PageSource::stamp, "ROA.19-40145.13");
  expect_not_in_record(index, "ROA", "ROA.20-10001.12",
                       "ROA case 20-10001 is not in the record, which holds ROA case 19-40145");
}

TEST_F(RecordIndexTest, APageHeldTwiceLinksTheFirstFileAndWarns) {
  write("ROA.1-3.pdf", stamped_pages(3, [](int i) { return roa(1 + i); }));
  // In byte order a space comes before a full stop, so "ROA.1-3 copy.pdf" is ahead of
  // "ROA.1-3.pdf" although it is written second. That makes it the first file, the one linked.
  write("ROA.1-3 copy.pdf", stamped_pages(3, [](int i) { return roa(1 + i); }));
  const RecordIndex index = build({"ROA"});
  expect_linked(index, "ROA", "ROA.2", "ROA.1-3 copy.pdf", 2, PageSource::stamp, "ROA.2");
  EXPECT_EQ(index.warnings(), std::vector<std::string>{"ROA.1-3.pdf holds ROA page 1 and 2 more, which ROA.1-3 "
                                                       "copy.pdf holds too; ROA.1-3 copy.pdf is linked"});
}

TEST_F(RecordIndexTest, AFifoOrADamagedFileInTheFolderIsAWarningAndNeverOpenedForReading) {
  write("ROA.1-2.pdf", stamped_pages(2, [](int i) { return roa(1 + i); }));
  // Opening a FIFO for reading blocks until something writes to it, so an index that opened this
  // one would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(record_.file("ROA.3-4.pdf").c_str(), 0600), 0);
  // The file starts like a PDF but has no structure behind its header. The temporary stream closes
  // at the end of the statement, so the bytes are on disk before the index is built.
  std::ofstream(record_.file("ROA.5-6.pdf")) << "%PDF-1.7 not really";
  const RecordIndex index = build({"ROA"});
  expect_linked(index, "ROA", "ROA.2", "ROA.1-2.pdf", 2, PageSource::stamp, "ROA.2");
  ASSERT_EQ(index.warnings().size(), 2u);
  EXPECT_EQ(index.warnings()[0], "Could not read PDF " + record_.file("ROA.3-4.pdf") + ": not a regular file");
  // Just the start of the message is compared, since the rest depends on how reading the damaged
  // file fails.
  EXPECT_EQ(index.warnings()[1].rfind("Could not read PDF " + record_.file("ROA.5-6.pdf") + ": ", 0), 0u);
  // The name promises pages 5 and 6, but a file that could not be read adds no pages to the
  // record.
  expect_not_in_record(index, "ROA", "ROA.5", "ROA page 5 is not in the record, which holds ROA pages 1–2");
}

TEST_F(RecordIndexTest, AMissingFolderIsNotFound) {
  // `build` of the fixture would turn the failure into an exception and lose the status code
  // checked below.
  Result<RecordIndex> index = RecordIndex::build(office::system_env(), record_.file("none"), builtin_styles({"ROA"}), cache_.str());
  ASSERT_FALSE(index.ok());
  EXPECT_EQ(index.status().code(), Status::Code::not_found);
  EXPECT_EQ(index.status().message(), "Record folder does not exist: " + record_.file("none"));
}

TEST_F(RecordIndexTest, ASecondBuildReadsTheCacheAndAChangedFileIsReadAgain) {
  write("ROA.1-3.pdf", stamped_pages(3, [](int i) { return roa(1 + i); }));
  write("ROA.4-6.pdf", stamped_pages(3, [](int i) { return roa(4 + i); }));
  // The listing is taken before the first build, so a cache file left in the record folder by
  // either build would show as a difference.
  const std::vector<std::string> record_before = *office::system_env().list_folder(record_.str()).value();
  {
    const RecordIndex first = build({"ROA"});
    EXPECT_EQ(first.files_read(), 2);
    EXPECT_EQ(first.files_from_cache(), 0);
  }
  {
    const RecordIndex second = build({"ROA"});
    // Neither PDF is read, yet the lookup below must give the same page and source as a fresh
    // reading: the cache has to keep both.
    EXPECT_EQ(second.files_read(), 0);
    EXPECT_EQ(second.files_from_cache(), 2);
    expect_linked(second, "ROA", "ROA.5", "ROA.4-6.pdf", 2, PageSource::stamp, "ROA.5");
  }
  // The record folder holds nothing of ours.
  EXPECT_EQ(*office::system_env().list_folder(record_.str()).value(), record_before);

  // The second file now starts one page later: it is read again, the other is not.
  write("ROA.4-6.pdf", stamped_pages(4, [](int i) { return i == 0 ? std::string() : roa(3 + i); }));
  {
    // The changed file has an unstamped first page and then ROA.4 to ROA.6, so ROA.5 has moved
    // from page 2 to page 3. A stale cache entry would still give 2.
    const RecordIndex third = build({"ROA"});
    EXPECT_EQ(third.files_read(), 1);
    EXPECT_EQ(third.files_from_cache(), 1);
    expect_linked(third, "ROA", "ROA.5", "ROA.4-6.pdf", 3, PageSource::stamp, "ROA.5");
  }
  // Other styles are another index: nothing of the ROA one is taken for them.
  write("Appx0001.pdf", stamped_pages(2, [](int i) { return "Appx" + std::to_string(1 + i); }));
  // The folder now has three PDFs, and all are read, the unchanged ROA files too.
  EXPECT_EQ(build({"Appx"}).files_read(), 3);
}

TEST_F(RecordIndexTest, ADamagedCacheIsNoCache) {
  write("ROA.1-3.pdf", stamped_pages(3, [](int i) { return roa(1 + i); }));
  // This build is made for its side effect, filling the cache.
  EXPECT_EQ(build({"ROA"}).files_read(), 1);
  const std::string index_folder = cache_.file("record-index");
  std::vector<std::string> kept = *office::system_env().list_folder(index_folder).value();
  // One record folder with one choice of styles gives a single cache file, the one damaged below.
  ASSERT_EQ(kept.size(), 1u);
  // The first text is valid JSON with a number where a name belongs; the second is not JSON at
  // all. Both have to be caught.
  for (const std::string& damage : {std::string("{\"version\": 1, \"files\": [{\"name\": 3}]}"), std::string("\x01\xff garbage")}) {
    std::ofstream(index_folder + "/" + kept.front(), std::ios::trunc) << damage;
    const RecordIndex index = build({"ROA"});
    // The damage costs a new reading of the PDF, not an error.
    EXPECT_EQ(index.files_read(), 1);
    expect_linked(index, "ROA", "ROA.3", "ROA.1-3.pdf", 3, PageSource::stamp, "ROA.3");
  }
  EXPECT_EQ(build({"ROA"}).files_read(), 0);  // written anew after the damage
}

TEST_F(RecordIndexTest, ACacheFolderInsideTheRecordFolderIsNotUsed) {
  write("ROA.1-3.pdf", stamped_pages(3, [](int i) { return roa(1 + i); }));
  record_.mkdir("cache");
  const std::vector<RecordStyle> styles = builtin_styles({"ROA"});
  // The second run is the telling one: had the first kept a cache, it would read no files.
  for (int run = 0; run < 2; ++run) {
    Result<RecordIndex> index = RecordIndex::build(office::system_env(), record_.str(), styles, record_.file("cache"));
    ASSERT_TRUE(index.ok());
    EXPECT_EQ(index->files_read(), 1);
  }
  EXPECT_TRUE(office::system_env().list_folder(record_.file("cache")).value()->empty());
}

}  // namespace
}  // namespace parvello::record

namespace parvello::record {
namespace {

// Sets an environment variable for the test's duration.
class ScopedEnv {
 public:
  // A null `value` unsets the variable for the scope.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied at once, because the pointer from `getenv` may not survive the
    // `setenv` below.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  // The pointer is kept, not the text, so the name must outlive the object; a string literal does.
  const char* name_;
  // Empty when the variable was not set, so that the destructor removes it instead of leaving it
  // set to "".
  std::optional<std::string> old_;
};

TEST(IndexCacheFolder, IsTheUsersCacheFolder) {
  // This stays in force for the whole test, while the inner scopes change XDG_CACHE_HOME and put
  // it back as they close.
  ScopedEnv home("HOME", "/home/ada");
  {
    ScopedEnv xdg("XDG_CACHE_HOME", "/var/cache/ada");
    EXPECT_EQ(default_cache_folder(), "/var/cache/ada/parvello");
  }
  {
    ScopedEnv relative("XDG_CACHE_HOME", "cache");  // not absolute: not used
    EXPECT_EQ(default_cache_folder(), "/home/ada/.cache/parvello");
  }
  ScopedEnv no_xdg("XDG_CACHE_HOME", nullptr);
  EXPECT_EQ(default_cache_folder(), "/home/ada/.cache/parvello");
  // Objects are destroyed in reverse order, so this one puts back /home/ada before `home` restores
  // the value from outside the test.
  ScopedEnv no_home("HOME", nullptr);
  EXPECT_EQ(default_cache_folder(), std::nullopt);
}

}  // namespace
}  // namespace parvello::record
