// What one PDF's pages carry: the numbers read from its page labels, its
// stamps, its name or a transcript's page markers, each with the PDF page
// that carries it. The record index, transcripts and Bates stamps read a
// file into FileFacts once, and the index cache keeps them by the file's
// identity so that an unchanged file is never read again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "office/pdf/pdf_bytes.h"

namespace parvello::record {

// Where a page's number came from.
enum class PageSource {
  page_label,   // the PDF's page label ("ROA.123")
  stamp,        // the number stamped on the page, in its text layer
  file_name,    // counted from the range or first number in the file's name
  page_marker,  // a transcript's "Page 23" marker
  pdf_page,     // a transcript without labels or markers: its PDF page number
};

// "page_label", "stamp", "file_name", "page_marker", "pdf_page".
std::string_view source_name(PageSource source);
std::optional<PageSource> source_named(std::string_view name);

// One number one page carries.
struct NumberedPage {
  std::string style;                // the style's name; "Bates"; "Tr" for a transcript's own pages
  std::optional<long long> volume;
  std::string record_case;
  long long number = 0;             // the record, transcript or Bates page number
  int pdf_page = 0;                 // 1 for the first page
  PageSource source = PageSource::page_label;

  bool operator==(const NumberedPage& other) const = default;
};

struct FileFacts {
  std::string name;                  // the file's name in its folder
  office::FileIdentity identity;
  int page_count = 0;
  std::vector<NumberedPage> pages;   // in PDF page order
  std::vector<std::string> warnings; // what reading the file found ("… the stamp is used")
  std::string unreadable;            // why the file could not be read; empty when it was

  bool operator==(const FileFacts& other) const = default;
};

// Whether a step of reading a file succeeded; if not, its reason becomes
// the file's.
template <typename T>
bool readable(const Result<T>& read, FileFacts& facts) {
  if (!read.ok()) facts.unreadable = read.status().message();
  return read.ok();
}

// Starts the facts of the PDF at `path`, named `name` in its folder: its
// bytes, their identity noted in `facts`; none, with the reason in
// facts.unreadable, when they cannot be read.
std::optional<office::PdfBytes> read_for_facts(const std::string& path, const std::string& name, FileFacts& facts);

}  // namespace parvello::record
