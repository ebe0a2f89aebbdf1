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

template <std::size_t N>
bool is_one_of(const std::string& extension, const std::array<const char*, N>& kinds) {
  for (const char* kind : kinds) {
    if (extension == kind) return true;
  }
  return false;
}

// How long OCRmyPDF may take over an exhibit: a while for each page it
// reads, as Tesseract takes seconds a page, and never less than a start
// of its Python and the pages' rendering needs.
constexpr std::chrono::seconds kOcrTimePerPage{60};
constexpr std::chrono::seconds kOcrMinimumTime{120};

ExhibitFile left_out(const std::string& reason, const std::string& detail) {
  return {"", false, reason, detail, {}, {}};
}

// A symbolic link whose file lies outside the link's folder, said with both paths.
std::optional<std::string> link_outside_folder(const std::string& file) {
  std::error_code ec;
  if (!fs::is_symlink(file, ec)) return std::nullopt;
  const fs::path target = fs::canonical(file, ec);
  if (ec) return std::nullopt;
  const fs::path folder = fs::canonical(fs::path(file).parent_path(), ec);
  if (ec) return std::nullopt;
  const fs::path inside = target.lexically_relative(folder);
  if (!inside.empty() && *inside.begin() != "..") return std::nullopt;
  return "It is a symbolic link to " + target.string() + ", outside the exhibit folder " + folder.string();
}

}  // namespace

ExhibitFile ExhibitFiles::find(const std::string& file) {
  ExhibitFile found = [&] {
    Result<office::ReadableFile> readable = office::ReadableFile::open(file);
    if (!readable.ok()) return left_out(readable.status().message(), readable.status().message());
    if (readable->size() == 0) return left_out("the file is empty", "the file is empty");
    const std::string extension = to_lower_ascii(fs::path(file).extension().string());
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
  if (ocr_ && !found.pdf.empty()) make_searchable(found);
  return found;
}

std::string ExhibitFiles::convert(const std::string& file) {
  conversions_.push_back(office::value_or_throw(env_.make_private_folder("filing")));
  office::Conversion conversion;
  conversion.input = file;
  conversion.output_dir = conversions_.back().path();
  conversion.target = "pdf";
  return office::convert_with_libreoffice(conversion);
}

void ExhibitFiles::make_searchable(ExhibitFile& found) {
  // A PDF that cannot be read is left to the filing, which says why.
  Result<std::vector<int>> pages = office::read_image_pages_without_text(found.pdf);
  if (!pages.ok() || pages->empty()) return;
  Result<PrivateFolder> folder = env_.make_private_folder("ocr");
  Result<std::string> searchable = folder.status();
  if (folder.ok()) {
    searchable = pdf_to_read(found, *folder);
    if (searchable.ok()) {
      const auto time_limit = std::max(kOcrMinimumTime, kOcrTimePerPage * static_cast<int>(pages->size()));
      searchable = office::add_text_layer({*searchable, folder->path(), time_limit});
    }
    conversions_.push_back(std::move(folder).value());
  }
  if (!searchable.ok()) {
    found.problem = "Its pages without text could not be made searchable: " + searchable.status().message();
    return;
  }
  found.pdf = *searchable;
  found.image = false;  // its picture now stands on its page
}

Result<std::string> ExhibitFiles::pdf_to_read(const ExhibitFile& found, const PrivateFolder& folder) {
  if (!found.image) return found.pdf;
  const std::string page = folder.file("picture.pdf");
  if (Status written = office::write_picture_pdf(env_, found.pdf, page_size_, page); !written.ok()) return written;
  return page;
}

std::string plain_reason(const Status& failure) {
  return failure.code() == Status::Code::corrupt ? "the file is damaged" : failure.message();
}

}  // namespace parvello::filing
