// Bates pages checked against their stamps: in a stamped production the
// stamp decides the page, a page the names' count would not give is warned
// of, and a number no page carries is not in the production.
#include "office/files/system_env.h"
#include "record/bates_stamps.h"

#include <gtest/gtest.h>

#include "tests/record/record_pdfs.h"
#include "tests/support/temp_folder.h"

namespace parvello::record {
namespace {

using testing::pdftotext_page;
using testing::RecordPdf;
using testing::stamped_pages;
using testing::TempFolder;
using testing::write_record_pdf;

// Pads to six digits: 100 gives "VORNA_000100". Keep numbers between 0 and 999999, as a seventh
// digit would make the unsigned subtraction wrap round.
std::string vorna(long long number) {
  std::string digits = std::to_string(number);
  return "VORNA_" + std::string(6 - digits.size(), '0') + digits;
}

// Each test gets a new fixture, and so an empty production folder and an empty cache. The cache
// has a folder of its own, which keeps its files out of the listing of the production.
class BatesStampsTest : public ::testing::Test {
 protected:
  // The folder is listed anew on each call, so files written between two calls are seen, while the
  // cache carries over from one call to the next within a test.
  BatesStamps read() {
    return BatesStamps::read(office::system_env(), folder_.str(), "VORNA_",
                             find_bates_pdfs(**office::system_env().list_folder(folder_.str()), folder_.str(), "VORNA_"),
                             cache_.str());
  }

  // The assertions guard the dereferences after them, but a failed one leaves only this helper and
  // the calling test goes on. Pages count from 1.
  void expect_stamped(const BatesStamps& stamps, long long number, const std::string& file, int page,
                      const std::optional<std::string>& warning) {
    SCOPED_TRACE(number);
    const BatesStampLookup lookup = stamps.locate(number);
    ASSERT_EQ(lookup.answer, StampAnswer::stamped) << lookup.reason;
    ASSERT_TRUE(lookup.match);
    EXPECT_EQ(lookup.match->path, folder_.file(file));
    EXPECT_EQ(lookup.match->page, page);
    EXPECT_EQ(lookup.match->bates_number, number);
    EXPECT_EQ(lookup.warning, warning);
    // Checks the answer against the PDF itself: the text pdftotext takes from the linked page must
    // contain the number.
    EXPECT_NE(pdftotext_page(lookup.match->path, static_cast<int>(lookup.match->page)).find(vorna(number)),
              std::string::npos);
  }

  TempFolder folder_, cache_;
};

TEST_F(BatesStampsTest, TheStampDecidesThePageAndAPageTheCountWouldNotGiveIsWarnedOf) {
  write_record_pdf(folder_.file("VORNA_000100.pdf"), stamped_pages(3, [](int i) { return vorna(100 + i); }));
  // An unstamped slip sheet comes first: every stamp is a page later than the count.
  write_record_pdf(folder_.file("VORNA_000103-VORNA_000104.pdf"),
                   stamped_pages(3, [](int i) { return i == 0 ? std::string() : vorna(102 + i); }));
  const BatesStamps stamps = read();
  ASSERT_TRUE(stamps.stamped());
  expect_stamped(stamps, 101, "VORNA_000100.pdf", 2, std::nullopt);
  // Page 1 is the slip sheet, so 103 is stamped on page 2, whereas the file name, starting at 103,
  // counts it as page 1.
  expect_stamped(stamps, 103, "VORNA_000103-VORNA_000104.pdf", 2,
                 "Bates 103 is stamped on page 2 of VORNA_000103-VORNA_000104.pdf, but the file names count it as "
                 "page 1 of VORNA_000103-VORNA_000104.pdf; the stamped page is linked");
  // 150 lies past the last stamp, 104, and 99 below comes before the first, 100. Neither falls
  // back to counting pages.
  const BatesStampLookup missing = stamps.locate(150);
  EXPECT_EQ(missing.answer, StampAnswer::not_in_production);
  EXPECT_EQ(missing.reason, "Bates 150 is stamped on no page of the production");
  EXPECT_EQ(stamps.locate(99).answer, StampAnswer::not_in_production);
}

TEST_F(BatesStampsTest, APrivilegeLogThatListsOtherNumbersKeepsItsOwnStamp) {
  RecordPdf pdf = stamped_pages(3, [](int i) { return vorna(200 + i); });
  // The second page lists three other numbers and carries its own, 201, as the last line. The
  // listed ones must neither replace that stamp nor be found as pages themselves.
  pdf.pages[1] = {"Privilege log", "VORNA_000500 Letter, withheld", "VORNA_000501 Memo, withheld",
                  "VORNA_000502 Email, withheld", vorna(201)};
  write_record_pdf(folder_.file("VORNA_000200.pdf"), pdf);
  const BatesStamps stamps = read();
  expect_stamped(stamps, 201, "VORNA_000200.pdf", 2, std::nullopt);
  EXPECT_EQ(stamps.locate(501).answer, StampAnswer::not_in_production);
}

TEST_F(BatesStampsTest, AnUnstampedProductionOrFileKeepsCountingPages) {
  RecordPdf blank;
  blank.pages = {{"A letter"}, {"Its second page"}};
  write_record_pdf(folder_.file("VORNA_000300.pdf"), blank);
  {
    const BatesStamps stamps = read();
    EXPECT_FALSE(stamps.stamped());
    // With no stamp to go by, the lookup names no page and leaves the caller to count from the
    // file name.
    EXPECT_EQ(stamps.locate(301).answer, StampAnswer::count_pages);
  }
  // Another file is stamped; numbers in the unstamped one are still counted.
  write_record_pdf(folder_.file("VORNA_000302.pdf"), stamped_pages(2, [](int i) { return vorna(302 + i); }));
  const BatesStamps stamps = read();
  EXPECT_TRUE(stamps.stamped());
  // The answer is decided file by file: 301 falls in the unstamped file that starts at 300,
  // although the production now counts as stamped.
  EXPECT_EQ(stamps.locate(301).answer, StampAnswer::count_pages);
  expect_stamped(stamps, 303, "VORNA_000302.pdf", 2, std::nullopt);
}

TEST_F(BatesStampsTest, StampsAreKeptInTheCacheWhileTheFilesAreUnchanged) {
  write_record_pdf(folder_.file("VORNA_000100.pdf"), stamped_pages(3, [](int i) { return vorna(100 + i); }));
  EXPECT_EQ(read().files_read(), 1);
  const BatesStamps again = read();
  // This is a new object sharing only the cache folder with the first, so zero files read means
  // the stamps came from there.
  EXPECT_EQ(again.files_read(), 0);
  // Cached stamps must give the same page as fresh ones: 102 is the third stamp from 100, so page
  // 3.
  expect_stamped(again, 102, "VORNA_000100.pdf", 3, std::nullopt);
}

}  // namespace
}  // namespace parvello::record
