#include "record/file_facts.h"

#include <array>
#include <utility>

namespace parvello::record {

namespace {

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

}  // namespace parvello::record
