// A filing built for a court, from small exhibits written here (no
// LibreOffice), each file read back with QPDF's own check and our link
// reader. Under a court's caps, volumes: the caps held, the cuts where
// exhibits end (or between pages of an exhibit larger than a volume),
// covers, page labels running on, bookmarks per volume, links within and
// across volumes, all volumes or none. And the court's other rules: web
// links removed where it allows no link outside, and what its preflight
// finds reported as the filing's problems.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <qpdf/QPDF.hh>

#include "filing/filing_pdf.h"
#include "office/files/system_env.h"
#include "office/pdf/pdf_facts.h"
#include "office/pdf/pdf_link_list.h"
#include "tests/office/pdf/filing_fixtures.h"
#include "tests/office/pdf/preflight_pdfs.h"
#include "tests/office/pdf/test_pdfs.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

using filing::CourtProfile;
using filing::FilingRequest;
using filing::FilingResult;

struct Exhibit {
  std::string name;  // "Ex. 2.pdf"
  int pages = 1;
};

class CourtFiling : public ::testing::Test {
 protected:
  // A brief of two pages whose first page links to each of `links`
  // ("Exhibits/Ex. 3.pdf#page=2"), with the exhibits on disk.
  FilingRequest request(const std::vector<Exhibit>& exhibits, const std::vector<std::string>& links,
                        const CourtProfile& court) {
    folder_.mkdir("Exhibits");
    for (const Exhibit& exhibit : exhibits) {
      write_exhibit_pdf(folder_.file("Exhibits/" + exhibit.name), fs::path(exhibit.name).stem().string(),
                        {exhibit.pages, {}, false, {}, ""});
    }
    write_exhibit_pdf(folder_.file("Brief.pdf"), "Brief", {2, {}, false, links, ""});
    FilingRequest request;
    request.document_pdf = folder_.file("Brief.pdf");
    request.document_title = "Brief";
    for (const Exhibit& exhibit : exhibits) {
      request.citations.push_back({folder_.file("Exhibits/" + exhibit.name), "", "Exhibits/" + exhibit.name});
    }
    request.court = court;
    request.output = folder_.file("Out/Filing.pdf");
    fs::create_directories(folder_.file("Out"));
    return request;
  }

  static FilingResult built(const FilingRequest& request) {
    auto result = filing::build_filing_pdf(office::system_env(), request);
    if (!result.ok()) throw std::runtime_error(result.status().message());
    for (const filing::FilingVolume& volume : result->volumes) {
      EXPECT_EQ(qpdf_check_problems(volume.path), "") << volume.path;
      EXPECT_EQ(volume.size, static_cast<long long>(fs::file_size(volume.path)));
    }
    return std::move(result).value();
  }

  static std::vector<std::string> titles(const std::vector<OutlineView>& outline) {
    std::vector<std::string> out;
    for (const OutlineView& item : outline) out.push_back(item.title + " @" + std::to_string(item.page.value_or(-1)));
    return out;
  }

  std::vector<std::string> files_in_out() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.file("Out"))) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder_;
};

CourtProfile page_capped(int pages) {
  CourtProfile court;
  court.name = "test";
  court.volume_page_cap = pages;
  court.volume_covers = true;
  court.pages_numbered_across_volumes = true;
  return court;
}

TEST_F(CourtFiling, PageCapCutsWhereExhibitsEndWithCoversNumbersBookmarksAndLinks) {
  // Budget 9 pages a volume after the cover: Brief (2) and Ex. 1 (4); Ex. 2
  // (12) alone is larger than a volume and is cut between pages; its last 3
  // pages share a volume with Ex. 3 (3).
  const FilingResult result = built(request({{"Ex. 1.pdf", 4}, {"Ex. 2.pdf", 12}, {"Ex. 3.pdf", 3}},
                                            {"Exhibits/Ex. 1.pdf", "Exhibits/Ex. 3.pdf#page=2", "Exhibits/Ex. 2.pdf#page=11"},
                                            page_capped(10)));
  EXPECT_EQ(files_in_out(), (std::vector<std::string>{"Filing - Vol. 1.pdf", "Filing - Vol. 2.pdf", "Filing - Vol. 3.pdf"}));
  ASSERT_EQ(result.volumes.size(), 3u);
  std::vector<std::tuple<int, int, int>> spans;
  for (const auto& v : result.volumes) spans.emplace_back(v.first_page, v.last_page, v.page_count);
  EXPECT_EQ(spans, (std::vector<std::tuple<int, int, int>>{{1, 6, 7}, {7, 15, 10}, {16, 21, 7}}));
  EXPECT_EQ(result.path, result.volumes[0].path);

  const FilingView first = read_filing(result.volumes[0].path);
  const FilingView second = read_filing(result.volumes[1].path);
  const FilingView third = read_filing(result.volumes[2].path);
  // Pages numbered on across volumes, each cover the first of its volume.
  EXPECT_EQ(first.labels, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(second.labels.front(), "8");
  EXPECT_EQ(second.labels.back(), "17");
  EXPECT_EQ(third.labels.front(), "18");
  EXPECT_EQ(third.pages, 7);
  EXPECT_NE(second.contents[0].find("(VOLUME II)"), std::string::npos);
  EXPECT_NE(second.contents[0].find("(Pages 8 to 17)"), std::string::npos);
  EXPECT_NE(third.contents[0].find("(Ex. 3 \x97 Ex. 3.pdf, page 22)"), std::string::npos);

  EXPECT_EQ(titles(first.outline), (std::vector<std::string>{"Brief @1", "Ex. 1 \u2014 Ex. 1.pdf @3"}));
  EXPECT_EQ(titles(second.outline), (std::vector<std::string>{"Ex. 2 \u2014 Ex. 2.pdf (part 1 of 2) @1"}));
  EXPECT_EQ(titles(third.outline),
            (std::vector<std::string>{"Ex. 2 \u2014 Ex. 2.pdf (part 2 of 2) @1", "Ex. 3 \u2014 Ex. 3.pdf @4"}));

  // The brief's links: Ex. 1 in its own volume, Ex. 3 at 2 and Ex. 2 at 11
  // in the third, through its file.
  auto links = office::read_pdf_links(result.volumes[0].path);
  ASSERT_TRUE(links.ok()) << links.status().message();
  std::vector<std::string> read;
  for (const office::PdfLink& link : links->links) {
    read.push_back(std::to_string(link.page) + " " + link.target + "#" + std::to_string(link.target_page.value_or(0)));
  }
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, (std::vector<std::string>{"2 #4", "2 Filing - Vol. 3.pdf#3", "2 Filing - Vol. 3.pdf#6"}));
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_NE(result.warnings[0].message.find("2 links go to a page of another volume"), std::string::npos);
  EXPECT_TRUE(result.complete());
}

TEST_F(CourtFiling, SizeCapKeepsEachVolumeUnderItAndOneFileWhenItFits) {
  const std::vector<Exhibit> exhibits = {{"Ex. 1.pdf", 40}, {"Ex. 2.pdf", 40}, {"Ex. 3.pdf", 40}, {"Ex. 4.pdf", 40}};
  CourtProfile court;
  court.name = "test";
  court.size_cap_bytes = 1000000;
  FilingResult whole = built(request(exhibits, {"Exhibits/Ex. 4.pdf"}, court));
  EXPECT_TRUE(whole.volumes.empty());
  EXPECT_EQ(whole.path, fs::absolute(folder_.file("Out/Filing.pdf")).lexically_normal().string());
  EXPECT_EQ(qpdf_check_problems(whole.path), "");

  // A cap at about half the whole: volumes, each under it, each exhibit whole in one.
  court.size_cap_bytes = whole.size * 6 / 10;
  FilingRequest capped = request(exhibits, {"Exhibits/Ex. 4.pdf"}, court);
  capped.output = folder_.file("Out/Capped.pdf");
  const FilingResult result = built(capped);
  ASSERT_GE(result.volumes.size(), 2u);
  int next = 1;
  for (const filing::FilingVolume& volume : result.volumes) {
    EXPECT_LE(volume.size, *court.size_cap_bytes) << volume.path;
    EXPECT_EQ(volume.first_page, next);
    next = volume.last_page + 1;
    for (const filing::FiledExhibit& exhibit : result.exhibits) {
      const bool starts_in = exhibit.first_page >= volume.first_page && exhibit.first_page <= volume.last_page;
      if (starts_in) {
        EXPECT_LE(exhibit.last_page, volume.last_page) << exhibit.title << " is cut";
      }
    }
    // Without covers the pages keep the filing's labels: a volume begins
    // with the brief's first page or an exhibit's.
    const std::string label = read_filing(volume.path).labels.front();
    EXPECT_TRUE(label == "1" || (label.rfind("Ex. ", 0) == 0 && label.size() > 2 && label.substr(label.size() - 2) == "-1"))
        << label;
  }
  EXPECT_EQ(next, result.page_count + 1);
  EXPECT_TRUE(result.complete());
}

// A form whose one field has a widget on its first page and one on its
// last: the field reaches both pages, yet each volume holds its own pages
// alone (a page of another volume would bring its whole document along).
TEST_F(CourtFiling, AVolumeHoldsOnlyItsOwnPagesThoughAFieldReachesAnother) {
  CourtProfile court;
  court.name = "test";
  court.volume_page_cap = 4;
  FilingRequest filing = request({}, {"Exhibits/Form.pdf"}, court);
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [3 0 R] >> >>",
                                      "<< /Type /Pages /Kids [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R] /Count 6 >>",
                                      "<< /FT /Tx /T (Signature) /Kids [4 0 R 5 0 R] >>",
                                      "<< /Type /Annot /Subtype /Widget /Rect [72 72 200 90] /Parent 3 0 R /P 6 0 R >>",
                                      "<< /Type /Annot /Subtype /Widget /Rect [72 72 200 90] /Parent 3 0 R /P 11 0 R >>"};
  for (int page = 1; page <= 6; ++page) {
    const std::string annots = page == 1 ? " /Annots [4 0 R]" : page == 6 ? " /Annots [5 0 R]" : "";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(11 + page) + " 0 R" + annots + " >>");
  }
  for (int page = 1; page <= 6; ++page) {
    objects.push_back("<< >>\nstream\n% Form page " + std::to_string(page) + "\nendstream");
  }
  write_bytes(folder_.file("Exhibits/Form.pdf"), pdf_of_objects(objects));
  filing.citations = {{folder_.file("Exhibits/Form.pdf"), "", "Exhibits/Form.pdf"}};
  const FilingResult result = built(filing);
  ASSERT_GE(result.volumes.size(), 2u);
  for (const filing::FilingVolume& volume : result.volumes) {
    SCOPED_TRACE(volume.path);
    QPDF pdf;
    pdf.processFile(volume.path.c_str());
    int page_objects = 0;
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
      if (object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Page")) ++page_objects;
    }
    EXPECT_EQ(page_objects, volume.page_count);
    EXPECT_EQ(static_cast<int>(pdf.getAllPages().size()), volume.page_count);
  }
  // The whole is as it was between volumes: the last holds the form's last page.
  EXPECT_NE(read_filing(result.volumes.back().path).contents.back().find("% Form page 6"), std::string::npos);
}

// Each volume of a PDF/A filing is PDF/A in its own right, titled by its
// own name, its links kept; the filing's pages are as they were after.
TEST_F(CourtFiling, PdfAVolumesEachCarryTheirMarkers) {
  FilingRequest filing =
      request({{"Ex. 1.pdf", 4}, {"Ex. 2.pdf", 4}}, {"Exhibits/Ex. 1.pdf", "Exhibits/Ex. 2.pdf#page=3"}, page_capped(7));
  filing.pdfa = true;
  const FilingResult result = built(filing);
  ASSERT_EQ(result.volumes.size(), 2u);
  for (const filing::FilingVolume& volume : result.volumes) {
    SCOPED_TRACE(volume.path);
    const Result<office::PdfFacts> facts = office::read_pdf_facts(volume.path, office::ImageText::skip);
    ASSERT_TRUE(facts.ok()) << facts.status().message();
    EXPECT_EQ(facts->pdfa, "2b");
    EXPECT_TRUE(facts->has_pdfa_output_intent);
    EXPECT_EQ(facts->page_count, volume.page_count);
    QPDF pdf;
    pdf.processFile(volume.path.c_str());
    EXPECT_EQ(pdf.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), fs::path(volume.path).stem().string());
  }
  auto links = office::read_pdf_links(result.volumes[0].path);
  ASSERT_TRUE(links.ok()) << links.status().message();
  std::vector<std::string> read;
  for (const office::PdfLink& link : links->links) {
    read.push_back(link.target + "#" + std::to_string(link.target_page.value_or(0)));
  }
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, (std::vector<std::string>{"#4", "Filing - Vol. 2.pdf#4"}));
  // The fixtures' Helvetica is not embedded: said once, of the first file that shows it.
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0].file, filing.document_pdf);
  EXPECT_EQ(result.problems[0].message, "Not PDF/A: the font Helvetica is not embedded");
}

TEST_F(CourtFiling, AllVolumesOrNoneWhenOneWouldReplaceAFile) {
  FilingRequest capped = request({{"Ex. 1.pdf", 4}, {"Ex. 2.pdf", 4}}, {}, page_capped(6));
  capped.replace = Replace::no;
  write_bytes(folder_.file("Out/Filing - Vol. 2.pdf"), "the user's own file");
  auto result = filing::build_filing_pdf(office::system_env(), capped);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(files_in_out(), (std::vector<std::string>{"Filing - Vol. 2.pdf"}));
  EXPECT_EQ(read_bytes(folder_.file("Out/Filing - Vol. 2.pdf")), "the user's own file");
}

TEST_F(CourtFiling, WebLinksGoWhereTheCourtForbidsThemAndItsPreflightFindingsAreProblems) {
  const std::vector<std::string> links = {"Exhibits/Ex. 1.pdf", "https://example.com/opinion"};
  struct Case {
    std::string court;
    std::vector<std::string> uris_left;
    std::vector<std::string> warnings;
    std::vector<std::string> problems;
  };
  const std::vector<Case> cases = {
      {"generic", {"https://example.com/opinion"}, {}, {}},
      {"tx",
       {},
       {"1 link to a web address was removed: tx allows no links outside the file"},
       {"Does not meet tx: pages 3-4 show an image but no text (not searchable)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.court);
    FilingRequest filing = request({}, links, *filing::find_court_profile(c.court));
    SeededPdf scanned;
    scanned.pages = 2;
    scanned.image_only = {1, 2};
    write_seeded_pdf(folder_.file("Exhibits/Ex. 1.pdf"), scanned);
    filing.citations = {{folder_.file("Exhibits/Ex. 1.pdf"), "", "Exhibits/Ex. 1.pdf"}};
    filing.output = folder_.file("Out/" + c.court + ".pdf");
    const FilingResult result = built(filing);
    EXPECT_EQ(qpdf_check_problems(result.path), "");

    auto read = office::read_pdf_links(result.path);
    ASSERT_TRUE(read.ok()) << read.status().message();
    std::vector<std::string> uris;
    for (const office::PdfLink& link : read->links) {
      if (link.kind == office::PdfLinkKind::uri) uris.push_back(link.target);
    }
    EXPECT_EQ(uris, c.uris_left);
    std::vector<std::string> warnings;
    for (const auto& warning : result.warnings) warnings.push_back(warning.message);
    EXPECT_EQ(warnings, c.warnings);
    std::vector<std::string> problems;
    for (const auto& problem : result.problems) problems.push_back(problem.message);
    EXPECT_EQ(problems, c.problems);
  }
}

}  // namespace
}  // namespace parvello::testing
