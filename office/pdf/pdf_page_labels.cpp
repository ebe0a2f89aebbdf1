#include "office/pdf/pdf_page_labels.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFNumberTreeObjectHelper.hh>

#include <optional>

#include "office/pdf/pdf_readers.h"

namespace parvello::office {

namespace {

// Roman numerals past this are written by no PDF producer; such a page gets
// its decimal number instead of thousands of "M"s.
constexpr long long kLargestRoman = 3999;
constexpr int kLetters = 26;

std::string roman(long long n, bool upper) {
  static const std::pair<int, const char*> kNumerals[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  if (n < 1 || n > kLargestRoman) return std::to_string(n);
  std::string out;
  for (const auto& [value, numeral] : kNumerals) {
    for (; n >= value; n -= value) out += numeral;
  }
  if (upper) {
    for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// 1 "A", 26 "Z", 27 "AA", 52 "ZZ", 53 "AAA": the letter repeated.
std::string letters(long long n, bool upper) {
  if (n < 1) return std::to_string(n);
  const char letter = static_cast<char>((upper ? 'A' : 'a') + (n - 1) % kLetters);
  const long long times = (n - 1) / kLetters + 1;
  if (times > kLargestRoman) return std::to_string(n);
  return std::string(static_cast<std::size_t>(times), letter);
}

// The label of the page `offset` pages into the range that `label` begins.
std::string label_text(QPDFObjectHandle label, long long offset) {
  if (!label.isDictionary()) return "";
  std::string text = label.getKey("/P").isString() ? label.getKey("/P").getUTF8Value() : "";
  QPDFObjectHandle style = label.getKey("/S");
  const long long number = (label.getKey("/St").isInteger() ? label.getKey("/St").getIntValue() : 1) + offset;
  if (style.isNameAndEquals("/D")) return text + std::to_string(number);
  if (style.isNameAndEquals("/R")) return text + roman(number, true);
  if (style.isNameAndEquals("/r")) return text + roman(number, false);
  if (style.isNameAndEquals("/A")) return text + letters(number, true);
  if (style.isNameAndEquals("/a")) return text + letters(number, false);
  return text;
}

Status unreadable(const std::string& path, const std::string& why) {
  return Status::corrupt("Could not read PDF " + path + ": " + why);
}

}  // namespace

std::vector<std::string> page_labels_of(QPDF& document) {
  const long long pages = static_cast<long long>(document.getAllPages().size());
  std::vector<std::string> labels(static_cast<std::size_t>(pages));
  QPDFObjectHandle tree = document.getRoot().getKey("/PageLabels");
  if (!tree.isDictionary()) return labels;
  // The ranges in order of their first page, read once: looking each page
  // up in the tree would search it again for every page.
  const QPDFNumberTreeObjectHelper ranges(tree, document);
  auto next = ranges.begin();
  std::optional<std::pair<long long, QPDFObjectHandle>> current;
  for (long long page = 0; page < pages; ++page) {
    for (; next != ranges.end() && next->first <= page; ++next) current = *next;
    if (current) labels[static_cast<std::size_t>(page)] = label_text(current->second, page - current->first);
  }
  return labels;
}

Result<std::vector<std::string>> read_page_labels(const PdfBytes& pdf) {
  try {
    QPDF document;
    document.setSuppressWarnings(true);
    document.processMemoryFile(pdf.path.c_str(), pdf.bytes.data(), pdf.bytes.size());
    return page_labels_of(document);
  } catch (const QPDFExc& error) {
    if (error.getErrorCode() == qpdf_e_password) return unreadable(pdf.path, "it is encrypted and needs a password");
    return unreadable(pdf.path, error.getMessageDetail());
  } catch (const std::exception& error) {
    return unreadable(pdf.path, error.what());
  }
}

}  // namespace parvello::office
