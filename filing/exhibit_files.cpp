#include "filing/exhibit_files.h"

#include <array>
#include <filesystem>

#include "core/text.h"
#include "office/convert/libreoffice.h"
#include "office/files/office_error.h"
#include "office/files/readable_file.h"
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

ExhibitFile left_out(const std::string& reason, const std::string& detail) { return {"", false, reason, detail, {}}; }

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
    if (office::looks_like_pdf(file)) return ExhibitFile{file, false, "", "", {}};
    if (extension == ".pdf") return left_out("the file is damaged", "it is damaged (it does not begin as a PDF does)");
    const bool image = is_one_of(extension, kImages);
    if (!image && !is_one_of(extension, kConvertible)) {
      const std::string reason = "it is not a PDF, and files of this kind are not converted";
      return left_out(reason, reason);
    }
    try {
      return ExhibitFile{convert(file), image, "", "", {}};
    } catch (const office::OfficeError& error) {
      return left_out("it could not be converted to PDF", std::string("it could not be converted to PDF: ") + error.what());
    }
  }();
  found.warning = link_outside_folder(file);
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

std::string plain_reason(const Status& failure) {
  return failure.code() == Status::Code::corrupt ? "the file is damaged" : failure.message();
}

}  // namespace parvello::filing
