/*
 * Turns page sources into the names the index cache stores and back, and starts a file's facts by
 * reading its PDF bytes.
 */
#include "record/file_facts.h"

#include <array>
#include <utility>

namespace parvello::record {

namespace {

// Both lookups walk this table, so a new PageSource needs a row: without one its name is written
// as empty, and page_from rejects that.
constexpr std::array<std::pair<PageSource, std::string_view>, 5> kSourceNames = {{
    {PageSource::page_label, "page_label"},
    {PageSource::stamp, "stamp"},
    {PageSource::file_name, "file_name"},
    {PageSource::page_marker, "page_marker"},
    {PageSource::pdf_page, "pdf_page"},
}};

}  // namespace

std::string_view source_name(PageSource source) {
  for (const auto& [value, name] : kSourceNames) {
    if (value == source) return name;
  }
  return "";
}

std::optional<PageSource> source_named(std::string_view name) {
  for (const auto& [value, text] : kSourceNames) {
    if (text == name) return value;
  }
  return std::nullopt;
}

std::optional<office::PdfBytes> read_for_facts(const std::string& path, const std::string& name, FileFacts& facts) {
  // Set before the read, so that a file that fails still has a name beside its reason.
  facts.name = name;
  Result<office::PdfBytes> pdf = office::read_pdf_bytes(path);
  if (!readable(pdf, facts)) return std::nullopt;
  facts.identity = pdf->identity;
  return std::move(pdf).value();
}

}  // namespace parvello::record
