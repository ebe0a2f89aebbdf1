/*
 * Turns each exhibit file into the path of a PDF, or a reason for leaving it out, and then gives
 * pages without text a text layer. find handles one file and reports failure inside the
 * ExhibitFile it returns; make_searchable works later on the whole list in place, through Unread
 * entries that point into it. There the pages are collected by pages_to_read, then gathered, read
 * and put back by read_in_one_run. Paths handed out can lie in the private folders held in
 * conversions_, so this object has to outlive their use.
 */
#include "filing/exhibit_files.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>

#include "core/text.h"
#include "office/convert/libreoffice.h"
#include "office/convert/ocr.h"
#include "office/files/office_error.h"
#include "office/files/readable_file.h"
#include "office/pdf/image_pages.h"
#include "office/pdf/pdf_link_list.h"

namespace fs = std::filesystem;

namespace parvello::filing {

namespace {

// The kinds of file LibreOffice turns into a PDF for a filing.
constexpr std::array<const char*, 8> kConvertible = {".docx", ".doc", ".xlsx", ".xls", ".pptx", ".odt", ".txt", ".rtf"};
// Images, which LibreOffice sets on a page of its own choosing; the filing
// takes the picture from it.
constexpr std::array<const char*, 5> kImages = {".jpg", ".jpeg", ".png", ".tif", ".tiff"};

// The comparison is exact and the lists are lower case with the dot, so callers must pass an
// extension already lowered.
template <std::size_t N>
bool is_one_of(const std::string& extension, const std::array<const char*, N>& kinds) {
  for (const char* kind : kinds) {
    if (extension == kind) return true;
  }
  return false;
}

// How long OCRmyPDF may take over a run: a while for each page it reads, as
// Tesseract takes seconds a page, and never less than a start of its Python
// and the pages' rendering needs.
constexpr std::chrono::seconds kOcrTimePerPage{60};
constexpr std::chrono::seconds kOcrMinimumTime{120};

void say_not_searchable(ExhibitFile& found, const Status& why) {
  found.problem = "Its pages without text could not be made searchable: " + why.message();
}

// The empty path is what marks an exhibit as having no PDF; pages_to_read passes such entries
// over.
ExhibitFile left_out(const std::string& reason, const std::string& detail) {
  return {"", false, reason, detail, {}, {}};
}

// A symbolic link whose file lies outside the link's folder, said with both paths.
std::optional<std::string> link_outside_folder(const std::string& file) {
  // Errors go to ec instead of being thrown. A link that cannot be resolved simply gives no
  // warning, since find already reports whether the file opens.
  std::error_code ec;
  if (!fs::is_symlink(file, ec)) return std::nullopt;
  const fs::path target = fs::canonical(file, ec);
  if (ec) return std::nullopt;
  const fs::path folder = fs::canonical(fs::path(file).parent_path(), ec);
  if (ec) return std::nullopt;
  // Both paths are canonical, so a folder that is itself reached through a link compares properly.
  // For the folder /case/ex, a target /case/old/a.pdf gives "../old/a.pdf" and is outside, while
  // /case/ex/sub/a.pdf gives "sub/a.pdf" and counts as inside.
  const fs::path inside = target.lexically_relative(folder);
  if (!inside.empty() && *inside.begin() != "..") return std::nullopt;
  return "It is a symbolic link to " + target.string() + ", outside the exhibit folder " + folder.string();
}

}  // namespace

// The lambda lets each check return early while the link warning is still set on whatever comes
// out, left out or not. The checks run from the general to the particular: readable, not empty,
// PDF by content, then kind by extension.
ExhibitFile ExhibitFiles::find(const std::string& file) {
  ExhibitFile found = [&] {
    Result<office::ReadableFile> readable = office::ReadableFile::open(file);
    if (!readable.ok()) return left_out(readable.status().message(), readable.status().message());
    if (readable->size() == 0) return left_out("the file is empty", "the file is empty");
    const std::string extension = to_lower_ascii(fs::path(file).extension().string());
    // Content is tested before the extension, so a PDF with another extension is taken as it is,
    // and a ".pdf" that reaches the next line has failed this test.
    if (office::looks_like_pdf(file)) return ExhibitFile{file, false, "", "", {}, {}};
    if (extension == ".pdf") return left_out("the file is damaged", "it is damaged (it does not begin as a PDF does)");
    const bool image = is_one_of(extension, kImages);
    if (!image && !is_one_of(extension, kConvertible)) {
      const std::string reason = "it is not a PDF, and files of this kind are not converted";
      return left_out(reason, reason);
    }
    try {
      return ExhibitFile{convert(file), image, "", "", {}, {}};
    } catch (const office::OfficeError& error) {
      return left_out("it could not be converted to PDF", std::string("it could not be converted to PDF: ") + error.what());
    }
  }();
  found.warning = link_outside_folder(file);
  return found;
}

std::string ExhibitFiles::convert(const std::string& file) {
  // The folder is stored before the conversion runs, so it stays until the object goes even when
  // LibreOffice fails.
  conversions_.push_back(office::value_or_throw(env_.make_private_folder("filing")));
  office::Conversion conversion;
  conversion.input = file;
  conversion.output_dir = conversions_.back().path();
  conversion.target = "pdf";
  return office::convert_with_libreoffice(conversion);
}

void ExhibitFiles::make_searchable(std::vector<ExhibitFile>& files) {
  // Declared here so that the picture pages outlast both the common run and the single runs after
  // it. The folder is made only when the first picture needs it.
  std::optional<PrivateFolder> pictures;  // their pages, read in this step only
  std::vector<Unread> unread = pages_to_read(files, pictures);
  if (unread.empty()) return;
  const auto started = std::chrono::steady_clock::now();
  const Status together = read_in_one_run(unread);
  if (together.ok()) return;
  // A run that used up its time would use it up again: not paid twice.
  const bool out_of_time = std::chrono::steady_clock::now() - started >= time_limit(unread);
  // With one exhibit, a second run would only repeat the first, so the failure is reported at
  // once.
  if (unread.size() == 1 || out_of_time) {
    for (const Unread& each : unread) say_not_searchable(*each.found, together);
    return;
  }
  for (const Unread& each : unread) {
    // The copy of the entry still points to the same ExhibitFile, so a single run updates the
    // caller's list, and its time limit is worked out anew from its own pages.
    if (Status alone = read_in_one_run({each}); !alone.ok()) say_not_searchable(*each.found, alone);
  }
}

std::chrono::seconds ExhibitFiles::time_limit(const std::vector<Unread>& unread) {
  int pages = 0;
  for (const Unread& each : unread) pages += static_cast<int>(each.pages.pages.size());
  // Two pages come to 120 seconds, the same as the minimum; five pages get 300.
  return std::max(kOcrMinimumTime, kOcrTimePerPage * pages);
}

std::vector<ExhibitFiles::Unread> ExhibitFiles::pages_to_read(std::vector<ExhibitFile>& files,
                                                              std::optional<PrivateFolder>& pictures) {
  std::vector<Unread> unread;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Unread keeps the address of this element, so the vector must not grow or shrink until
    // make_searchable is done.
    ExhibitFile& found = files[i];
    if (found.pdf.empty()) continue;
    // A PDF that cannot be read is left to the filing, which says why.
    Result<std::vector<int>> pages = office::read_image_pages_without_text(found.pdf);
    if (!pages.ok() || pages->empty()) continue;
    // The position in the list, from 1, goes into the picture's file name and keeps two pictures
    // from sharing one in the common folder.
    Result<std::string> read = pdf_to_read(found, static_cast<int>(i + 1), pictures);
    if (!read.ok()) {
      say_not_searchable(found, read.status());
      continue;
    }
    // A picture's page is the one page of its own PDF.
    unread.push_back({&found, {*read, found.image ? std::vector<int>{1} : std::move(pages).value()}});
  }
  return unread;
}

Result<std::string> ExhibitFiles::pdf_to_read(const ExhibitFile& found, int number,
                                              std::optional<PrivateFolder>& pictures) {
  if (!found.image) return found.pdf;
  if (!pictures) {
    Result<PrivateFolder> folder = env_.make_private_folder("ocr");
    if (!folder.ok()) return folder.status();
    pictures = std::move(folder).value();
  }
  const std::string page = pictures->file("picture " + std::to_string(number) + ".pdf");
  if (Status written = office::write_picture_pdf(env_, found.pdf, page_size_, page); !written.ok()) return written;
  return page;
}

// Until the text layer exists, each return leaves the exhibits untouched, which is what lets
// make_searchable try them again. After that, a failure to put pages back belongs to one exhibit
// and the run still counts as a success.
Status ExhibitFiles::read_in_one_run(const std::vector<Unread>& unread) {
  Result<PrivateFolder> folder = env_.make_private_folder("ocr");
  if (!folder.ok()) return folder.status();
  std::vector<office::PagesOfPdf> sources;
  for (const Unread& each : unread) sources.push_back(each.pages);
  const std::string gathered = folder->file("pages.pdf");
  if (Status status = office::gather_pages(env_, sources, gathered); !status.ok()) return status;
  Result<std::string> searchable = office::add_text_layer({gathered, folder->path(), time_limit(unread)});
  if (!searchable.ok()) return searchable.status();
  // Where the current exhibit's pages begin in the gathered PDF, counted from 1 in the order of
  // unread. With exhibits of 3 and 2 pages, the starts are 1 and 4.
  int first_page = 1;
  for (std::size_t i = 0; i < unread.size(); ++i) {
    const Unread& each = unread[i];
    const std::string put_back = folder->file("exhibit " + std::to_string(i + 1) + ".pdf");
    const Status status = office::put_back_pages(env_, each.pages, *searchable, first_page, put_back);
    // Moved on before the status is checked: an exhibit that fails still takes up its pages, and
    // skipping them would give the next exhibit the wrong ones.
    first_page += static_cast<int>(each.pages.pages.size());
    if (!status.ok()) {
      say_not_searchable(*each.found, status);
      continue;
    }
    each.found->pdf = put_back;
    each.found->image = false;  // its picture now stands on its page
  }
  // The exhibits now name files in this folder, so it has to be kept along with the conversions
  // rather than go at the end of this method.
  conversions_.push_back(std::move(folder).value());
  return Status();
}

std::string plain_reason(const Status& failure) {
  return failure.code() == Status::Code::corrupt ? "the file is damaged" : failure.message();
}

}  // namespace parvello::filing
