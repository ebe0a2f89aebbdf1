#include "office/pdf/page_batch.h"

#include <cmath>
#include <memory>
#include <optional>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "office/files/office_error.h"
#include "office/pdf/qpdf_files.h"

namespace parvello::office {

namespace {

// A worked page's boxes may differ from its original's by the rounding of
// their numbers as the program writes them again, no more (in points).
constexpr double kSameBoxWithin = 0.01;
constexpr int kFullTurn = 360;

Status no_page(const std::string& path, int number) {
  return Status::invalid_argument(path + " has no page " + std::to_string(number));
}

// What went wrong while `path` was being read, with its name.
Status unreadable(const std::string& path, const std::exception& error) {
  if (dynamic_cast<const OfficeError*>(&error) != nullptr) return Status::corrupt(error.what());
  return Status::corrupt("Could not read PDF " + path + ": " + error.what());
}

Status written(Env& env, QPDF& pdf, const std::string& path) {
  try {
    write_pdf(env, pdf, path, Replace::no);
  } catch (const std::exception& error) {
    return Status::io_error(error.what());
  }
  return Status();
}

// The page `number` (from 1) of `pages`, or nothing when there is none.
std::optional<QPDFObjectHandle> page_at(const std::vector<QPDFObjectHandle>& pages, int number) {
  if (number < 1 || static_cast<std::size_t>(number) > pages.size()) return std::nullopt;
  return pages[static_cast<std::size_t>(number - 1)];
}

QPDFObjectHandle::Rectangle media_box(QPDFObjectHandle page) {
  QPDFObjectHandle box = QPDFPageObjectHelper(page).getMediaBox();
  return box.isRectangle() ? box.getArrayAsRectangle() : QPDFObjectHandle::Rectangle();
}

int rotation(QPDFObjectHandle page) {
  QPDFObjectHandle rotate = QPDFPageObjectHelper(page).getAttribute("/Rotate", false);
  if (!rotate.isInteger()) return 0;
  return static_cast<int>(((rotate.getIntValue() % kFullTurn) + kFullTurn) % kFullTurn);
}

bool laid_out_alike(QPDFObjectHandle page, QPDFObjectHandle worked_page) {
  const QPDFObjectHandle::Rectangle a = media_box(page);
  const QPDFObjectHandle::Rectangle b = media_box(worked_page);
  const auto near = [](double x, double y) { return std::fabs(x - y) <= kSameBoxWithin; };
  return near(a.llx, b.llx) && near(a.lly, b.lly) && near(a.urx, b.urx) && near(a.ury, b.ury) &&
         rotation(page) == rotation(worked_page);
}

// `page` of `pdf` draws what `worked_page` draws, with the resources that
// takes (inherited ones included), copied from `worked`.
void take_contents(QPDF& pdf, QPDFObjectHandle page, QPDF& worked, QPDFObjectHandle worked_page) {
  // copyForeignObject copies indirect objects only, and the page's own
  // dictionary would drag the page along: both go in a holder of their own.
  QPDFObjectHandle holder = worked.makeIndirectObject(QPDFObjectHandle::newDictionary());
  holder.replaceKey("/Contents", worked_page.getKey("/Contents"));
  holder.replaceKey("/Resources", QPDFPageObjectHelper(worked_page).getAttribute("/Resources", false));
  QPDFObjectHandle taken = pdf.copyForeignObject(holder);
  page.replaceKey("/Contents", taken.getKey("/Contents"));
  page.replaceKey("/Resources", taken.getKey("/Resources"));
}

}  // namespace

Status gather_pages(Env& env, const std::vector<PagesOfPdf>& sources, const std::string& path) {
  QPDF gathered;
  gathered.emptyPDF();
  // Their page contents are read when the gathered PDF is written.
  std::vector<std::unique_ptr<QPDF>> opened;
  for (const PagesOfPdf& source : sources) {
    try {
      opened.push_back(open_pdf(source.path));
      const std::vector<QPDFObjectHandle> pages = opened.back()->getAllPages();
      for (int number : source.pages) {
        std::optional<QPDFObjectHandle> page = page_at(pages, number);
        if (!page) return no_page(source.path, number);
        page->removeKey("/Annots");  // from the copy in memory; the file is only read
        gathered.addPage(*page, false);
      }
    } catch (const std::exception& error) {
      return unreadable(source.path, error);
    }
  }
  return written(env, gathered, path);
}

Status put_back_pages(Env& env, const PagesOfPdf& original, const std::string& worked, int first_worked_page,
                      const std::string& path) {
  std::unique_ptr<QPDF> copy;
  std::unique_ptr<QPDF> results;
  std::string reading = original.path;
  try {
    copy = open_pdf(original.path);
    const std::vector<QPDFObjectHandle> pages = copy->getAllPages();
    reading = worked;
    results = open_pdf(worked);
    const std::vector<QPDFObjectHandle> worked_pages = results->getAllPages();
    int worked_number = first_worked_page;
    for (int number : original.pages) {
      std::optional<QPDFObjectHandle> page = page_at(pages, number);
      if (!page) return no_page(original.path, number);
      std::optional<QPDFObjectHandle> worked_page = page_at(worked_pages, worked_number);
      if (!worked_page) return no_page(worked, worked_number);
      if (!laid_out_alike(*page, *worked_page)) {
        return Status::failed("page " + std::to_string(worked_number) + " of " + worked + " is not laid out as page " +
                              std::to_string(number) + " of " + original.path);
      }
      take_contents(*copy, *page, *results, *worked_page);
      ++worked_number;
    }
  } catch (const std::exception& error) {
    return unreadable(reading, error);
  }
  return written(env, *copy, path);
}

}  // namespace parvello::office
