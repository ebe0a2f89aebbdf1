// Transcripts: the file a transcript citation names, and the page of it that
// holds the cited transcript page, by page labels, "Page 23" markers (four
// to a sheet in a condensed transcript) or, failing both, the PDF's pages.
#include "office/files/system_env.h"
#include "record/transcripts.h"

#include <gtest/gtest.h>

#include "record/transcript_names.h"
#include "tests/record/record_fixture.h"

namespace parvello::record {
namespace {

using testing::pdftotext_page;
using testing::RecordPdf;
using testing::TempFolder;
using testing::write_record_pdf;

// Checks the two questions asked of a file name: whether it fits the short name in a citation, and
// which volume it says it holds.
TEST(TranscriptNames, AFileIsNamedForATranscriptWordByWordAsCitedOrWrittenOut) {
  struct Row {
    std::string file;
    std::string short_name;
    bool named;
  };
  // Words must match from the start of the file name. Words after the match, such as a volume or a
  // date, do no harm, but an extra word in front does: "Trial Tr.pdf" must not answer for a plain
  // "Tr.", nor "Tr.pdf" for "Trial Tr.". Letter case and underscores make no difference, and
  // "Hr'g", "Hrg" and "Hearing" count as the same word, with either apostrophe.
  const std::vector<Row> rows = {
      {"Smith Dep.pdf", "Smith Dep.", true},
      {"Smith Deposition.pdf", "Smith Dep.", true},
      {"smith_depo_vol_2.pdf", "Smith Dep.", true},
      {"Smith Deposition 2021-03-04 (condensed).pdf", "Smith Dep.", true},
      {"Smithson Dep.pdf", "Smith Dep.", false},
      {"Smith Declaration.pdf", "Smith Dep.", false},
      {"Jones Dep.pdf", "Smith Dep.", false},
      {"Tr.pdf", "Tr.", true},
      {"Transcript of Hearing.pdf", "Tr.", true},
      {"Trial Tr.pdf", "Tr.", false},
      {"Trial Transcript Vol. 2.pdf", "Trial Tr.", true},
      {"Hr'g Tr.pdf", "Hr'g Tr.", true},
      {"Hearing Transcript.pdf", "Hr’g Tr.", true},
      {"Hrg Tr 2020-01-05.pdf", "Hr'g Tr.", true},
      {"Tr.pdf", "Trial Tr.", false},
  };
  for (const Row& row : rows) EXPECT_EQ(is_named_for(row.file, row.short_name), row.named) << row.file;

  EXPECT_EQ(volume_in_name("Trial Tr. Vol. 2.pdf"), 2);
  EXPECT_EQ(volume_in_name("Trial Transcript Volume 12.pdf"), 12);
  EXPECT_EQ(volume_in_name("smith_depo_vol_03.pdf"), 3);
  EXPECT_EQ(volume_in_name("Smith Dep vol2.pdf"), 2);
  // The letters "vol" inside a longer word do not count, and a loose number elsewhere in the name
  // is not taken for a volume.
  EXPECT_EQ(volume_in_name("Involved Dep 2.pdf"), std::nullopt);
  EXPECT_EQ(volume_in_name("Smith Dep.pdf"), std::nullopt);
}

// A transcript of `sheets` sheets; sheet i shows the markers `markers(i)`
// ("Page 23") and a line of testimony.
RecordPdf transcript(int sheets, const std::function<std::vector<int>(int)>& markers) {
  RecordPdf pdf;
  for (int sheet = 0; sheet < sheets; ++sheet) {
    std::vector<std::string> lines;
    for (int page : markers(sheet)) {
      lines.push_back("Page " + std::to_string(page));
      // The number appears in the testimony as well, but without "Page" before it, so it does not
      // act as a second marker.
      lines.push_back("Q. Where were you on the night of the " + std::to_string(page) + "th?");
    }
    // An empty marker list makes a cover sheet. It has text but no marker, so every transcript
    // page after it lies one PDF page later than its number.
    if (lines.empty()) lines.push_back("CERTIFIED TRANSCRIPT");
    pdf.pages.push_back(std::move(lines));
  }
  return pdf;
}

// gtest builds a new fixture for each test, so each one starts with empty record, exhibit and
// cache folders. A test writes its PDFs first, then asks transcripts() for a lookup object and
// checks citations against it.
class TranscriptsTest : public ::testing::Test {
 protected:
  RecordLookup locate(Transcripts& transcripts, const std::string& text) {
    return transcripts.locate(citation(styles_, "Tr", text));
  }

  // Checks the whole answer for a citation that must be linked: file, PDF page, and the means by
  // which the page was found. Warnings are not looked at, so a test that expects one calls locate
  // itself.
  void expect_linked(Transcripts& transcripts, const std::string& text, const std::string& path, int page,
                     PageSource source, const std::string& shown) {
    SCOPED_TRACE(text);
    const RecordLookup lookup = locate(transcripts, text);
    // Without a link there is no file or page to check, so this failure ends the helper before the
    // PDF is opened.
    ASSERT_EQ(lookup.outcome, RecordOutcome::linked) << lookup.reason;
    EXPECT_EQ(lookup.file, path);
    EXPECT_EQ(lookup.page, page);
    EXPECT_EQ(lookup.source, source);
    // Reads the linked page back from the PDF, so a wrong page number is caught by its text and
    // not only by comparison with the expected number.
    EXPECT_NE(pdftotext_page(lookup.file, lookup.page).find(shown), std::string::npos);
  }

  void expect_not_in_record(Transcripts& transcripts, const std::string& text, const std::string& reason) {
    const RecordLookup lookup = locate(transcripts, text);
    EXPECT_EQ(lookup.outcome, RecordOutcome::not_in_record) << text;
    EXPECT_EQ(lookup.reason, reason) << text;
  }

  // Each call builds a new object over the same folders and the same cache, so a second call
  // within one test stands for a later run of the program.
  Transcripts transcripts() { return Transcripts(office::system_env(), {record_.str(), exhibits_.str()}, cache_.str()); }

  TempFolder record_, exhibits_, cache_;
  std::vector<RecordStyle> styles_ = builtin_styles({"Tr"});
};

TEST_F(TranscriptsTest, PageLabelsGiveTheTranscriptPages) {
  // A cover sheet labelled "i", then pages labelled 1 to 40.
  RecordPdf pdf;
  pdf.pages.push_back({"DEPOSITION OF JOHN SMITH"});
  for (int page = 1; page <= 40; ++page) pdf.pages.push_back({"Deposition page " + std::to_string(page)});
  // Each entry gives the index of the first sheet it covers, counted from zero, a prefix, the
  // first number and the numbering style: 'r' for small roman numerals, 'D' for decimal ones.
  pdf.labels = {{0, "", 1, 'r'}, {1, "", 1, 'D'}};
  write_record_pdf(exhibits_.file("Smith Deposition.pdf"), pdf);
  Transcripts found = transcripts();
  // PDF pages are counted from one and the cover is the first, so label 23 lies on PDF page 24.
  // For a range the link goes to its first page.
  expect_linked(found, "Smith Dep. 23:14–24:6", exhibits_.file("Smith Deposition.pdf"), 24, PageSource::page_label,
                "Deposition page 23");
  expect_linked(found, "Smith Dep. at 40", exhibits_.file("Smith Deposition.pdf"), 41, PageSource::page_label,
                "Deposition page 40");
  // The range in the message covers only the numbered transcript pages; the cover's "i" is left
  // out of it.
  expect_not_in_record(found, "Smith Dep. 41:1",
                       "page 41 of the transcript \"Smith Dep.\" is not in Smith Deposition.pdf, which holds "
                       "transcript pages 1–40");
}

TEST_F(TranscriptsTest, PageMarkersGiveThePagesAndAPageNamedInTestimonyIsPassedOver) {
  // A cover sheet, then Page 1 to Page 30, one to a sheet; the testimony on
  // the sheet of Page 2 speaks of "Page 17 of the exhibit".
  RecordPdf pdf = transcript(31, [](int sheet) { return sheet == 0 ? std::vector<int>{} : std::vector<int>{sheet}; });
  // Index 2 is the third sheet, the one marked Page 2. If the mention in the testimony counted as
  // a marker, the citation of page 17 below could be linked to PDF page 3 instead of 18.
  pdf.pages[2].push_back("A. I read Page 17 of the exhibit.");
  write_record_pdf(record_.file("Jones Dep.pdf"), pdf);
  Transcripts found = transcripts();
  expect_linked(found, "Jones Dep. 23:4", record_.file("Jones Dep.pdf"), 24, PageSource::page_marker, "Page 23");
  expect_linked(found, "Jones Dep. 17:1", record_.file("Jones Dep.pdf"), 18, PageSource::page_marker, "Page 17");
  expect_not_in_record(found, "Jones Dep. 99:1",
                       "page 99 of the transcript \"Jones Dep.\" is not in Jones Dep.pdf, which holds transcript "
                       "pages 1–30");
}

// With several markers on one sheet, neighbouring transcript pages share a PDF page, so no fixed
// offset between the two numberings would work.
TEST_F(TranscriptsTest, ACondensedTranscriptLinksTheSheetThatHoldsThePage) {
  // Four pages to a sheet: Page 1-4 on the first sheet, 5-8 on the second, ...
  RecordPdf pdf = transcript(5, [](int sheet) {
    return std::vector<int>{4 * sheet + 1, 4 * sheet + 2, 4 * sheet + 3, 4 * sheet + 4};
  });
  write_record_pdf(record_.file("Hearing Transcript (condensed).pdf"), pdf);
  Transcripts found = transcripts();
  const std::string file = record_.file("Hearing Transcript (condensed).pdf");
  // Index 1 holds pages 5 to 8, so page 7 is on PDF page 2. Page 20 is the last one on index 4,
  // because 4 * 4 + 4 = 20, and that is PDF page 5.
  expect_linked(found, "Hr'g Tr. 7:3", file, 2, PageSource::page_marker, "Page 7");
  expect_linked(found, "Hr'g Tr. 20:25", file, 5, PageSource::page_marker, "Page 20");
  expect_linked(found, "Hr'g Tr. 1:1", file, 1, PageSource::page_marker, "Page 1");
}

TEST_F(TranscriptsTest, WithoutLabelsOrMarkersTheTranscriptPageIsThePdfPageWithAWarning) {
  RecordPdf pdf;
  for (int page = 1; page <= 5; ++page) pdf.pages.push_back({"Sheet " + std::to_string(page) + " of the hearing"});
  write_record_pdf(record_.file("Tr.pdf"), pdf);
  Transcripts found = transcripts();
  expect_linked(found, "Tr. 2:3", record_.file("Tr.pdf"), 2, PageSource::pdf_page, "Sheet 2");
  // The link is still made in this case, and the warning tells the user that the page numbers are
  // an assumption.
  const RecordLookup lookup = locate(found, "Tr. at 4:1");
  EXPECT_EQ(lookup.warning,
            "Tr.pdf has no page labels or \"Page\" markers, so its transcript pages are taken to be its PDF pages");
}

TEST_F(TranscriptsTest, VolumesAreChosenByTheCitationOrByThePageTheyHold) {
  // Makes a volume whose sheets are marked `first` to `last`, one page to a sheet: pages(4, 6)
  // gives three sheets, with Page 5 on the second.
  auto pages = [](int first, int last) {
    return transcript(last - first + 1, [first](int sheet) { return std::vector<int>{first + sheet}; });
  };
  // Both trial volumes start again at page 1, so page 2 exists twice and only the volume in the
  // citation can tell them apart.
  write_record_pdf(record_.file("Trial Tr. Vol. 1.pdf"), pages(1, 3));
  write_record_pdf(record_.file("Trial Tr. Vol. 2.pdf"), pages(1, 3));
  // A deposition whose pages run on from one volume to the next.
  write_record_pdf(exhibits_.file("Smith Dep Vol 1.pdf"), pages(1, 3));
  write_record_pdf(exhibits_.file("Smith Dep Vol 2.pdf"), pages(4, 6));
  Transcripts found = transcripts();
  expect_linked(found, "Trial Tr. vol. 2, 2:1", record_.file("Trial Tr. Vol. 2.pdf"), 2, PageSource::page_marker,
                "Page 2");
  // When the citation leaves more than one candidate, nothing is linked, and the message names the
  // files so that the user can add the volume.
  expect_not_in_record(found, "Trial Tr. 2:1",
                       "several PDFs hold page 2 of the transcript \"Trial Tr.\": Trial Tr. Vol. 1.pdf, Trial Tr. "
                       "Vol. 2.pdf");
  // A cited volume is binding: page 2 exists in volumes 1 and 2, but neither may stand in for
  // volume 3.
  expect_not_in_record(found, "Trial Tr. vol. 3, 2:1",
                       "no PDF in the record or exhibit folder is named for the transcript \"Trial Tr.\" volume 3");
  // No volume is cited here, yet only one of the two files holds page 5, and that settles the
  // choice.
  expect_linked(found, "Smith Dep. 5:2", exhibits_.file("Smith Dep Vol 2.pdf"), 2, PageSource::page_marker, "Page 5");
  expect_not_in_record(found, "Smith Dep. 9:2",
                       "page 9 of the transcript \"Smith Dep.\" is in none of Smith Dep Vol 1.pdf, Smith Dep Vol 2.pdf");
  expect_not_in_record(found, "Doe Dep. 4:4",
                       "no PDF in the record or exhibit folder is named for the transcript \"Doe Dep.\"");
}

TEST_F(TranscriptsTest, ATranscriptIsReadOnceAndKeptInTheCache) {
  write_record_pdf(record_.file("Tr.pdf"), transcript(3, [](int sheet) { return std::vector<int>{sheet + 1}; }));
  // Each turn uses a new object on the same cache folder. The first reads the PDF once for both
  // citations, and the second answers them from the cache without reading it.
  for (int run = 0; run < 2; ++run) {
    Transcripts found = transcripts();
    expect_linked(found, "Tr. 3:1", record_.file("Tr.pdf"), 3, PageSource::page_marker, "Page 3");
    expect_linked(found, "Tr. 1:1", record_.file("Tr.pdf"), 1, PageSource::page_marker, "Page 1");
    EXPECT_EQ(found.files_read(), run == 0 ? 1 : 0);
  }
  // Rewritten with a cover sheet: read again, not taken from the cache.
  write_record_pdf(record_.file("Tr.pdf"),
                   transcript(4, [](int sheet) { return sheet == 0 ? std::vector<int>{} : std::vector<int>{sheet}; }));
  // The new cover moves Page 3 from PDF page 3 to PDF page 4, so an answer from the old cache
  // entry would show up as a wrong page as well as a wrong read count.
  Transcripts found = transcripts();
  expect_linked(found, "Tr. 3:1", record_.file("Tr.pdf"), 4, PageSource::page_marker, "Page 3");
  EXPECT_EQ(found.files_read(), 1);
}

}  // namespace
}  // namespace parvello::record
